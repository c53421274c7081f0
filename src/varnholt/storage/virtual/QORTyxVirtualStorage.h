#pragma once

#include "varnholt/platform/binary/QORFepStreamHelper.h"
#include "varnholt/platform/collections/QORQuvIter.h"
#include "varnholt/platform/collections/QORQuvSharable.h"
#include "varnholt/platform/storage/StorageTypes.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <cstdint>

class QORILockBytes2;
class QORStorage;

struct QORTyxVirtualStorageElement {
    QORUnicodeString name;
    STGTY type = STGTY_NONE;
    std::uint64_t size = 0;  ///< 0 for a storage.

    bool operator==(const QORTyxVirtualStorageElement&) const = default;
};

/// Named streams and sub-storages, in a document's compound file or in one compact block. One stream of a storage is
/// open at a time; `varnholt::VirtualStream` is the easy way to see to that.
class QORTyxVirtualStorage : public QORQuvSharable {
public:
    /// Over a node that stays the caller's: it is closed only by an explicit `Close`.
    static QORRef<QORTyxVirtualStorage> CreateOnQORStorage(QORStorage& storage);
    /// A "TYXSS1" storage, which keeps the lock bytes open in that mode until it is closed.
    [[nodiscard]] static HRESULT CreateSimpleStorage(QORILockBytes2& lockBytes, QORStorageMode mode,
                                                     QORRef<QORTyxVirtualStorage>& storage);
    /// Whichever of the two forms the lock bytes hold.
    [[nodiscard]] static HRESULT OpenForRead(QORILockBytes2& lockBytes, QORRef<QORTyxVirtualStorage>& storage);

    [[nodiscard]] virtual HRESULT OpenStorage(const QORUnicodeString& name, QORStorageMode mode,
                                              QORRef<QORTyxVirtualStorage>& storage) = 0;
    [[nodiscard]] virtual HRESULT OpenStream(const QORUnicodeString& name, QORStorageMode mode,
                                             QORRef<QORIQuvBinaryStream>& stream) = 0;
    [[nodiscard]] virtual HRESULT CloseStream(QORIQuvBinaryStream& stream) = 0;
    [[nodiscard]] virtual HRESULT Remove(const QORUnicodeString& name) = 0;
    [[nodiscard]] virtual HRESULT Close() = 0;
    [[nodiscard]] virtual HRESULT Commit() = 0;
    [[nodiscard]] virtual HRESULT ListNames(QORQuvIter<QORTyxVirtualStorageElement>& elements) = 0;
    /// Null for a simple storage.
    virtual QORStorage* GetQORStorage() = 0;
};

namespace varnholt {

/// A binary stream on one stream of a virtual storage, closed at the latest when it goes.
class VirtualStream : public QORTyxStreamHelper {
public:
    VirtualStream()
        : QORTyxStreamHelper(nullptr)
    {
    }
    /// A caller that needs the answer of the last close closes first.
    ~VirtualStream() override { static_cast<void>(Close()); }

    [[nodiscard]] HRESULT Open(QORTyxVirtualStorage& storage, const QORUnicodeString& name, QORStorageMode mode);
    /// S_OK when none is open.
    [[nodiscard]] HRESULT Close();

private:
    QORRef<QORTyxVirtualStorage> m_storage;
};

}  // namespace varnholt
