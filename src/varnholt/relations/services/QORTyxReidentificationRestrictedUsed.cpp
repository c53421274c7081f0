/*
 * Gives versioned or cloned components their new identifiers within the session and keeps the
 * relations around them consistent. The task first finds the components by their old identifiers,
 * then takes the minor or the major path, each of which prepares relations before the identifiers
 * change and finishes its work afterwards. The components found and the life guard are shared by
 * these steps. Once the task has succeeded, ReidentifyInSession has the new identifiers examined
 * by the checker for versioning or cloning, if there is one.
 */
#include "varnholt/relations/services/QORTyxReidentificationRestrictedUsed.h"

#include "varnholt/platform/components/QORComponentIdHashTable.h"
#include "varnholt/platform/components/QORIxoBag.h"
#include "varnholt/platform/components/QORProxyTransaction.h"
#include "varnholt/relations/RelationReports.h"
#include "varnholt/relations/model/QORTyxRelationInterface.h"
#include "varnholt/relations/model/QORTyxRelationIterator.h"

#include <algorithm>

using varnholt::TraceStep;
using Relation = QORTyxRelationInterface;

namespace {

// Either bit selects the versioning checker at the end; without both it is the cloning one.
constexpr std::uint32_t kVersioning = QorPLMTransactionMajorVersioning | QorPLMTransactionMinorVersioning;

// The relations that point to the component; GetRelations without the kind is used below for those
// that start from it.
std::vector<Relation*> RelationsTo(const QORComponentId& component)
{
    return QORTyxRelationAccess::GetRelations(component, nullptr, QORIxoRelationKind::Inverse);
}

// Serves for one Run. It keeps references to the caller's lists and transaction, so it must not
// outlive them.
class QORTyxReidentifyTask {
public:
    QORTyxReidentifyTask(const QORProxyTransaction& transaction, const QORListValQORPLMID& oldIdentifiers,
                         const QORListValQORPLMID& newIdentifiers, const QORListValQORPLMCEStamp* stamps)
        : m_transaction(transaction)
        , m_oldIdentifiers(oldIdentifiers)
        , m_newIdentifiers(newIdentifiers)
        , m_stamps(stamps)
    {
    }

    [[nodiscard]] HRESULT Run()
    {
        const std::uint32_t Purpose = m_transaction.GetPurpose();
        QOR_ASSERT(Purpose
                   & (QorPLMTransactionMajorVersioning | QorPLMTransactionMinorVersioning | QorPLMTransactionCloning));
        // The lists are parallel: the identifier at place i of the old list becomes the one at
        // place i of the new list.
        if (m_oldIdentifiers.Size() != m_newIdentifiers.Size())
            return E_FAIL;
        if (m_oldIdentifiers.IsEmpty())
            return S_FALSE;

        HRESULT result = FindComponents();
        // The minor bit is tested first, so it wins if both versioning bits are set. Cloning takes
        // the major path.
        if (SUCCEEDED(result))
            result = Purpose & QorPLMTransactionMinorVersioning ? RunMinorVersioning() : RunMajorVersioning();
        // Whatever step failed, the caller sees this one general failure.
        if (FAILED(result))
            return QORVrimFailedIdFct(QORVrimFailure::Failed);

        // Left to the end, when the identifiers and the relations have both been brought up to
        // date.
        for (const QORComponentId& component : m_components) {
            TraceStep("DispatchCollateralImpacts", component);
            static_cast<void>(component.GetSimple()->DispatchCollateralImpacts());  // always S_OK
        }
        return S_OK;
    }

private:
    // Must run before Reidentify, because it searches by the old identifiers.
    [[nodiscard]] HRESULT FindComponents()
    {
        for (const QORPLMID& identifier : m_oldIdentifiers) {
            QORComponentId component;
            // Null for none.
            static_cast<void>(m_transaction.GetProxySpace().Search_ByPhysicalIdentity(identifier, component,
                                                                                      QORPLMQueryFilter::All, false));
            // One identifier without a component fails the whole task while nothing has been
            // changed yet.
            if (!component.GetSimple())
                return E_FAIL;
            // The set can be smaller than the lists: three identifiers of which two find the same
            // component give two members.
            static_cast<void>(m_components.Insert(component));  // S_FALSE for one met already
            static_cast<void>(m_guard.InsertRoot(component));   // cannot fail: the component is not null
        }
        return S_OK;
    }

    [[nodiscard]] HRESULT Reidentify() const
    {
        const QORProxySpace& space = m_transaction.GetProxySpace();
        QOR_RETURN_IF_FAILED(
            QORIxoReidentificationRestrictedUsed::Reidentify(space, m_oldIdentifiers, m_newIdentifiers, m_stamps));
        for (const QORComponentId& component : m_components)
            TraceStep("Reidentify", component);
        // Registers the same pairs, and only once the identifiers have really been changed.
        return QORUFOVersioningProtectedAccess::RegisterVersioning(m_oldIdentifiers, m_newIdentifiers, space);
    }

    static void MarkAsImpacted(Relation& relation)
    {
        TraceStep("MarkAsImpactedByReidentify", relation.GetPointingComponent(), relation.GetRelationId());
        relation.MarkAsImpactedByReidentify();
    }

    [[nodiscard]] HRESULT RunMinorVersioning()
    {
        // The snapshots must be taken before Reidentify, as they carry the earlier state of the
        // relations over the change for the recovery below.
        const auto snapshots = SnapshotInnerRelations();
        QOR_RETURN_IF_FAILED(Reidentify());
        for (const auto& [relation, snapshot] : snapshots)
            QOR_RETURN_IF_FAILED(relation->RecoverAfterMinorVersioning(snapshot));

        const auto isVersioned = [&](const QORComponentId& element) { return m_components.Locate(element); };
        for (const QORComponentId& component : m_components) {
            for (Relation* relation : QORTyxRelationAccess::GetRelations(component)) {
                // One versioned element anywhere in the resolved path is enough: for A/B/C with
                // only B versioned the relation is synchronised. Substituted relations are left as
                // they are.
                if (relation->GetOccurrenceStatus() == QORTyxOccurrenceStatus::Substituted
                    || std::ranges::none_of(relation->GetDynamicPointedComponentResolvedInSession().GetElementaryPath(),
                                            isVersioned))
                    continue;
                QOR_RETURN_IF_FAILED(relation->SynchronizeBuildSpec(true));
                MarkAsImpacted(*relation);
            }
        }
        return S_OK;
    }

    /// The relations that would not follow a new minor version by themselves, and that start inside what is versioned.
    std::vector<std::pair<Relation*, QORIxoRelationSnapshot>> SnapshotInnerRelations()
    {
        // A copy, so that the aggregated components count as inside without being treated as
        // versioned themselves. With R versioned and P aggregated in it, a relation from P to R is
        // kept.
        QORComponentIdAssociationSet inside = m_components;
        // An inner component met twice gives S_FALSE, which still counts as success, so the visit
        // goes on.
        auto insert = varnholt::MakeComponentVisitor(
            [&](const QORComponentId& inner) { return SUCCEEDED(inside.Insert(inner)); });
        for (const QORComponentId& component : m_components)
            // Fails only for the null id.
            static_cast<void>(component.VisitAggregatedComponents(insert, QORPLMAggregationKind::All,
                                                                  QORPLMAggregationFilter::SearchDestroyedComponents));

        std::vector<std::pair<Relation*, QORIxoRelationSnapshot>> snapshots;
        for (const QORComponentId& component : m_components) {
            for (Relation* relation : RelationsTo(component)) {
                if (relation->IsMinorUnsensitive() || !inside.Locate(relation->GetPointingComponent()))
                    continue;
                // The pointing component may be an aggregated one that FindComponents did not
                // guard, while the snapshots hold plain pointers to its relations that are used
                // after Reidentify.
                static_cast<void>(m_guard.InsertRoot(relation->GetPointingComponent()));  // cannot fail: it was found
                // A relation without a target keeps a null one, which its restoring leaves as it is.
                static_cast<void>(
                    snapshots.emplace_back(relation, QORIxoRelationSnapshot()).second.DoSnapshot(*relation));
            }
        }
        return snapshots;
    }

    [[nodiscard]] HRESULT RunMajorVersioning()
    {
        // Chosen before Reidentify, from the status the instances have at that point, and replaced
        // after it.
        const QORComponentIdAssociationSet instances = FindInstancesToReplace();
        for (const QORComponentId& component : m_components) {
            for (Relation* relation : RelationsTo(component)) {
                // A relation is marked when its target is an instance to be replaced or when both
                // of its ends are versioned. One that comes from outside to another component is
                // not marked.
                if (instances.Locate(component) || m_components.Locate(relation->GetPointingComponent()))
                    MarkAsImpacted(*relation);
                // These relations have to be rebuilt before Reidentify, while the session still
                // resolves them to the components being versioned.
                if (relation->IsMinorUnsensitive() && !relation->GetPointedComponentOnBuild().IsLoaded())
                    QOR_RETURN_IF_FAILED(BuildOnVersionedComponents(*relation));
            }
        }

        QOR_RETURN_IF_FAILED(Reidentify());
        // Replacement comes last, so that it works with the new identifiers.
        for (const QORComponentId& instance : instances)
            QOR_RETURN_IF_FAILED(instance.GetSimple()->ReplaceInstance());
        return S_OK;
    }

    /// The stored instances that are versioned together with their reference.
    QORComponentIdAssociationSet FindInstancesToReplace() const
    {
        QORComponentIdAssociationSet instances;
        for (const QORComponentId& instance : m_components) {
            QORComponentId reference;
            const QORCIDStatus status = instance.GetCIDStatus();
            if (instance.IsInstanceOf(reference) == S_OK && m_components.Locate(reference)
                && (status == QORCIDStatus::Changed || status == QORCIDStatus::AsStored))
                static_cast<void>(instances.Insert(instance));  // S_FALSE for one met already
        }
        return instances;
    }

    /// A relation that follows a component as another minor version would lose it when that leaves the family.
    [[nodiscard]] HRESULT BuildOnVersionedComponents(Relation& relation) const
    {
        std::vector<QORComponentId> path = relation.GetPointedComponentOnBuild().GetElementaryPath();
        const std::vector<QORComponentId> inSession =
            relation.GetDynamicPointedComponentResolvedInSession().GetElementaryPath();
        // The paths are paired by position, and only versioned elements are exchanged: from X1/Y1
        // on build and X2/Y2 in session, with only Y2 versioned, comes X1/Y2.
        for (std::size_t i = 0; i < path.size(); ++i) {
            if (m_components.Locate(inSession[i]))
                path[i] = inSession[i];
        }

        QORComponentId proposal;
        QOR_RETURN_IF_FAILED(QORComponentId::GetComplexId_(path, proposal));
        return relation.SynchronizeBuildSpecFromProposal(proposal);
    }

    const QORProxyTransaction& m_transaction;
    const QORListValQORPLMID& m_oldIdentifiers;
    const QORListValQORPLMID& m_newIdentifiers;
    const QORListValQORPLMCEStamp* m_stamps;
    QORComponentIdAssociationSet m_components;
    QORPLMLifeGuard m_guard;
};

}  // namespace

HRESULT QORTyxReidentificationRestrictedUsed::ReidentifyInSession(const QORProxyTransaction& transaction,
                                                                  const QORListValQORPLMID& oldIdentifiers,
                                                                  const QORListValQORPLMID& newIdentifiers,
                                                                  const QORListValQORPLMCEStamp* stamps)
{
    // Tested before the task is made, since its searches go through this space.
    if (!transaction.GetProxySpace())
        return E_INVALIDARG;
    const HRESULT result = QORTyxReidentifyTask(transaction, oldIdentifiers, newIdentifiers, stamps).Run();
    QOR_RETURN_IF_FAILED(result);

    using Kind = QORPLMComponentCheckerAccess::Kind;
    QORPLMComponentChecker* const checker = QORPLMComponentCheckerAccess::GetChecker(
        transaction.GetPurpose() & kVersioning ? Kind::Versioning : Kind::Cloning);
    // Without a checker the task's own result stands, so empty lists give S_FALSE.
    if (!checker)
        return result;
    QORPLMComponentCheckerDefaultListener listener;
    // The components carry the new identifiers by now, so these are what is checked. The
    // listener's Commit then supplies the final answer in place of the task's result.
    QOR_RETURN_IF_FAILED(checker->Check(newIdentifiers, listener));
    return listener.Commit();
}
