/*
 * Keeps the links from one component to one target in two sets, valid and garbaged, and works the
 * relation's life cycle state out from them. Links enter by AddLink and leave by RemoveLink;
 * MoveLink joins the two to carry a link to another relation, which is how contextual pairs are
 * formed and a shared relation is split up. When the sets change the state, the owning relation
 * table is told, if there is one. The id, position and stamps sit in a separate properties object
 * that is made only when something needs it.
 */
#include "varnholt/relations/model/QORTyxRelationInterface.h"

#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/links/objects/QORTyxBundle.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/naming/meta_data/QORTyxRelationMetaData.h"
#include "varnholt/naming/solvers/LinkResolutionCodes.h"
#include "varnholt/platform/components/QORIxoBag.h"
#include "varnholt/platform/components/QORIxoStreamDescriptorsMediator.h"
#include "varnholt/platform/components/QORPLMAttributeAccess.h"
#include "varnholt/platform/identifiers/QORIxoDevStatus.h"
#include "varnholt/relations/RelationReports.h"
#include "varnholt/relations/model/QORTyxRelationIterator.h"
#include "varnholt/relations/model/QORTyxRelationProperties.h"
#include "varnholt/relations/tables/QORTyxComponentInverseRelationTable.h"
#include "varnholt/relations/tables/QORTyxComponentLinkTable.h"
#include "varnholt/relations/tables/QORTyxComponentRelationTable.h"
#include "varnholt/relations/tables/QORTyxComponentTablesMediator.h"
#include "varnholt/virtual_objects/descriptors/PLMTyxVirtualObjectDescriptorImpl.h"

#include <unordered_set>

using namespace varnholt;
using Filter = QORPLMRelationFilter;
using Status = QORTyxRelationStatus;

namespace {

// A link may sit in a set only once. A refused insertion means that the caller's bookkeeping is
// wrong, so it panics instead of returning an error.
void InsertLink(QORSysSetB& links, QORTyxLinkInterface& link)
{
    if (!links.Insert(&link))
        QORTyxLinkError::QORTyxBrokenContratPanic(QORTyxLinkError::Internal, "this link is already declared",
                                                  "res == 1", link);
}

// For callers that know which set holds the link; asking the wrong set is an internal error.
// RemoveLink, which does not know, tries the valid set by itself first.
void TakeLink(QORSysSetB& links, QORTyxLinkInterface& link)
{
    if (!links.Remove(&link))
        QORTyxLinkError::QORTyxBrokenContratPanic(QORTyxLinkError::Internal, "this link can not be removed", "res == 1",
                                                  link);
}

/// Whether a group of the filter's bits lets `bit` pass.
bool Allows(const Filter& filter, std::uint32_t group, std::uint32_t bit)
{
    // A group with no bit set puts no condition on the relation. With two bits of a group set,
    // either one is enough.
    return !(filter.mask & group) || (filter.mask & bit);
}

std::uint32_t FilterBitOf(Status status)
{
    // Indexed by the value of the status, so the order must follow the enumerators. `Undefined`
    // has no entry and would read past the end, hence the assertion.
    constexpr std::uint32_t kBits[] = {Filter::Solved, Filter::BrokenSession, Filter::BrokenRemote, Filter::NotOpened};
    QOR_ASSERT_TEXT(status != Status::Undefined, "0");
    return kBits[static_cast<std::size_t>(status)];
}

[[nodiscard]] HRESULT ResolutionCodeOf(Status status)
{
    // `Solver` and `Undefined` both end in the default, so only the three unresolved statuses stop
    // a walk along relations.
    switch (status) {
    case Status::BrokenSession:
        return HR_LINKSOLVE_ComponentToBeDeleted;
    case Status::BrokenRemote:
        return HR_LINKSOLVE_RelationBroken;
    case Status::NotOpened:
        return HR_LINKSOLVE_ComponentNotInSession;
    default:
        return S_OK;
    }
}

bool HasMainAuthoringStream(const QORComponentId& component)
{
    // No iterator, a failed `Next` and a null stream each end the search with false, so a
    // component whose streams cannot be read counts as having none.
    const QORIVrimIterator_var streams = QORPLMStreamAccess::GetIterator(component);
    for (QORIVrimStreamDescriptorStreamAccess_var stream; streams && SUCCEEDED(streams->Next(stream)) && stream;) {
        if (stream->GetFormat().View() == "1" && stream->GetRole().IsNull())
            return true;
    }
    return false;
}

bool IsKeptByRelations(const QORComponentId& component)
{
    // While the setting is off, each component counts as kept and its streams are not looked at.
    // While it is on, only a stream holder with a format "1" stream that has no role does.
    return !QORIxoDevStatus::env().representationsFollowValidRelations
           || (component.IsMatchingCoreBehavior(QORPLMCoreBehavior::StreamHolder) == S_OK
               && HasMainAuthoringStream(component));
}

template <class Enum, std::size_t Count>
const char* TextOf(Enum value, const char* const (&texts)[Count], const char* unknown)
{
    // The cast to an unsigned type also turns a negative value into a large one, so one comparison
    // catches values outside the table on both sides.
    return static_cast<std::size_t>(value) < Count ? texts[static_cast<std::size_t>(value)] : unknown;
}

// `TextOf` uses the enumerator's value as the index here and in the next table, so an enumerator
// that is added or moved needs the same change in its table.
constexpr const char* kStatusTexts[] = {"Solver", "Broken Session", "Broken Remote", "Not Opened", "Undefined"};
constexpr const char* kSynchroTexts[] = {
    "Synchronized Session",
    "Synchronized Remote",
    "Unsynchronized Session",
    "Unsynchronized Remote",
    "Neutral",
    "Undefined",
    "NotApplicable",
};

QORUnicodeString DumpMasterStamp(const QORComponentId& element)
{
    QORQuvAny stamp;
    // Only a pending stamp reads "Not Loaded". After another failure, whatever `stamp` then holds
    // is converted.
    return QORIxoRestrictedServices::GetMasterStamp(element, stamp) == E_PENDING
               ? "Not Loaded"
               : QORIxoBaseDumpServices::ConvertMasterStampForDump(stamp);
}

}  // namespace

QORTyxRelationImpl::QORTyxRelationImpl(const QORComponentId& pointed, const QORTyxRelationMetaData& metaData,
                                       bool shareable, int position, Origin origin, QORTyxComponentLinkTable& linkTable,
                                       const QORTyxSynchroAttributes& attributes)
    : QORTyxRelationInterface(pointed, metaData, shareable, origin, linkTable)
{
    // A position of 0 is what GetPosition gives without properties, so nothing is allocated to
    // store it.
    if (position != 0)
        Properties().position = position;
    if (!attributes.IsEmpty())
        AddDomain(attributes);
    // Comes after AddDomain because the domains enter the key. A virtual call from this
    // constructor does not reach a derived class's GetHashSalt, so the salt counts as 0 here and a
    // context or input relation gets its own only from a later ComputeHashKey.
    ComputeHashKey();
}

QORTyxRelationInterface::QORTyxRelationInterface(const QORComponentId& pointed, const QORTyxRelationMetaData& metaData,
                                                 bool shareable, Origin origin, QORTyxComponentLinkTable& linkTable)
    : QORIxoRelation(pointed)
    , m_metaData(metaData)
    , m_linkTable(linkTable)
    , m_origin(origin)
    , m_shareable(shareable)
{
}

QORTyxRelationInterface::~QORTyxRelationInterface() = default;

QORTyxRelationProperties& QORTyxRelationInterface::Properties() const
{
    // Made inside a const method, which is why the member is mutable. It is sized by the number of
    // elements in the pointed path, as each element has a stamp. Readers that can do with a
    // default test `m_properties` first, to avoid the allocation.
    if (!m_properties)
        m_properties =
            std::make_shared<QORTyxRelationProperties>(GetPointedComponentOnBuild().GetElementaryPathDepth());
    return *m_properties;
}

std::uint32_t QORTyxRelationInterface::GetRelationId() const
{
    return m_properties ? m_properties->id : 0;
}

void QORTyxRelationInterface::SetRelationId(std::uint32_t id)
{
    // 0 is what GetRelationId returns for a relation without an id, so it cannot serve as one.
    QOR_ASSERT_TEXT(id != 0, "iID");
    Properties().id = id;
}

int QORTyxRelationInterface::GetPosition() const
{
    return m_properties ? m_properties->position : 0;
}

const QORUnicodeString& QORTyxRelationInterface::GetType() const
{
    return m_metaData.GetType();
}

const QORUnicodeString& QORTyxRelationInterface::GetRole(bool displayable) const
{
    return displayable ? m_metaData.GetNLSRole() : m_metaData.GetRole();
}

const QORUnicodeString& QORTyxRelationInterface::GetCategory() const
{
    return m_metaData.GetCategory();
}

void QORTyxRelationInterface::GetRoleAndCategory(QORUnicodeString& role, QORUnicodeString& category) const
{
    m_metaData.GetRoleAndCategory(role, category);
}

bool QORTyxRelationInterface::IsMinorUnsensitive() const
{
    return m_metaData.GetMinorSensitivity() == QORTyxPLMRelationshipSemantics::TyxSRMinorSensitivity::Insensitive;
}

bool QORTyxRelationInterface::IsNeutral() const
{
    // The orientation counts only for meta data that is valid for save; other relations are not
    // neutral.
    return m_metaData.IsValidForSave()
           && m_metaData.GetOrientation() == QORPLMRelationshipSemantics::Orientation::Neutral;
}

bool QORTyxRelationInterface::IsUIDisplayable() const
{
    return GetPointedComponentOnBuild().IsUIDisplayable() && GetPointingComponent().IsUIDisplayable();
}

bool QORTyxRelationInterface::MatchesFilter(const Filter* filter) const
{
    if (!filter)
        return m_state == Valid;

    constexpr std::uint32_t kDisplayBits = Filter::Displayable | Filter::NotDisplayable;
    const std::uint32_t mask = filter->mask;
    // The state bits follow each other in the order of the enumerators, so a state with the value
    // 1 is tested against the bit just above `Filter::Valid`. The orientation bits below work in
    // the same way.
    return Allows(*filter, Filter::AnyState, Filter::Valid << m_state)
           && (!(mask & kDisplayBits) || (mask & (IsUIDisplayable() ? Filter::Displayable : Filter::NotDisplayable)))
           && Allows(*filter, Filter::AnyOrientation,
                     Filter::FirstOrientation << static_cast<int>(m_metaData.GetOrientation()))
           && (!(mask & Filter::AnyStatus) || (mask & FilterBitOf(GetRelationSessionStatus())))
           && (!filter->role || *filter->role == GetRole())
           && (!filter->category || *filter->category == GetCategory());
}

bool QORTyxRelationInterface::IsSameRelation(const QORTyxRelationInterface& other) const
{
    // Meta data and link tables are compared by address: two meta data objects with equal contents
    // still make two different relations.
    if (GetContextualType() != other.GetContextualType() || &m_metaData != &other.m_metaData
        || &m_linkTable != &other.m_linkTable)
        return false;
    const QORComponentId& pointed = GetPointedComponentOnBuild();
    // Only S_OK counts as the same family, so a failed comparison keeps the relations apart.
    return IsMinorUnsensitive() ? pointed.HasSameMinorFamily(other.GetPointedComponentOnBuild()) == S_OK
                                : pointed == other.GetPointedComponentOnBuild();
}

std::uint32_t QORTyxRelationInterface::ComputeHashKey()
{
    m_hashKey = GetPointedComponentOnBuild().GetVolatileLabel();
    // Domains tell apart only shareable relations that are sensitive to minor versions; for the
    // others the key leaves them out.
    if (m_shareable && !IsMinorUnsensitive()) {
        for (const QORPLMSynchronizationDomains& domain : m_domains) {
            m_hashKey ^= domain.key.ComputeHashKey();
            for (const QORPLMSynchronizationDomainDatas& data : domain.datas) {
                // Only the attribute names are mixed in. The values change at synchronisation, and
                // the key must not change with them. As this is an exclusive or, the order of the
                // names does not matter.
                for (const auto& [name, value] : data.values)
                    m_hashKey ^= name.ComputeHashKey();
            }
        }
    }
    // The shift binds tighter than `^`: address 0x1004 with salt 3 gives 0x401 ^ 3 = 0x402.
    // Because an address is part of it, the key means nothing outside the running process and must
    // not be stored.
    m_hashKey ^= static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&m_metaData)) >> 2 ^ GetHashSalt();
    return m_hashKey;
}

void QORTyxRelationInterface::SetSRAttributes(QORPLMSRAttributes attributes)
{
    // Equal attributes raise no event, so setting them again does not mark the relation as
    // changed.
    if (attributes == m_attributes)
        return;
    m_attributes = std::move(attributes);
    if (m_table)
        NotifyRelationTable(QORIxoRelationEvent::StampsChanged);  // or an incremental save would leave them out
}

QORIxoRelationalMediator* QORTyxRelationInterface::GetMediator() const
{
    return &m_linkTable.GetMediator();
}

void QORTyxRelationInterface::NotifyRelationTable(QORIxoRelationEvent event)
{
    // A relation that was refused as a duplicate has no table, and its events are dropped.
    if (m_table)
        m_table->Notify(event, *this);
}

HRESULT QORTyxRelationInterface::RegisterInInverseTables()
{
    for (const QORComponentId& element : GetPointedComponentOnBuild().GetElementaryPath()) {
        auto* const table = QORTyxComponentInverseRelationTable::GetInverseRelationTable(element, true);
        // A missing table is a failure here, as the target would not know who points at it. The
        // elements before it stay registered. UnregisterFromInverseTables just skips an element
        // without a table.
        if (!table)
            return E_FAIL;
        table->OnPointingRelationCreated(*this);
    }
    return S_OK;
}

HRESULT QORTyxRelationInterface::UnregisterFromInverseTables()
{
    for (const QORComponentId& element : GetPointedComponentOnBuild().GetElementaryPath()) {
        if (auto* const table = QORTyxComponentInverseRelationTable::GetInverseRelationTable(element, false))
            table->OnPointingRelationDeleted(*this);
    }
    return S_OK;
}

HRESULT QORTyxRelationInterface::GetPointedObjectComponent(QORComponentId& component) const
{
    const QORComponentId last = GetDynamicPointedComponentResolvedInSession().GetLastPathElement();
    if (QORTyxLinkToolbox::IsRelationType(QORTyxLinkToolbox::GetObjectType(last)))
        return S_FALSE;
    component = last;
    return S_OK;
}

HRESULT QORTyxRelationInterface::GetPointedComponentThroughRelations(bool stop, QORComponentId& path) const
{
    // Cleared at the start, so a failure on the way does not leave the caller with an old path.
    path = {};
    std::vector<QORComponentId> kept;
    std::unordered_set<QORComponentId> ports;
    for (const QORTyxRelationInterface* relation = this;;) {
        QOR_RETURN_IF_FAILED(ResolutionCodeOf(relation->GetRelationSessionStatus()));
        const std::vector<QORComponentId> elements =
            relation->GetDynamicPointedComponentResolvedInSession().GetElementaryPath();
        // The code below reads the last element, which an empty path does not have.
        if (elements.empty())
            return E_UNEXPECTED;
        const bool goesOn = !stop && QORTyxLinkToolbox::IsPortType(elements.back());
        // The bool counts as 1 or 0, so a port that is passed through is left out of the result.
        // If this path is [a, p] with p a port, and the relation of p leads to [b, c], the result
        // is [a, b, c]. With `stop` it is [a, p].
        kept.insert(kept.end(), elements.begin(), elements.end() - goesOn);
        if (!goesOn)
            return QORComponentId::GetComplexId_(kept, path);

        const std::vector<QORTyxRelationInterface*> next = QORTyxRelationAccess::GetRelations(elements.back());
        // A port with several relations gives no single way on, and one with none leads nowhere.
        // The set of ports met catches a cycle, in which this loop would otherwise not end.
        if (next.size() != 1 || !ports.insert(elements.back()).second)
            return E_FAIL;
        relation = next.front();
    }
}

QORRef<PLMTyxVirtualObjectDescriptorImpl> QORTyxRelationInterface::BuildVirtualObjectDescriptor() const
{
    return QORTyxRelationProperties::BuildVirtualObjectDescriptor(GetDynamicPointedComponentResolvedInSession());
}

QORTyxLinkIterator QORTyxRelationInterface::GetLinkIterator(QORTyxLinkFilters::State state) const
{
    return QORTyxLinkIterator(state, [this](QORTyxLinkFilteringVisitor& visitor) {
        // Both sets are offered whatever `state` asks for; the choice is left to the visitor. Each
        // set is copied to a vector first, so the visits do not walk the live set.
        for (const QORSysSetB* links : {&m_links, &m_garbagedLinks}) {
            for (QORTyxLinkInterface* link : links->ToVector<QORTyxLinkInterface>())
                visitor.Visit(link);
        }
    });
}

unsigned QORTyxRelationInterface::GetBundleId() const
{
    // `Next` gives null for an empty set, and the cast keeps it null for the test below.
    const auto* const first = static_cast<const QORTyxLinkInterface*>(QORSysSetBIterator(m_links).Next());
    return first && first->GetBundle() ? first->GetBundle()->GetId() : 0;
}

HRESULT QORTyxRelationInterface::ResetLinksResolutionStatus(const QORTyxLinkResolutionOptions* options)
{
    // Garbaged links are included, unlike in ComputeLinksResolutionStatus, so that a link restored
    // later does not come back with an old status.
    for (QORTyxLinkInterface* link : GetLinkIterator(QORTyxLinkFilters::State::All)) {
        if (link->MatchesFilterA(options))
            link->RefreshSolver();
    }
    return S_OK;
}

bool QORTyxRelationInterface::ComputeLinksResolutionStatus(const QORTyxLinkResolutionOptions* options)
{
    // While the relation itself is not resolved, its links are left as they are, and that is not
    // reported as a failure.
    if (GetRelationSessionStatus() != Status::Solver)
        return true;
    for (QORTyxLinkInterface* link : GetLinkIterator()) {
        if (link->GetSource() && link->MatchesFilterC(options))
            link->ComputeResolution(options);
    }
    return true;
}

// Links broken before a failure stay broken.
HRESULT QORTyxRelationInterface::BreakLinks(const QORTyxLinkResolutionOptions* options)
{
    for (QORTyxLinkInterface* link : GetLinkIterator()) {
        // Breaking one link may remove others.
        if (m_links.Locate(link) && link->MatchesFilterB(options))
            QOR_RETURN_IF_FAILED(link->Break());
    }
    return S_OK;
}

void QORTyxRelationInterface::RebindLinks()
{
    // A link whose target is not in session stays unbound, as its status tells.
    for (QORTyxLinkInterface* link : GetLinkIterator())
        static_cast<void>(link->RebindInSession());
}

std::unique_ptr<QORTyxRelationIterator> QORTyxRelationInterface::GetContextRelations(const Filter*) const
{
    return nullptr;
}

void QORTyxRelationInterface::CommitStamps()
{
    // Called before a link leaves or changes its set. A relation without properties has no stamps
    // to commit and is not given any.
    if (m_properties)
        m_properties->CommitLastUnsynchronized();
}

void QORTyxRelationInterface::ComputeState(bool mayDestroy)
{
    // One valid link is enough for `Valid`. With only garbaged links left the result is
    // `Garbaged`, even if `mayDestroy` is set. With no link at all, `mayDestroy` decides between
    // `Destroyed` and `Garbaged`.
    const LifeCycleState state = m_links.Size() > 0 ? Valid : mayDestroy && !HasLinks() ? Destroyed : Garbaged;
    // Stored before the table is told, so that the table finds the new state if it asks. A step
    // from `Garbaged` to `Destroyed` is stored too, but raises no event.
    const LifeCycleState previous = std::exchange(m_state, state);
    if (state == previous || (previous == Garbaged && state == Destroyed))
        return;
    NotifyRelationTable(state == Valid      ? QORIxoRelationEvent::Valid
                        : state == Garbaged ? QORIxoRelationEvent::Garbaged
                                            : QORIxoRelationEvent::Destroyed);
}

void QORTyxRelationInterface::BecomeValid()
{
    // A relation starts as `Valid`, so its first link raises no event; only a return from another
    // state does.
    if (std::exchange(m_state, Valid) != Valid)
        NotifyRelationTable(QORIxoRelationEvent::Valid);
}

void QORTyxRelationInterface::AddLink(QORTyxLinkInterface& link)
{
    const bool isValid = link.GetLifeCycleState() == QORTyxLink::LifeCycleState::Valid;
    // A link that is already garbaged goes straight to the second set and leaves the state of the
    // relation alone.
    InsertLink(isValid ? m_links : m_garbagedLinks, link);
    if (isValid)
        BecomeValid();
    link.SetRelation(*this);
}

void QORTyxRelationInterface::RemoveLink(QORTyxLinkInterface& link)
{
    QOR_ASSERT_TEXT(link.GetRelation() == this, "this == iLinkInterface.GetRelation()");
    // Must come before the sets change. This method does not work out the state again:
    // OnLinkRemoved and MoveLink do so after it, each with its own idea of whether the relation
    // may be destroyed.
    CommitStamps();
    if (!m_links.Remove(&link))
        TakeLink(m_garbagedLinks, link);
    link.ResetRelation();
}

void QORTyxRelationInterface::OnLinkRemoved(QORTyxLinkInterface& link)
{
    RemoveLink(link);
    ComputeState(true);
    // A shareable relation can be synchronised once its links all are, so the departure of the one
    // that was behind may make that possible now.
    if (m_state == Valid)
        static_cast<void>(Synchronize(false));  // a relation that cannot synchronize keeps its status
}

void QORTyxRelationInterface::OnLinkGarbaged(QORTyxLinkInterface& link)
{
    CommitStamps();
    TakeLink(m_links, link);
    InsertLink(m_garbagedLinks, link);
    // The link may still be restored, so the relation must not count as destroyed.
    ComputeState(false);
    if (m_state == Valid
        && QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::Relation_FalseImpactsHandlingAtLinkDeletion))
        static_cast<void>(Synchronize(false));  // a relation that cannot synchronize keeps its status
}

void QORTyxRelationInterface::OnLinkRestored(QORTyxLinkInterface& link)
{
    CommitStamps();
    TakeLink(m_garbagedLinks, link);
    InsertLink(m_links, link);
    // A valid link has just gone in, so the state needs no working out.
    BecomeValid();
}

void QORTyxRelationInterface::Garbage()
{
    QOR_ASSERT_TEXT(!HasLinks(), "!LinkIterator || !LinkIterator->Next()");
    m_state = Garbaged;
}

void QORTyxRelationInterface::OnDestroyed()
{
    const QORComponentId pointing = GetPointingComponent();
    const QORComponentId pointed = GetDynamicPointedComponentResolvedInSession();
    // Nothing is let go if a link has come back in the meantime, if the target is not loaded, or
    // if either end is not of the kind that relations keep in session.
    if (m_state != Destroyed || !IsKeptByRelations(pointing) || !pointed.IsLoaded() || !IsKeptByRelations(pointed))
        return;

    // A bag that lets its roots go has the life cycle remove those that nothing else holds.
    QORPLMLifeGuard guard;
    // The guard is declared before the bag and so outlives it: the pointing component stays held
    // while the elements of the target are let go.
    static_cast<void>(guard.InsertRoot(pointing));  // cannot fail: the pointing component is kept
    // Best effort: a component that the bag cannot take or let go stays in session, which loses nothing.
    QORPLMBag bag;
    for (const QORComponentId& element : pointed.GetElementaryPath())
        static_cast<void>(bag.InsertRoot(element));
    static_cast<void>(bag.RemoveAll());
}

void QORTyxRelationInterface::MoveLink(QORTyxLinkInterface& link, QORTyxRelationInterface& destination, bool isNew)
{
    // Without this test, a relation with a single valid link would go to `Garbaged` and back, and
    // raise two events for nothing.
    if (&destination == this)
        return;
    // A new destination starts with this relation's properties; one that already existed keeps its
    // own. The copy is made before RemoveLink commits the stamps.
    if (isNew)
        destination.Properties().CopyFrom(Properties());
    RemoveLink(link);
    // A relation emptied by a move becomes `Garbaged`, not `Destroyed`, so its target is not let
    // go while the link lives on elsewhere.
    ComputeState(false);
    destination.AddLink(link);
}

void QORTyxRelationInterface::SetContext(const QORTyxContextualLink& pair)
{
    // This only reports; the move goes on all the same.
    if (!m_shareable)
        ReportMustFix(kNonShareableContext, "_Shared", DumpAll({GetPointingComponent(), *this}));

    QORTyxLinkInterface* const link = pair.GetContextLink();
    QOR_ASSERT_TEXT(link, "ContextLink");
    QOR_ASSERT_TEXT(link->GetRelation() == this, "this == ContextRelation");
    QOR_ASSERT_TEXT(pair.GetInputLink(), "InputLink");
    // Read as it is at this call. SetInput moves the input link to another relation, so the result
    // depends on whether that has already run for the pair.
    const QORTyxRelationInterface* const input = pair.GetInputLink()->GetRelation();
    QOR_ASSERT_TEXT(input, "InputRelation");

    const auto [context, isNew] = m_linkTable.RelationTable().GetOrCreateContextRelation(*this, *input);
    MoveLink(*link, *context, isNew);
    // Done for a context relation that already existed as well as for a new one.
    context->BindInputRelation();
}

void QORTyxRelationInterface::SetInput(const QORTyxContextualLink& pair)
{
    if (!m_shareable)
        ReportMustFix(kNonShareableInput, "_Shared", DumpAll({GetPointingComponent(), *this}));

    QORTyxLinkInterface* const link = pair.GetInputLink();
    QOR_ASSERT_TEXT(link, "pInputLink");
    QOR_ASSERT_TEXT(link->GetRelation() == this, "this == pInputRelation");
    QOR_ASSERT_TEXT(pair.GetConsumerLink(), "pConsuLink");

    // The role comes from the link that consumes the input, so the same target used in two roles
    // can get two input relations.
    const QORUnicodeString& role = pair.GetConsumerLink()->GetRelationMetaData().GetRole();
    const auto [input, isNew] = m_linkTable.RelationTable().GetOrCreateInputRelation(*this, role);
    // The input must follow the same attributes of the target as this relation. An input relation
    // that already existed has its domains replaced.
    input->m_domains = m_domains;
    MoveLink(*link, *input, isNew);
}

HRESULT QORTyxRelationInterface::MakeNonShared(const QORTyxRelationRuleManager& rules)
{
    // The relations of the single links are made by the table, so one that was refused cannot be
    // split.
    if (!m_table)
        return E_FAIL;

    // Asked first: once its last link has left, the relation has no status to give.
    QORTyxRelationSynchroStatus synchro = QORTyxRelationSynchroStatus::Undefined;
    static_cast<void>(GetSynchroStatus(synchro));  // an unknown status synchronizes nothing

    // Only valid links get a relation of their own; garbaged ones stay here.
    for (QORTyxLinkInterface* link : GetLinkIterator()) {
        const auto [own, isNew] = m_table->CreateRelationOfLink(GetPointedComponentOnBuild(), *link, rules, {}, false);
        MoveLink(*link, *own, isNew);
        // The new relation takes the present stamps only if the shared one was up to date.
        // Otherwise the split would hide that the target has changed.
        if (synchro == QORTyxRelationSynchroStatus::SynchronizedSession)
            static_cast<void>(own->Synchronize(false));  // a relation that cannot synchronize keeps its status
        own->BindInputRelation();
        m_table->InvalidateDescriptors(*own);
    }
    // Set once, after the last link, and also when there was no valid link to move; S_OK does not
    // mean that a relation was made.
    QORIxoRelationalModeService::SetNonIncrementalSaveMode(GetPointingComponent());
    return S_OK;
}

HRESULT QORTyxRelationInterface::CheckCorruption(bool checkLinks) const
{
    // Reports and gives the failure in one step, so the check ends at the first problem and makes
    // at most one report.
    const auto report = [&](const char* reason, const char* expected) {
        ReportLow(reason, expected, DumpAll({GetPointingComponent(), *this}));
        return E_FAIL;
    };

    // A context that has not found its input fails just like one whose input is garbaged or
    // destroyed.
    if (GetContextualType() == Context && (!GetInputRelation() || GetInputRelation()->m_state != Valid))
        return report("DATA CORRUPTED - Contextual relation without valid input ! (Dump : CID, Relation)",
                      "SUCCEEDED(RC)");
    // None and several are both corrupt. The result can be used without a null test because an
    // input relation overrides the method that returns null here.
    if (GetContextualType() == Input && GetContextRelations()->Size() != 1)
        return report("DATA CORRUPTED - Input relation without valid context ! Dump(CID, Relation)", "SUCCEEDED(RC)");
    // The state would not show this: a relation is `Valid` from its making, before it has a link.
    if (checkLinks && m_links.Size() == 0)
        return report("DATA CORRUPTED - Valid relation not associated to valid links ! (Dump : CID, Relation)", "0");
    return S_OK;
}

HRESULT QORTyxRelationInterface::Dump(QORListValQORUnicodeString& lines) const
{
    Status status = Status::Undefined;
    QORTyxRelationSynchroStatus synchro = QORTyxRelationSynchroStatus::Undefined;
    // If the status cannot be had, both texts stay empty and the dump goes on; the result is S_OK
    // even then.
    const bool known = SUCCEEDED(GetRelationStatus(status, synchro));
    const QORUnicodeString statusText = known ? TextOf(status, kStatusTexts, "Unknown status") : "";
    const QORUnicodeString synchroText = known ? TextOf(synchro, kSynchroTexts, "Unknown synchro status") : "";
    lines.Append("<RELATION Status=\"" + statusText + "\" Category=\"" + GetCategory() + "\" Role=\"" + GetRole()
                 + "\" >");

    QORListValQORUnicodeString properties;
    // Makes the properties if the relation had none, so the section is filled with their defaults.
    Properties().Dump(properties);
    AppendIndented(properties, "   ", lines);

    lines.Append("   <SYNCHRONIZATION SessionStatus=\"" + synchroText + "\" Synchronizable=\""
                 + (IsSynchronizable() ? "Yes" : "No") + "\" >");
    const QORComponentId pointed = GetDynamicPointedComponentResolvedInSession();
    int index = 0;
    for (const QORComponentId& element : pointed.GetElementaryPath()) {
        // Stamps are counted from 1, so a path of two elements asks for stamps 1 and 2. The
        // recorded stamp stands before the colon and the element's present master stamp after it,
        // so a difference shows which element has moved on.
        lines.Append("      <SIMPLE STS:TS=\""
                     + QORIxoBaseDumpServices::ConvertMasterStampForDump(Properties().GetSynchroStamp(++index)) + ":"
                     + DumpMasterStamp(element) + "\" >");
    }
    lines.Append("   </SYNCHRONIZATION>");

    lines.Append("   <POINTED_COMPONENT>");
    QORListValQORUnicodeString component;
    QORTyxLinkInfoDumperServices::DumpComponentId(pointed, component);
    AppendIndented(component, "      ", lines);
    lines.Append("   </POINTED_COMPONENT>");
    lines.Append("</RELATION>");
    return S_OK;
}
