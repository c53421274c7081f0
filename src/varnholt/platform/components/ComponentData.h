#pragma once

#include "varnholt/platform/components/ProductStructure.h"
#include "varnholt/platform/components/QORITyxVOSnapshotAbstract.h"
#include "varnholt/platform/components/QORIxoEntity.h"
#include "varnholt/platform/components/QORIxoRelationalDescriptor.h"
#include "varnholt/platform/object/QORRef.h"

#include <array>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QORIxoRelationalMediator;
class QORIxoStreamDescriptorsMediator;

namespace varnholt {

struct KeptSnapshots {
    std::unordered_multimap<std::uint32_t, QORRef<QORITyxVOSnapshotAbstract>> byHash;
};

/// All that is known of one component. Its space keeps every entity alive, so entities point at each other plainly.
struct ComponentData {
    /// By number, which is the order in which they became known.
    using Entities = std::map<std::uint32_t, QORIxoEntity*>;

    explicit ComponentData(QORIxoEntity& entity)
        : self(entity)
    {
    }

    /// Of the last element; null for the null id.
    static ComponentData* Of(const QORComponentId& component);
    /// Of the component whose object this is; null when there is none.
    static ComponentData* OfObject(const QORBaseUnknown* object);
    /// Whether some component has an object in session.
    static bool AnyObject();
    static std::uint32_t NewMasterStamp();

    QORComponentId Id() const { return QORComponentId(&self); }
    bool Is(QORPLMCoreBehavior::Mask mask) const { return behavior & mask; }
    bool IsLoaded() const { return sessionStatus == QORIxoSessionStatus::Loaded; }
    bool IsInSession() const { return sessionStatus != QORIxoSessionStatus::Gone; }
    QORCIDPartialStatus PartialStatus() const;
    /// Itself if it is loaded or no minor version of it is; else the first that is.
    QORIxoEntity& MinorVersionInSession() const;

    /// Makes it loaded, and enters it in its owner and among the instances of its reference.
    void Enter(QORBaseUnknown& newObject);
    /// Ends all that hangs on it while it is in the session.
    void Leave();
    /// Forgets the rest, at the end of its space.
    void Forget();

    /// It has to be saved, though it is the same to those that point at it.
    void MarkChanged();
    void InvalidateDescriptors();

    QORIxoEntity& self;
    /// Null once the space has ended.
    SpaceData* space = nullptr;
    QORPLMID_Simple identifier;
    QORPLMCoreBehavior::Mask behavior = 0;
    ComponentProperties properties;
    QORRef<QORBaseUnknown> object;

    QORIxoSessionStatus sessionStatus = QORIxoSessionStatus::Gone;
    QORCIDStatus status = QORCIDStatus::AsStored;
    QORPLMCompletionLevel completion = QORPLMCompletionLevel_Null;
    /// 0 until it is first loaded.
    std::uint32_t masterStamp = 0;
    /// The repository has it, as far as the session knows.
    bool stored = true;
    bool missing = false;
    bool hasHeldAnything = false;
    bool clipCell = false;
    bool recoveryForced = false;
    bool savesAllRelations = false;
    int logPauses = 0;
    int lifeGuards = 0;

    QORIxoEntity* owner = nullptr;
    QORIxoEntity* reference = nullptr;
    /// These two hold only what is in the session.
    Entities aggregated;
    Entities instances;
    Entities coupled;

    /// Owned. A mediator clears its pointer when it is deleted.
    QORIxoRelationalMediator* relations = nullptr;
    QORIxoStreamDescriptorsMediator* streams = nullptr;
    std::array<QORRef<QORIxoRelationalDescriptor>, 2> descriptors;
    /// The ids through this component that keep snapshots.
    std::unordered_set<QORComponentId> snapshotKeepers;

private:
    void DropObject();
    void DropSnapshots();
    void Detach();
};

/// The id of these elements, which are of one space; null for none.
QORComponentId JoinPath(const std::vector<QORIxoEntity*>& elements);
/// The path with `MinorVersionInSession` in place of each element.
QORComponentId ThroughLoadedMinorVersions(const QORComponentId& path);

}  // namespace varnholt
