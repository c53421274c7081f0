#pragma once

#include "varnholt/platform/components/ComponentData.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace varnholt {

using EntityPath = std::vector<QORIxoEntity*>;

/// What the user's actions have done to the structure of one space.
struct UserActionLog {
    /// What was reached by `from` is now reached by `to`, from the same root.
    struct Relocation {
        EntityPath from;
        EntityPath to;
    };

    QORUFOUserActions actions;
    std::unordered_multimap<QORPLMID_Any, std::size_t> actionsByImpacted;
    /// Oldest first.
    std::vector<Relocation> relocations;
    /// By reference.
    std::unordered_map<QORIxoEntity*, QORIxoEntity*> lastInserted;
    std::unordered_map<QORIxoEntity*, QORIxoEntity*> replacedReferences;
    /// By substitute: the instance that it stands in for.
    std::unordered_map<QORIxoEntity*, QORIxoEntity*> substituted;
    std::unordered_map<QORPLMID_Any, QORPLMID> successors;

    void Add(QORRef<QORUFOUserActionInformation> action);
};

struct SpaceData : std::enable_shared_from_this<SpaceData> {
    struct MinorFamily {
        std::uint32_t label = 0;
        EntityPath members;
    };

    /// Every space, oldest first.
    static std::vector<QORProxySpace>& All();
    static QORProxySpace Create(const QORUnicodeString& name, const QORUnicodeString& repository,
                                QORPLMSpaceCategory category);

    QORIxoEntity* Find(const QORPLMID_Simple& identifier) const;
    /// A new entity, not loaded, for an identifier that is not known.
    QORIxoEntity& Reserve(const QORPLMID_Simple& identifier);
    void Reidentify(QORIxoEntity& entity, const QORPLMID_Simple& identifier);
    void Empty();

    QORUnicodeString identifier;
    QORUnicodeString name;
    QORUnicodeString repository;
    QORPLMSpaceCategory category = QORPLMSpaceCategory::Session;
    bool ended = false;

    std::vector<QORComponentId> components;
    std::unordered_map<QORPLMID_Any, QORIxoEntity*> byPhysicalId;
    std::unordered_map<QORPLMID_Any, MinorFamily> byMajorId;
    std::unordered_map<QORPLMID_Any, EntityPath> byLogicalId;

    QORIxoEntity* clipCell = nullptr;
    bool holdsClipboard = false;
    UserActionLog log;

private:
    void Index(QORIxoEntity& entity, const QORPLMID_Simple& identifier);
};

inline constexpr const char* kAuthoringSpaceName = "ZYREX3D";

}  // namespace varnholt
