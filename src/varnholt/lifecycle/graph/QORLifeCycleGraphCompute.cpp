#include "varnholt/lifecycle/graph/QORLifeCycleGraph.h"
#include "varnholt/platform/components/Diagnostics.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/object/ScopeExit.h"

#include <algorithm>
#include <vector>

HRESULT QORLifeCycleGraph::Compute(QORLifeCycleComputationMode mode)
{
    QOR_ASSERT_TEXT(m_step == StepCapture || m_step == StepCompute_VALIDATE,
                    "StepCapture == _RunningStep || StepCompute_VALIDATE == _RunningStep");
    ComputeRoots(mode);
    Dump(m_step == StepCompute_FULL ? "*** AFTER COMPUTE GRAPH OPERATION (FULL) ***"
                                    : "*** AFTER COMPUTE GRAPH OPERATION (VALIDATE) ***");
    return S_OK;
}

void QORLifeCycleGraph::ComputeRoots(QORLifeCycleComputationMode mode)
{
    const QORPLMExtendedNavigationUnlocker unlocker;
    const bool full = mode == QORLifeCycleComputationMode::FULL;
    const bool forced = m_operation == QORLifeCycleOperation::REMOVE_Forced;
    QOR_ASSERT_TEXT(full || !forced, "REMOVE_Forced != _GraphOpMode");
    QOR_ASSERT_TEXT(full || m_step == StepCapture, "StepCapture == _RunningStep");

    if (m_step == StepCapture)
        DropDeadRoots();
    m_step = full ? StepCompute_FULL : StepCompute_VALIDATE;
    if (forced)
        ForceRoots();

    // The table grows as it is walked.
    for (int i = 1; i <= m_computed.Size() && (full || m_computed[i].IsRoot()); ++i)
        ComputeEntity(m_computed[i]);
}

/// A root that waited for a next graph may have gone with the graph before.
void QORLifeCycleGraph::DropDeadRoots()
{
    const QORLifeCycleEntityList& roots = m_computed.Entities();
    if (std::ranges::none_of(roots, [](const auto& root) { return root->IsNull(); }))
        return;
    const QORLifeCycleEntityList all = roots;
    m_computed.Purge();
    for (const auto& root : all) {
        if (!root->IsNull())
            m_computed.InsertEntity(root.Get());
    }
}

void QORLifeCycleGraph::ForceRoots()
{
    QORLifeCycleEntityHT forced;
    forced.Reserve(static_cast<std::size_t>(m_computed.Size()));
    {
        // Each entity lists what its going lets go while what it is made of is at hand, rather than in a second visit
        // of every entity below.
        const varnholt::ScopedValue along(m_listsPostrequisitesAlong, true);
        for (const auto& root : m_computed.Entities()) {
            if (forced.InsertEntity(root.Get()))
                root->PushList(forced, Entity::Prerequisite, Entity::Transitive);
        }
    }

    for (const auto& entity : forced.Entities()) {
        if (entity->GetGlobalStatus() == Entity::Undefined) {
            Authorize(*entity, Entity::LockInfo::Forced);
            entity->PushList(m_computed, Entity::Postrequisite, Entity::Direct);
        } else if (entity->GetGlobalStatus() == Entity::NotAuthorized) {
            QORSysLogAbend("***ERROR*** This element cannot be not removable !!!");
        }
    }
}

void QORLifeCycleGraph::ComputeEntity(Entity& entity)
{
    if (entity.m_visit == Entity::Visit::NotEvaluated)
        ValidateRoot(entity);

    if (m_step != StepCompute_FULL || entity.m_visit != Entity::Visit::Evaluated)
        return;
    QOR_ASSERT_TEXT(entity.GetGlobalStatus() != Entity::Undefined, "QORLifeCycleEntity::Undefined != ReqStatus");
    if (entity.GetGlobalStatus() == Entity::Authorized) {
        entity.PushList(m_computed, Entity::Postrequisite, Entity::Direct);
        entity.m_visit = Entity::Visit::PostrequisitesPushed;
    }
}

void QORLifeCycleGraph::ValidateRoot(Entity& entity)
{
    const auto conclude = [this](Entity& evaluated) {
        evaluated.m_visit = Entity::Visit::Evaluated;
        NoteModificationStatus(evaluated);
    };

    if (entity.GetGlobalStatus() != Entity::Undefined) {
        conclude(entity);
        return;
    }

    QORLifeCycleEntityHT closure;
    const bool mayGo = PushClosure(entity, closure);
    if (!mayGo || TakesUnsavedWork(entity, closure)) {
        entity.SetGlobalStatus(Entity::NotAuthorized);
        if (mayGo)
            entity.SetLockInfo(Entity::LockInfo::Unsaved);
        m_allAuthorized = m_allAuthorized && !entity.IsRoot();
        conclude(entity);
        return;
    }

    for (const auto& member : closure.Entities()) {
        if (member->GetGlobalStatus() == Entity::Undefined) {
            Authorize(*member, member == &entity ? Entity::LockInfo::NoLock : Entity::LockInfo::Forced);
            conclude(*member);
        } else if (member->GetGlobalStatus() == Entity::NotAuthorized) {
            QORSysLogAbend("***ERROR*** This element cannot be not authorized !!!");
        }
    }
}

// A candidate, which may go since one that held it went, or a root that goes since nothing holds it any more, stays
// when going would lose unsaved work, its own or that of one that would go with it: nobody asked for that work to go.
bool QORLifeCycleGraph::TakesUnsavedWork(const Entity& entity, const QORLifeCycleEntityHT& closure)
{
    if (entity.IsRoot() && !entity.IsUnheldRoot())
        return false;
    for (const QORRef<QORLifeCycleEntity>& member : closure.Entities()) {
        if (member->GetGlobalStatus() == Entity::Undefined && member->HoldsUnsavedWork())
            return true;
    }
    return false;
}

/// Fills the closure, depth first, and tells whether all of it may go.
bool QORLifeCycleGraph::PushClosure(Entity& entity, QORLifeCycleEntityHT& closure)
{
    struct Frame {
        Entity* entity;
        Entity::Request request;  ///< that of the list entered, whatever the entity is asked later
        std::size_t next = 0;
    };

    // An unload goes on after a refusal, so that every prerequisite gets its request. Where requests never change, a
    // refusal is remembered along the whole path, so that no later closure has to walk it again.
    const bool unloads = entity.GetRequest() == Entity::Request::Unload;
    const bool remembers = m_operation != QORLifeCycleOperation::UNLOAD;
    std::vector<Frame> path;
    bool mayGo = true;

    const auto enter = [&](Entity& reached) {
        if (!closure.InsertEntity(&reached))
            return;
        const Entity::RequestStatus local = reached.GetLocalStatus();
        QOR_ASSERT_TEXT(local != Entity::Undefined, "LocalStatus != QORLifeCycleEntity::Undefined");
        if (local == Entity::NotAuthorized || (remembers && reached.m_leadsToRefusal)) {
            mayGo = false;
        } else if (reached.m_visit != Entity::Visit::NotEvaluated) {
            mayGo = mayGo && reached.GetGlobalStatus() != Entity::NotAuthorized;
        } else {
            const QORLifeCycleRequisites prerequisites = reached.ListCached(reached.GetRequest(), Entity::Prerequisite);
            if (reached.GetRequest() == Entity::Request::Unload) {
                for (Entity* const prerequisite : prerequisites) {
                    QOR_ASSERT_TEXT(prerequisite, "unload_prereq");
                    prerequisite->DefineRequest(Entity::Request::Unload);
                }
            }
            path.push_back({&reached, reached.GetRequest()});
        }
    };

    // A frame finds its list again at each step, since listing the next entity may move the lists.
    for (enter(entity); !path.empty() && (mayGo || unloads);) {
        Frame& frame = path.back();
        if (const QORLifeCycleRequisites prerequisites = frame.entity->ListCached(frame.request, Entity::Prerequisite);
            frame.next < prerequisites.size())
            enter(*prerequisites[frame.next++]);
        else
            path.pop_back();
    }
    for (const Frame& frame : path)
        frame.entity->m_leadsToRefusal = remembers;
    return mayGo;
}

void QORLifeCycleGraph::Authorize(Entity& entity, Entity::LockInfo why)
{
    entity.SetGlobalStatus(Entity::Authorized);
    entity.SetLockInfo(why);
    m_computed.InsertEntity(&entity);
}

void QORLifeCycleGraph::NoteModificationStatus(Entity& entity)
{
    QORRef<QORIPLMComponent> component;
    if (!m_collectsModifications || FAILED(GetPLMComponent(entity, component)))
        return;

    const bool authorized = entity.GetGlobalStatus() == Entity::Authorized;
    if (entity.IsRoot())
        (authorized ? m_authorizedRoots : m_refusedRoots).push_back(component);
    if (!authorized || !entity.IsComponentModified())
        return;

    if (entity.IsRoot()) {
        m_modifiedRoots.push_back(component);
        return;
    }
    QORRef<QORIPLMComponent> lister;
    if (entity.GetRootEntity()) {
        // A root without a component leaves none, which the next line takes as such.
        static_cast<void>(GetPLMComponent(*entity.GetRootEntity(), lister));
    }
    m_impactedRoots.push_back(lister ? lister : component);
}
