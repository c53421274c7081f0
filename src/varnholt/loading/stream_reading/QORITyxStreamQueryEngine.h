#pragma once

#include "varnholt/platform/collections/QORQuvSharable.h"
#include "varnholt/platform/storage/QORILockBytes.h"

#include <cstdint>

/// Opens the streams of stream descriptors for reading, without loading their documents.
class QORITyxStreamQueryEngine : public QORQuvSharable {
public:
    /// Each flag lifts one refusal.
    enum Flag : std::uint32_t {
        AnyLateType = 1,       ///< Not only foreign documents.
        NoSynchroCheck = 2,    ///< Also a stream that is older than the authoring stream.
        AcceptModified = 4,    ///< Also one whose document has changed since its last save.
        AcceptAuthoring = 8,   ///< Also one of the format Authoring.
        AllowedInSwitch = 16,  ///< During a switch, for the streams that it loads in addition.
    };

    class Query : public QORQuvSharable {
    public:
        /// Only after `Run`. The stream is not open yet. E_ACCESSDENIED for a refusal, E_FAIL for a stream that was
        /// never saved or that the repository has replaced.
        [[nodiscard]] virtual HRESULT GetResult(QORRef<QORILockBytes2>& stream) const = 0;
    };

    /// Null during a save, and during a switch without `AllowedInSwitch`.
    static QORRef<QORITyxStreamQueryEngine> Create(std::uint32_t flags);
    /// E_ACCESSDENIED when no engine can be made, E_INVALIDARG when the object is no stream descriptor.
    [[nodiscard]] static HRESULT QueryOneStream(QORBaseUnknown* descriptor, std::uint32_t flags,
                                                QORRef<QORILockBytes2>& stream);

    /// Null when the object is no stream descriptor, or has a query that waits.
    virtual QORRef<Query> AddQuery(QORBaseUnknown* descriptor) = 0;
    /// Runs the queries that wait, and answers the first failure among them.
    [[nodiscard]] virtual HRESULT Run() = 0;
};
