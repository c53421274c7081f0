/*
 * Keeps the relations that start from one component and ties links to them. Three structures hold
 * the same objects: the map by id owns them, a doubly linked chain keeps their order of insertion,
 * and a hash set finds an equal relation among the shareable ones. Insert, Erase and EraseAll keep
 * the three in step, and SwapTarget takes care of the hash set when a target changes. A new link
 * goes through OnLinkCreated, which resolves its target and then finds or makes the relation.
 * Handlers invalidate the descriptors of the relations they touch, and rebind the contextual pair
 * of a link whose relation or state has changed.
 */
#include "varnholt/relations/tables/QORTyxComponentRelationTable.h"

#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/links/objects/QORTyxLinkSource.h"
#include "varnholt/links/services/QORTyxLinkPrivateServicesForNORBI.h"
#include "varnholt/links/universal/QORTyxUniversalLinkImpl.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/platform/components/QORComponentIdVisitor.h"
#include "varnholt/platform/components/QORIxoRelationServices.h"
#include "varnholt/platform/components/QORProxySpace.h"
#include "varnholt/platform/components/QORProxyTransaction.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/identifiers/QORPLMIdentificationAccessToolbox.h"
#include "varnholt/relations/RelationReports.h"
#include "varnholt/relations/complementary_data/QORLinkNameCData.h"
#include "varnholt/relations/model/QORTyxContextRelation.h"
#include "varnholt/relations/model/QORTyxRelationIterator.h"
#include "varnholt/relations/model/QORTyxRelationProperties.h"
#include "varnholt/relations/rules/QORTyxLinkPLMChecker.h"
#include "varnholt/relations/rules/QORTyxRelationRuleManager.h"
#include "varnholt/relations/tables/QORTyxComponentLinkTable.h"
#include "varnholt/relations/tables/QORTyxComponentTablesMediator.h"

#include <algorithm>
#include <limits>

using namespace varnholt;
using Event = QORIxoRelationEvent;
using RelationTable = QORTyxComponentRelationTable;

namespace {

/// Has what the session knows of the target recorded with it, for the time when it is no longer loaded.
void PushIdentification(const QORTyxRelationInterface& relation)
{
    // What is known comes from the component as resolved in session, but is recorded under the one
    // the relation was built with.
    const QORComponentId pointed = relation.GetDynamicPointedComponentResolvedInSession();
    const QORComponentId& built = relation.GetPointedComponentOnBuild();

    QORUnicodeString name;
    // Only a plain S_OK means there is a name to push; another success code does not count.
    if (pointed.HasFunctionalName(name) == S_OK && FAILED(QORIxoRelationServices::PushFunctionalName(built, name)))
        ReportMustFix(kDifferentFunctionalNames, "SUCCEEDED(hr)", DumpAll({pointed, relation}));

    std::vector<QORUnicodeString> ids;
    // One identification per path element, in path order.
    for (const QORComponentId& element : pointed.GetElementaryPath())
        ids.push_back(QORPLMAliasServiceForSRMarshalling::GetComponentIdentificationByAttr(element));
    static_cast<void>(QORIxoRelationServices::PushIdByAttr(built, ids));  // a target not resolved has none to record
}

/// A link that leads into no component must still obey the rules of the one that it starts in.
void CheckLinkOutsideComponents(const QORComponentId& pointing, QORTyxLinkInterface& link,
                                const QORTyxUniversalLinkImpl& target)
{
    // Links made in NORBI and targets with a legacy VO kind are exempt from the check.
    if (QORTyxLinkPrivateServicesForNORBI::GetIsInNORBI() || target.GetVOLegacy() != QORTyxVOLegacy::VO_None)
        return;

    QOR_ASSERT_TEXT(link.GetSolver(), "pSolver");
    QORTyxLinkPLMChecker checker(link, QORLinkNamePLMChecker::CheckPhase::Creation);
    // Filled by the call and not used afterwards: the call is made for the checker that it runs.
    QORPLMID found;
    // The checker reports what breaks the rules.
    static_cast<void>(QORLinkNameCData().InitFromComponentAndLinkName(
        pointing, *link.GetSolver(), QORLinkNameCData::PLMIDOnly, &checker, found, false));
}

/// Lets the relation of `link` follow the state of `witness`.
void FollowSynchroState(const QORTyxLinkInterface& link, const QORTyxLinkInterface& witness)
{
    // Nothing changes for a link without a relation, for one that is not valid, or when the
    // witness cannot tell its state. An undetermined state leaves the relation alone too.
    QORTyxRelationInterface* const relation = link.GetRelation();
    auto state = QORTyxLink::SynchroState::Undetermined;
    if (!relation || link.GetLifeCycleState() != QORTyxLink::LifeCycleState::Valid
        || FAILED(witness.IsSynchronized(state)))
        return;

    if (state == QORTyxLink::SynchroState::Synchronized) {
        // A domain that does not apply leaves the relation as it was.
        static_cast<void>(relation->OnSynchronizedLinkRegistered(link));
    } else if (state == QORTyxLink::SynchroState::NotSynchronized) {
        relation->OnUnsynchronizedLinkRegistered(link);
    }
}

bool IsPort(const QORComponentId& component)
{
    return QORTyxLinkToolbox::GetObjectType(component) == QORTyxLinkToolbox::Port;
}

}  // namespace

// The key must not change while the relation is in m_shareable, or the set could no longer find
// it. That is why SwapTarget takes a relation out before it changes the target.
std::size_t RelationTable::HashOfRelation::operator()(const Relation* relation) const
{
    return relation->GetHashKey();
}

bool RelationTable::SameRelation::operator()(const Relation* first, const Relation* second) const
{
    // Comparing the keys first avoids the full comparison for most relations that differ.
    return first->GetHashKey() == second->GetHashKey() && first->IsSameRelation(*second);
}

RelationTable::QORTyxComponentRelationTable(QORTyxComponentLinkTable& linkTable)
    : m_linkTable(linkTable)
{
}

// The erasing notifies through the mediator of the link table, so that table must still be alive
// here.
QORTyxComponentRelationTable::~QORTyxComponentRelationTable()
{
    EraseAll();
}

RelationTable* RelationTable::GetRelationTable(const QORComponentId& component, bool create)
{
    auto* const mediator = component ? QORTyxComponentTablesMediator::Get(component, create) : nullptr;
    return mediator ? mediator->GetRelationTable(create) : nullptr;
}

const QORComponentId& RelationTable::ComponentId() const
{
    return m_linkTable.ComponentId();
}

QORTyxRelationInterface* RelationTable::GetRelationById(std::uint32_t id) const
{
    const auto found = m_byId.find(id);
    return found == m_byId.end() ? nullptr : found->second.get();
}

// Null for a candidate that is not shareable. The answer may be the candidate itself, and callers
// compare addresses to learn whether a given relation is the indexed one.
QORTyxRelationInterface* RelationTable::FindEqual(Relation& candidate) const
{
    const auto found = candidate.IsShareable() ? m_shareable.find(&candidate) : m_shareable.end();
    return found == m_shareable.end() ? nullptr : *found;
}

QORTyxRelationInterface* RelationTable::FindShareableRelation(const QORComponentId& pointed,
                                                              const QORTyxRelationMetaData& metaData) const
{
    // A temporary used as a search key; it is not inserted and takes no id.
    QORTyxRelationImpl candidate(pointed, metaData, true, 0, Relation::Origin::Session, m_linkTable);
    return pointed ? FindEqual(candidate) : nullptr;
}

HRESULT RelationTable::VisitRelations(QORIxoRelationVisitor& visitor, const QORPLMRelationFilter* filter) const
{
    // The visitor ends the walk by answering false, and the result is S_OK even then. The next
    // relation is read after the visit, so a visitor must not erase the relation it is given.
    for (Relation* relation = m_first; relation; relation = relation->m_next) {
        if (relation->MatchesFilter(filter) && !visitor.Visit(*relation))
            break;
    }
    return S_OK;
}

HRESULT RelationTable::GetRelationThroughPorts(const QORComponentId& port, QORTyxRelationInterface*& relation)
{
    relation = nullptr;
    if (!port)
        return E_INVALIDARG;

    Relation* followed = nullptr;
    std::unordered_set<QORComponentId> met;
    // Follows a port through its single relation until the target is no port. If P1 leads to port
    // P2 and P2 to a part, the loop runs twice and the answer is the relation of P2. A port with
    // no relation or with several, or one met twice, gives E_UNEXPECTED and a null relation; the
    // set of ports met is what stops a cycle. A start that is no port also leaves the relation
    // null.
    for (QORComponentId current = port.GetLastPathElement(); IsPort(current);) {
        const std::vector<Relation*> relations = QORTyxRelationAccess::GetRelations(current);
        if (relations.size() != 1 || !met.insert(current).second)
            return E_UNEXPECTED;
        followed = relations.front();
        current = followed->GetDynamicPointedComponentResolvedInSession().GetLastPathElement();
    }
    relation = followed;
    return YesOrNo(relation);
}

// With relations present the answer is at least one past the largest id: a counter of 7 and a
// largest id of 7 give 8, while a counter of 12 stays 12. At the top of the range the sum wraps to
// 0 and the largest id itself wins. With no relations the counter alone is told.
std::uint32_t RelationTable::GetLastRelationId() const
{
    return m_first ? std::max({m_counter, m_largestId, m_largestId + 1}) : m_counter;
}

std::uint32_t RelationTable::NewRelationId()
{
    // A stored id may be the largest there is: the count then starts again, past the ids that are taken.
    constexpr std::uint32_t kLargest = std::numeric_limits<std::uint32_t>::max();
    if (m_largestId != kLargest)
        m_counter = std::max(m_counter, m_largestId);
    // With a counter of 3 and a largest id of 9 the new id is 10. With the largest id at the top
    // of the range the counter is not raised, and goes from 3 to 4 or to the next free id. 0 is
    // passed over after a wrap, because it stands for a link without a relation.
    do
        ++m_counter;
    while (m_counter == 0 || m_byId.contains(m_counter));
    return m_counter;
}

bool RelationTable::Insert(std::unique_ptr<Relation> inserted)
{
    // The reference is taken before the move, which leaves `inserted` empty.
    Relation& relation = *inserted;
    m_largestId = std::max(m_largestId, relation.GetRelationId());
    // The id must be free: assigning over a taken one would destroy its relation while the chain
    // still points to it.
    m_byId[relation.GetRelationId()] = std::move(inserted);
    relation.m_previous = m_last;
    (m_last ? m_last->m_next : m_first) = &relation;
    m_last = &relation;

    // When an equal relation is already indexed, the new one stays in the map and the chain but is
    // not tied to this table or entered in inverse tables. False tells the caller so.
    if (relation.IsShareable() && !m_shareable.insert(&relation).second)
        return false;
    relation.SetRelationTable(this);
    static_cast<void>(relation.RegisterInInverseTables());  // an element without tables has no inverse to hold
    PushIdentification(relation);
    return true;
}

RelationTable::Found RelationTable::FindOrInsert(std::unique_ptr<Relation> candidate)
{
    // Looked up before an id is drawn, so a candidate that turns out equal uses up none; it is
    // destroyed on return.
    if (Relation* const equal = FindEqual(*candidate))
        return {equal, false};

    Relation& relation = *candidate;
    relation.SetRelationId(NewRelationId());
    // The result can be ignored, because FindEqual has just ruled out an equal relation.
    Insert(std::move(candidate));
    // Sent after the insertion, so that a listener can already find the relation by its id. The
    // flag returned below tells that the relation is new.
    Notify(Event::Created, relation);
    return {&relation, true};
}

void RelationTable::Erase(Relation& relation)
{
    // Listeners are told while the relation is still complete and in the table.
    Notify(Event::Deleted, relation);
    InvalidateDescriptors(relation);
    static_cast<void>(relation.UnregisterFromInverseTables());  // always S_OK
    // An equal relation may hold the place in the index, as when Insert answered false for this
    // one; it must not lose that place.
    if (FindEqual(relation) == &relation)
        m_shareable.erase(&relation);

    (relation.m_previous ? relation.m_previous->m_next : m_first) = relation.m_next;
    (relation.m_next ? relation.m_next->m_previous : m_last) = relation.m_previous;
    // Comes last, because the map owns the relation: the reference is dead from here on.
    m_byId.erase(relation.GetRelationId());
}

void RelationTable::EraseAll()
{
    // Clearing the index first means that Erase finds nothing in it for these relations. Erase
    // moves m_first on, which ends the loop.
    m_shareable.clear();
    while (m_first)
        Erase(*m_first);
    // With both at 0 the next relation made in session gets id 1.
    m_counter = m_largestId = 0;
}

HRESULT RelationTable::Flush()
{
    // One relation with links is enough to refuse, and then nothing is erased.
    if (std::ranges::any_of(m_byId, [](const auto& entry) { return entry.second->HasLinks(); }))
        return E_FAIL;
    EraseAll();
    return S_OK;
}

void RelationTable::Notify(Event event, Relation& relation)
{
    using Toolbox = QORPLMIdentificationAccessToolbox;
    // For these two events the invalidation depends on a switch. Where other events need it, the
    // callers do it themselves.
    if ((event == Event::Garbaged || event == Event::Loaded)
        && Toolbox::IsActivated(Toolbox::InvalidateOnGarbageAndLoad))
        InvalidateDescriptors(relation);
    static_cast<void>(m_linkTable.GetMediator().DispatchNotification(event, relation));  // answers only S_OK or S_FALSE
}

void RelationTable::InvalidateDescriptors(const Relation& relation) const
{
    m_linkTable.GetMediator().InvalidateRelationalDescriptors(relation);
}

void RelationTable::RecoveryEngaged(QORIxoRelationalRecovery recovery)
{
    m_linkTable.GetMediator().RecoveryEngaged(recovery);
}

HRESULT RelationTable::SwapTarget(Relation& relation, const QORComponentId& target)
{
    const bool isIndexed = FindEqual(relation) == &relation;
    const QORComponentId previous = relation.GetPointedComponentOnBuild();
    // The target is part of what makes relations equal, so the relation leaves the index before it
    // changes and is entered again afterwards.
    if (isIndexed)
        m_shareable.erase(&relation);

    const HRESULT result = relation.SwapTargetAndUpgradeIndex(target);
    // If relation A is swapped to the target of an equal shareable relation B, the insertion finds
    // B in its place. A then gets its former target and its place in the index back, and the
    // answer is E_FAIL.
    if (!isIndexed || m_shareable.insert(&relation).second)
        return result;

    // On the way out of a failure, which is the answer.
    static_cast<void>(relation.SwapTargetAndUpgradeIndex(previous));
    m_shareable.insert(&relation);
    return E_FAIL;
}

RelationTable::Found RelationTable::CreateRelationOfLink(const QORComponentId& pointed, QORTyxLinkInterface& link,
                                                         const QORTyxRelationRuleManager& rules,
                                                         const QORTyxSynchroAttributes& attributes, bool check)
{
    // Synchro attributes belong to one link, so they rule out sharing. A relation to the component
    // itself is shareable regardless of both conditions.
    const bool IsRelationShareable =
        (rules.AreRelationsShareable() && attributes.IsEmpty()) || pointed == ComponentId();
    int position = 0;
    if (rules.AreRelationsPositioned()) {
        // A position is worked out for one link from its source, so rules that position relations
        // must not also share them.
        QOR_ASSERT(!IsRelationShareable);
        QOR_ASSERT_TEXT(link.GetSource(), "src");
        position = link.GetSource()->ComputeAppIndex(link);
    }

    auto relation = std::make_unique<QORTyxRelationImpl>(pointed, link.GetRelationMetaData(), IsRelationShareable,
                                                         position, Relation::Origin::Session, m_linkTable, attributes);
    // Checked before the insertion, so a refused link leaves no relation behind and uses up no id.
    // The empty answer has a null relation.
    if (check && !rules.IsCreatedLinkConsistent(link, relation.get()))
        return {};
    return FindOrInsert(std::move(relation));
}

RelationTable::Found RelationTable::GetOrCreateContextRelation(const Relation& model, const Relation& input)
{
    // The id of the input relation is part of the context relation, so the input must already have
    // been inserted and given its id.
    return FindOrInsert(std::make_unique<QORTyxContextRelation>(model.GetPointedComponentOnBuild(),
                                                                model.GetRelationMetaData(), input.GetRelationId(),
                                                                Relation::Origin::Session, m_linkTable));
}

RelationTable::Found RelationTable::GetOrCreateInputRelation(const Relation& model,
                                                             const QORUnicodeString& contextualRole)
{
    return FindOrInsert(std::make_unique<QORTyxInputRelation>(model.GetPointedComponentOnBuild(),
                                                              model.GetRelationMetaData(), contextualRole,
                                                              Relation::Origin::Session, m_linkTable));
}

HRESULT RelationTable::FindTarget(QORTyxUniversalLinkImpl& target, QORComponentId& pointed) const
{
    const QORProxySpace space = ComponentId().GetProxySpace();
    // The id carried by the target goes first; the search by PLMID in this component's space is
    // made only when there is none.
    pointed = target.GetTargetComponentId();
    if (!pointed)
        // Null for none.
        static_cast<void>(space.Search_ByPhysicalIdentity(target.GetTargetPLMID(), pointed, QORPLMQueryFilter::All));
    if (!pointed) {
        QORQuv::LogError(2, "TYXCRT02",
                         "Could not build target component id for " + target.GetTargetPLMID().GetUnicodeDump());
        return E_UNEXPECTED;
    }

    // `pointed` is already set when this fails, so a caller has to go by the result and not by the
    // component.
    if (pointed.GetProxySpace() != space) {
        QORQuv::LogError(1, "TYXXVRIMLINK",
                         "Cannot create inter-VRIM relation from " + NameOf(ComponentId()) + " (" + space.GetName()
                             + " VRIM) to " + NameOf(pointed) + " (" + pointed.GetProxySpace().GetName() + " VRIM)");
        return HR_RELATION_AcrossSpaces;
    }
    return S_OK;
}

HRESULT RelationTable::OnLinkCreated(QORTyxLinkInterface& link, QORTyxUniversalLinkImpl& target)
{
    QOR_ASSERT_TEXT(link.GetLinkType() == QORTyxLinkInterface::Kind::ValidImpl,
                    "QORTyxLinkInterface::ValidImpl == iLinkInterface.GetLinkType()");
    // A target without PLMID lies in no component: the rules are checked, no relation is made, and
    // the answer is S_OK.
    if (!target.GetTargetPLMID()) {
        CheckLinkOutsideComponents(ComponentId(), link, target);
        return S_OK;
    }

    QORComponentId pointed;
    QOR_RETURN_IF_FAILED(FindTarget(target, pointed));
    const QORTyxRelationRuleManager rules(ComponentId());
    // A link that stays inside the component gets no relation, just a check. With attributes it
    // goes on and does get one, which can keep them.
    if (pointed == ComponentId() && target.GetAttributes().IsEmpty())
        return rules.IsCreatedLinkConsistent(link) ? S_OK : E_INVALIDARG;

    Relation* const relation = CreateRelationOfLink(pointed, link, rules, target.GetAttributes(), true).relation;
    if (!relation)
        return E_FAIL;
    // Must come before FollowSynchroState, which reaches the relation through the link.
    relation->AddLink(link);
    FollowSynchroState(link, link);
    InvalidateDescriptors(*relation);
    return S_OK;
}

HRESULT RelationTable::OnLinkUnmarshalled(QORTyxLinkInterface& link, std::uint32_t relationId, bool reportFailure)
{
    // 0 marks a link inside its component, which has no relation to find.
    if (relationId == 0)
        return S_FALSE;
    if (Relation* const relation = GetRelationById(relationId)) {
        relation->AddLink(link);
        InvalidateDescriptors(*relation);
        return S_OK;
    }

    // The answer comes from this check whether or not a report is wanted; `reportFailure` merely
    // adds the report.
    const HRESULT incident = QORTyxLinkPLMChecker::CheckPointingComponent(ComponentId(), relationId);
    if (reportFailure) {
        QORTyxLinkError::QORTyxBrokenContratMustFix(
            QORTyxLinkError::Usage, "'Relational' view has no entry corresponding to IDRel " + Decimal(relationId), "0",
            ComponentId());
    }
    return incident;
}

void RelationTable::OnLinkTargetChanged(QORTyxLinkInterface& link, QORTyxUniversalLinkImpl& target)
{
    Relation* const previous = link.GetRelation();
    // The old relation gives up the link before OnLinkCreated adds it to the new one, so the link
    // is not held by two relations.
    if (previous) {
        InvalidateDescriptors(*previous);
        previous->OnLinkRemoved(link);
    }
    const HRESULT hr = OnLinkCreated(link, target);
    QOR_ASSERT(SUCCEEDED(hr));
    if (previous)
        previous->OnDestroyed();

    const bool synchroEnabled = !previous || previous->IsSynchroEnabled();
    RebindPairOf(link);
    // During a reroute the new relation takes over the synchro setting of the old one; a link that
    // had no relation counts as enabled. Outside a reroute the setting is left as it was made.
    if (link.GetRelation() && QORProxyTransactionSearch::IsUnderTransaction(QorPLMTransactionReroute)) {
        // A relation that may not change it keeps its synchro.
        static_cast<void>(link.GetRelation()->SetSynchroEnabled(synchroEnabled));
    }
}

void RelationTable::OnLinkGarbaged(QORTyxLinkInterface& link)
{
    // A link inside its component has no relation, and there is nothing to do. The same test opens
    // the handlers below.
    if (Relation* const relation = link.GetRelation()) {
        InvalidateDescriptors(*relation);
        relation->OnLinkGarbaged(link);
        RebindPairOf(link);
    }
}

void RelationTable::OnLinkRestored(QORTyxLinkInterface& link)
{
    if (Relation* const relation = link.GetRelation()) {
        InvalidateDescriptors(*relation);
        relation->OnLinkRestored(link);
        RebindPairOf(link);
    }
}

void RelationTable::OnLinkRemoved(QORTyxLinkInterface& link)
{
    // Kept in a local, so that OnDestroyed is still called on the former relation once the link
    // has been taken out of it.
    if (Relation* const relation = link.GetRelation()) {
        InvalidateDescriptors(*relation);
        relation->OnLinkRemoved(link);
        relation->OnDestroyed();
    }
}

// Unlike a removal this does not call OnDestroyed, and the pair is not bound again.
void RelationTable::OnLinkDeleted(QORTyxLinkInterface& link)
{
    if (Relation* const relation = link.GetRelation()) {
        InvalidateDescriptors(*relation);
        relation->OnLinkDeleted(link);
    }
}

void RelationTable::OnContextualLinkCreated(QORTyxContextualLink& pair, QORTyxContextualLink::CreationContext context)
{
    // The relations of a pair that was read were paired when they were imported.
    if (context != QORTyxContextualLink::CreationContext::New)
        return;

    QOR_ASSERT_TEXT(pair.GetContextLink(), "ContextLink");
    QOR_ASSERT_TEXT(pair.GetContextLink()->GetRelation(), "ContextRelation");
    // A context link whose relation is already of the context kind has been bound, so the pair is
    // left alone.
    if (pair.GetContextLink()->GetRelation()->GetContextualType() != Relation::Context)
        BindContextualPair(pair);
}

void RelationTable::RebindPairOf(const QORTyxLinkInterface& link)
{
    const QORTyxContextualLink* const pair = link.GetContextualLink();
    // While one side still lacks a relation, as can happen when its link is just being made,
    // nothing is bound. IsNull is asked first, before the two links are reached.
    if (pair && !pair->IsNull() && pair->GetContextLink()->GetRelation() && pair->GetInputLink()->GetRelation())
        BindContextualPair(*pair);
}

void RelationTable::BindContextualPair(const QORTyxContextualLink& pair)
{
    const QORTyxLinkInterface* const pContextLink = pair.GetContextLink();
    const QORTyxLinkInterface* const pInputLink = pair.GetInputLink();
    QOR_ASSERT(pContextLink);
    QOR_ASSERT(pInputLink);
    Relation* const pContextRelation = pContextLink->GetRelation();
    Relation* const pInputRelation = pInputLink->GetRelation();
    QOR_ASSERT(pContextRelation);
    QOR_ASSERT(pInputRelation);
    // Binding is skipped when both relations already have their roles, so repeated calls from the
    // handlers change nothing.
    if (pContextRelation->GetContextualType() == Relation::Context
        && pInputRelation->GetContextualType() == Relation::Input)
        return;

    // Done before the roles change, while the two relations still answer as their descriptors were
    // built.
    InvalidateDescriptors(*pInputRelation);
    InvalidateDescriptors(*pContextRelation);
    // The input side goes first, since a context relation carries the id of its input relation.
    pInputRelation->SetInput(pair);
    pContextRelation->SetContext(pair);

    // The relation is read again from the link, because SetInput may have moved the link to
    // another one. If the former relation had its synchro off and the present one has it on, it is
    // turned off; one that is already off stays so.
    if (Relation& input = *pInputLink->GetRelation(); input.IsSynchroEnabled()) {
        // A relation that may not change it keeps its synchro.
        static_cast<void>(input.SetSynchroEnabled(pInputRelation->IsSynchroEnabled()));
    }
    // Applied again because either link may now sit in a relation that has not yet heard of its
    // state.
    FollowSynchroState(*pInputLink, *pInputLink);
    FollowSynchroState(*pContextLink, *pContextLink);
}

HRESULT RelationTable::CheckConsistency(bool checkLinks) const
{
    // Set by the first valid context relation whose target can be used; later ones must point to
    // the same component. Targets X, X, Y fail at the third.
    QORComponentId context;
    for (const Relation* relation = m_first; relation; relation = relation->m_next) {
        if (relation->GetLifeCycleState() != Relation::Valid)
            continue;
        QOR_RETURN_IF_FAILED(relation->CheckCorruption(checkLinks));
        if (relation->GetContextualType() != Relation::Context)
            continue;

        const QORComponentId pointed = relation->GetDynamicPointedComponentResolvedInSession();
        // A target that cannot be used is reported but does not fail the check, nor does it become
        // the context to compare with.
        if (!pointed.IsValidForUsage()) {
            ReportLow("No way to check component contextuality ! (Dump : CID, Relation)", "SUCCEEDED(RC)",
                      DumpAll({ComponentId(), *relation}));
        } else if (context && pointed != context) {
            ReportLow("DATA CORRUPTED - Multi-contextual component ! (Dump : CID, Relation)", "SUCCEEDED(RC)",
                      DumpAll({ComponentId(), *relation}));
            return E_FAIL;
        } else {
            context = pointed;
        }
    }
    return S_OK;
}

// The framing lines are written even when there are no relations, and what a relation manages to
// dump is indented between them.
HRESULT RelationTable::Dump(QORListValQORUnicodeString& lines) const
{
    lines.Append("<PUBLIC_DATA>");
    for (const Relation* relation = m_first; relation; relation = relation->m_next) {
        QORListValQORUnicodeString own;
        static_cast<void>(relation->Dump(own));  // a dump shows what it can
        AppendIndented(own, "   ", lines);
    }
    lines.Append("</PUBLIC_DATA>");
    return S_OK;
}
