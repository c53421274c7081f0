#pragma once

#include "varnholt/platform/collections/QORQuvSharable.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/platform/object/QORRef.h"

#include <optional>
#include <vector>

enum class QORUFOUserActionCategories : std::uint32_t {
    Move = 1,
    Insert = 2,
    Duplicate = 3,
    SubstituteInContext = 4,
    Replace = 5,
    ChangeApplicability = 8,
    Clone = 10,
};

const char* QORUFODumpCategory(QORUFOUserActionCategories category);

struct QORUFOUserActionInformationForSusbsituteInUsageContext {
    QORComponentId usageContext;
    QORPLMID replacedStructure;
    QORPLMID substitute;
};

/// One thing that the user has done to one component. `varnholt::ProductStructure` writes them.
class QORUFOUserActionInformation : public QORQuvSharable {
public:
    /// The two sides of a replacement.
    enum class SubKind { None = 0, Removed = 1, Inserted = 2 };
    using Substitution = QORUFOUserActionInformationForSusbsituteInUsageContext;

    QORUFOUserActionInformation(QORUFOUserActionCategories category, QORPLMID impacted, SubKind subKind = SubKind::None,
                                std::optional<Substitution> substitution = {});

    QORUFOUserActionCategories GetCategory() const { return m_category; }
    const QORPLMID& GetImpactedComponent() const { return m_impacted; }
    SubKind GetSubKind() const { return m_subKind; }
    /// Null for any other category.
    const Substitution* GetInformationForSubstituteInUsageContext() const;

private:
    QORUFOUserActionCategories m_category;
    QORPLMID m_impacted;
    SubKind m_subKind;
    std::optional<Substitution> m_substitution;
};

/// Oldest first.
using QORUFOUserActions = std::vector<QORRef<QORUFOUserActionInformation>>;

/// Asks the log of user actions where things have gone. S_OK with an answer, S_FALSE without.
class QORUFOLogAccessForReroute {
public:
    /// What moves, replacements and new versions have made of `component`. `context` is the old path, written from the
    /// same root as `target`. E_FAIL for a port that has no equivalent in the replacement of its owner.
    [[nodiscard]] static HRESULT GetSubstitution(const QORComponentId& component, QORPLMID& context, QORPLMID& target);
    /// For a path through an instance that is gone: the same path through the last instance inserted for its reference.
    [[nodiscard]] static HRESULT GetCorrectOccurrenceAfterInsert(const QORComponentId& component, QORPLMID& context,
                                                                 QORPLMID& target);
    /// The path `component` with the substitute in place of the replaced structure. Fails for ports as above.
    [[nodiscard]] static HRESULT GetSubstitutionInUsageContext(const QORProxySpace& space,
                                                               const QORPLMID& replacedStructure,
                                                               const QORPLMID& substitute, const QORPLMID& component,
                                                               QORPLMID& target);
    /// Appends the actions on any element of the path.
    [[nodiscard]] static HRESULT GetImpactingOperationsTypes(const QORProxySpace& space, const QORPLMID& component,
                                                             QORUFOUserActions& actions);
    /// S_OK when `candidate` goes through an instance that an action has taken away, and `current` does too.
    [[nodiscard]] static HRESULT IsRerouteOnOldSplitInstance(const QORComponentId& candidate,
                                                             const QORComponentId& current);

    /// The longest path with which all begin; S_FALSE and null when there is none.
    [[nodiscard]] static HRESULT GetLongestCommonPath(const QORListValQORComponentId& paths, QORComponentId& common);
    /// The longest that is made of instances of references and is shorter than every path.
    [[nodiscard]] static HRESULT GetLongestCommonOverloadablePath(const QORListValQORComponentId& paths,
                                                                  QORComponentId& common);
};

class QORUFOToolboxForPLMID {
public:
    /// The first digits of each physical identity.
    static QORUnicodeString ShowPathAsString(const QORPLMID& identifier);
};
