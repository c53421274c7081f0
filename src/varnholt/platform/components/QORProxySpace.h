#pragma once

#include "varnholt/platform/components/QORComponentId.h"

#include <memory>

namespace varnholt {
struct SpaceData;
}

/// A set of components of one repository, in which a physical identity names one component. The null space is a value.
/// `varnholt::ProductStructure` makes spaces and fills them; they end with the session.
class QORProxySpace {
public:
    QORProxySpace() = default;
    explicit QORProxySpace(std::shared_ptr<varnholt::SpaceData> data)
        : m_data(std::move(data))
    {
    }

    bool IsNull() const { return !m_data; }
    explicit operator bool() const { return !IsNull(); }
    bool operator==(const QORProxySpace&) const = default;

    /// A text that no other space of the process has.
    QORUnicodeString GetIdentifier() const;
    QORUnicodeString GetName() const;
    QORUnicodeString GetRepositoryName() const;
    QORPLMSpaceCategory GetCategory() const;

    /// The space made after `previous`; the first for a null one; null after the last.
    static QORProxySpace NextSpace(const QORProxySpace& previous = {});
    /// The space in which the user works; null before a repository has opened it.
    static QORProxySpace GetAuthoringProxySpace();
    /// The first space that knows the identifier, else the first of its repository; S_FALSE and null when none.
    [[nodiscard]] static HRESULT GetProxySpaceByPLMID(const QORPLMID& identifier, QORProxySpace& space);
    /// The same among the spaces of the session category.
    [[nodiscard]] static HRESULT FindAuthoringProxySpaceFromPLMID(const QORPLMID& identifier, QORProxySpace& space);

    /// Finds a component or a path: S_OK, or S_FALSE and null. With `reserve`, an identifier that the space does not
    /// know gets an id that is not loaded, if it is valid for space registration. E_FAIL on the null space.
    [[nodiscard]] HRESULT Search_ByPhysicalIdentity(const QORPLMID& identifier, QORComponentId& found,
                                                    QORPLMQueryFilter filter, bool reserve) const;
    /// Reserves when the filter is `All`.
    [[nodiscard]] HRESULT Search_ByPhysicalIdentity(const QORPLMID& identifier, QORComponentId& found,
                                                    QORPLMQueryFilter filter = QORPLMQueryFilter::Loaded) const;
    /// Appends every version that the space knows, the identifier's own included; for a path, every combination that
    /// follows the structure. S_FALSE when there is none.
    [[nodiscard]] HRESULT Search_ByLogicalIdentity(const QORPLMID& identifier, QORListValQORComponentId& found,
                                                   QORPLMQueryFilter filter = QORPLMQueryFilter::Loaded) const;

    varnholt::SpaceData* Data() const { return m_data.get(); }

private:
    std::shared_ptr<varnholt::SpaceData> m_data;
};

inline const QORProxySpace QORProxySpace_Null;

/// Chooses among the components in memory.
struct QORComponentIdFilter {
    /// Changed or new: what a save would write.
    static constexpr std::uint32_t kUnsaved = 6;
    static constexpr std::uint32_t kAnyStatus = 15;

    /// Null for every space.
    QORProxySpace space;
    /// Bits of `QORCIDStatus`.
    std::uint32_t statusMask = kAnyStatus;
};

class QORComponentIdSearch {
public:
    /// S_OK when a component matches, S_FALSE when none does. The matches are appended to `found`, if given.
    [[nodiscard]] static HRESULT Search(const QORComponentIdFilter& filter, QORListValQORComponentId* found = nullptr);
};

class QORVrimQORSessionListener {
public:
    enum class Phase { Starting = 0, DocumentsRemoved = 1, Ending = 2 };

    /// The last phase empties every space, and forgets it.
    static void OnQORSessionDeleted(const char* sessionName, Phase phase, bool quick);
};
