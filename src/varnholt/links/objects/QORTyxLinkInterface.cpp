/*
 * Gives every kind of link its common base: an id, a life state, a synchronisation stamp and a
 * path to the source through the pointing behaviour. Breaking, synchronising and rerouting are not
 * done here but handed to the source, with the link passed along. A reroute starts from a memento,
 * becomes a universal link to the new component, and reaches the source with the link's attributes
 * and legacy value. Stamps are either shared for the whole process or owned by one link, and an
 * ownership flag decides which are deleted. The remaining bodies are defaults for links without a
 * relation or symbol, and some of them fail outright when called.
 */
#include "varnholt/links/objects/QORTyxLinkInterface.h"

#include "varnholt/base/reporting/QORTyxLinkError.h"
#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/links/objects/QORTyxContextualLink.h"
#include "varnholt/links/objects/QORTyxLinkSource.h"
#include "varnholt/links/universal/QORTyxUniversalLinkImpl.h"
#include "varnholt/naming/link_table/QORSymbolProperty.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/naming/meta_data/QORTyxRelationMetaData.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/services/QORITyxLinkSynchroStamp.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/relations/model/QORTyxRelationInterface.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

namespace {

// Turns a source that is not loaded into a usage panic that carries the caller's reason, so that
// the report tells which operation was attempted.
QORTyxLinkSource& LoadedSource(const QORTyxLinkInterface& link, const char* reason)
{
    if (!link.GetSource())
        QORTyxLinkError::QORTyxBrokenContratPanic(QORTyxLinkError::Usage, reason, "pSource", link);
    return *link.GetSource();
}

using SharedStampList = std::array<const QORTyxSynchroStamp*, 3>;

// Never destroyed: links that outlive main still hold them.
[[gnu::noinline]] SharedStampList MakeSharedStamps()
{
    QORTyxSynchroStamp unsynchronized;
    // Only the value is used below. Whether a stamp has a version is decided at each request in
    // Unsynchronized, so both variants are built here.
    QORTyxLinkToolbox::GetUnsynchronizedSynchroStamp(unsynchronized.version, unsynchronized.value);
    // Held until all three are made: memory that runs out on the way leaves none behind, and the next link tries again.
    auto compatible = std::make_unique<QORTyxSynchroStamp>(QORTyxSynchroStamp{
        QORQuvAny::FromOctet(QORITyxLinkSynchroStamp::SynchroStampVersion_Compatibility), unsynchronized.value});
    auto unversioned = std::make_unique<QORTyxSynchroStamp>(QORTyxSynchroStamp{{}, unsynchronized.value});
    auto restored =
        std::make_unique<QORTyxSynchroStamp>(QORTyxSynchroStamp{0, "dummy A85AF279EF28AF4D8657E563EFDB2440"});
    // The order is a contract: Unsynchronized picks index 0 or 1, and OfRestoredLink index 2.
    // Releasing cannot throw, so all three pass into the list together.
    return SharedStampList{compatible.release(), unversioned.release(), restored.release()};
}

/// The stamps that links share: those of new links, with the compatibility version and without a version, and that of
/// restored links. Each new link asks twice, so that the making stays out of line.
inline const SharedStampList& SharedStamps()
{
    // Initialised once, even when several threads ask first. There is thus one address for each
    // shared stamp, on which the address search in FindShared relies.
    static const SharedStampList stamps = MakeSharedStamps();
    return stamps;
}

}  // namespace

// The switch is read at each call and not remembered. A link that took the versioned stamp keeps
// it after the switch goes on; only later requests get the one without a version.
const QORTyxSynchroStamp& QORTyxSynchroStamp::Unsynchronized()
{
    // As the link toolbox gives it: the switch, which may change while links live, says whether it has a version.
    return *SharedStamps()[QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::Ticket_RealUnsynchroAtCreate) ? 1 : 0];
}

const QORTyxSynchroStamp& QORTyxSynchroStamp::OfRestoredLink()
{
    return *SharedStamps()[2];
}

namespace {

/// The shared stamp equal to this one, else null. In line in the holding of a stamp: nearly every new link holds one of
/// the shared stamps, which is found by its address.
inline const QORTyxSynchroStamp* FindShared(const QORTyxSynchroStamp& stamp)
{
    const auto& shared = SharedStamps();
    if (std::ranges::find(shared, &stamp) != shared.end())
        return &stamp;
    // Catches a stamp that is equal but lives elsewhere, such as the by-value argument of
    // SetSynchroStamp, which can never match by address. Version and value must both be equal.
    const auto found = std::ranges::find_if(shared, [&](const QORTyxSynchroStamp* held) { return *held == stamp; });
    return found != shared.end() ? *found : nullptr;
}

}  // namespace

// The copy is made before Hold lets go of the former stamp. If memory runs out, the link keeps
// what it had, and a reference to the link's own stamp is still valid while it is copied.
void QORTyxLinkInterface::HeldStamp::Set(const QORTyxSynchroStamp& stamp)
{
    const QORTyxSynchroStamp* const shared = FindShared(stamp);
    Hold(shared ? shared : new QORTyxSynchroStamp(stamp), !shared);
}

void QORTyxLinkInterface::HeldStamp::Set(QORTyxSynchroStamp&& stamp)
{
    // The search must come before the move, since it compares the contents. When a shared stamp is
    // found, the argument is not moved from at all.
    const QORTyxSynchroStamp* const shared = FindShared(stamp);
    Hold(shared ? shared : new QORTyxSynchroStamp(std::move(stamp)), !shared);
}

void QORTyxLinkInterface::HeldStamp::Hold(const QORTyxSynchroStamp* stamp, bool owned)
{
    // Must precede the assignments, because it deletes by the old pointer and the old flag.
    Release();
    m_stamp = stamp;
    m_owned = owned;
}

void QORTyxLinkInterface::HeldStamp::Release()
{
    // Clearing the flag as it is read makes a second release harmless. Shared stamps are held with
    // the flag false and so are never deleted here.
    if (std::exchange(m_owned, false))
        delete m_stamp;
    m_stamp = nullptr;
}

QORTyxLinkInterface::QORTyxLinkInterface(unsigned id, QORTyxLinkFactory& factory, const QORTyxSynchroStamp& stamp,
                                         QORTyxVOLegacy voLegacy)
    : m_factory(factory)
    , m_stamp(stamp)
    , m_id(id)
    , m_voLegacy(voLegacy)
{
    QOR_ASSERT_TEXT(id != 0, "_ID != 0");
}

QORTyxLinkInterface::QORTyxLinkInterface(unsigned id, QORTyxLinkFactory& factory, QORTyxSynchroStamp&& stamp,
                                         QORTyxVOLegacy voLegacy)
    : m_factory(factory)
    , m_stamp(std::move(stamp))
    , m_id(id)
    , m_voLegacy(voLegacy)
{
    QOR_ASSERT_TEXT(id != 0, "_ID != 0");
}

QORTyxLinkInterface::~QORTyxLinkInterface() = default;

// Null has two causes which callers cannot tell apart: there is no pointing behaviour, or it has
// no source at present.
QORTyxLinkSource* QORTyxLinkInterface::GetSource() const
{
    QORTyxLinkPointingBehavior* const behavior = GetPointingBehavior();
    return behavior ? behavior->GetSource() : nullptr;
}

QORTyxLinkSource& QORTyxLinkInterface::RequireSource() const
{
    QORTyxLinkSource* const pSource = GetSource();
    QOR_ASSERT(pSource);
    return *pSource;
}

// The null test comes before the source is required, so a link without a symbol may call this with
// no source loaded. ApplyUniversalLink relies on it to count the former and new symbols without
// testing either.
void QORTyxLinkInterface::UpdateSymbolReference(QORLinkRefMode counts, short increment, QORSymbolProperty* symbol) const
{
    if (!symbol)
        return;
    const HRESULT result = symbol->SetRefForLink(counts, RequireSource().GetSymbolRefFlag(), increment);
    // Only a failed increment is a broken contract. With an increment of 1 a failing result
    // asserts; with -1 it is tolerated.
    QOR_ASSERT_TEXT(increment < 0 || SUCCEEDED(result), "(Inc < 0) || SUCCEEDED(hr)");
}

bool QORTyxLinkInterface::IsVisible() const
{
    return GetSource() && m_state != LifeCycleState::Garbaged;
}

// Unlike the operations that go through LoadedSource, a missing source is only a low-level report
// here, and the caller gets null.
QORBaseUnknown_var QORTyxLinkInterface::GetPointingObject() const
{
    if (const QORTyxLinkSource* source = GetSource())
        return source->GetPointingObject();
    QORTyxLinkError::QORTyxBrokenContratLow(
        QORTyxLinkError::Usage, "Trying to access to a not loaded pointing object of a link", "pSource", *this);
    return nullptr;
}

HRESULT QORTyxLinkInterface::Break()
{
    return LoadedSource(*this, "Trying to isolate a link that has a not loaded source").Break(*this);
}

bool QORTyxLinkInterface::IsOwnerLocalCopy() const
{
    return LoadedSource(*this, "Trying to access to a not loaded owner of a link").IsOwnerLocalCopy();
}

HRESULT QORTyxLinkInterface::SynchronizeImport()
{
    return LoadedSource(*this, "Trying to synchronize a link that has a not loaded source").Synchronize(*this);
}

const QORTyxLinkMetaData& QORTyxLinkInterface::GetPrivateLinkMetaData() const
{
    return LoadedSource(*this, "Trying to access to the metadata of a link that has a not loaded source")
        .GetPrivateLinkMetaData();
}

HRESULT QORTyxLinkInterface::LoadTarget()
{
    return LoadTargetWithParameters(nullptr);
}

// The bound object is dropped on return. The caller gets only the result of the binding and its
// side effects.
HRESULT QORTyxLinkInterface::LoadTargetWithParameters(QORIBindParameters* parameters)
{
    QORRef<QORILinkableObject> target;
    return Bind(target.Out(), parameters);
}

HRESULT QORTyxLinkInterface::GetLoadedLinkableTarget(QORILinkableObject*& target)
{
    // Cleared first, so that the caller sees null on every failing path. E_NOINTERFACE means that
    // a target is loaded but is not linkable.
    target = nullptr;
    QORBaseUnknown_var pObj;
    QOR_RETURN_IF_FAILED(GetLoadedTarget(pObj.Out()));
    QOR_ASSERT(pObj);
    target = QORILinkableObject_var(pObj).Detach();
    return target ? S_OK : E_NOINTERFACE;
}

// The later tests override the earlier ones: a target of another type that also has no repository
// identifier is reported as NoRepositoryIdentifier, not as TypeMismatch. A memento is made
// whatever the status.
QORTyxLink::GenericLinkStatus QORTyxLinkInterface::SimulateSetTarget(const QORComponentId& target,
                                                                     QORRef<QORGenericLinkMemento>& memento,
                                                                     bool checkTarget)
{
    QOR_ASSERT_TEXT(!memento, "!opMemento");  // an empty output: the caller's contract
    // Only a positive result counts as a difference; zero and negative results leave the status
    // Usable.
    const bool typesDiffer = QORLinkPrivateServices::CheckTypeIntegrity(GetPointedComponentId(), target) > 0;
    GenericLinkStatus status = typesDiffer ? GenericLinkStatus::TypeMismatch : GenericLinkStatus::Usable;

    const QORPLMID id = target.GetPLMID();
    QORRef<QORILinkableObject> snapshot;
    // Without checkTarget the target is not looked for, so Usable then says nothing about its
    // existence. With it, the component is loaded to find out.
    if (!id)
        status = GenericLinkStatus::NoRepositoryIdentifier;
    else if (checkTarget && (FAILED(GetVirtualObjectTarget(id, snapshot, true)) || !snapshot))
        status = GenericLinkStatus::TargetNotFound;

    // SetNewState takes TargetNotFound as an order to unset the link, so that memento carries no
    // component. One with TypeMismatch or NoRepositoryIdentifier keeps the target, and SetNewState
    // still reroutes to it.
    memento = QORMakeRef<QORGenericLinkMemento>(status == GenericLinkStatus::TargetNotFound ? QORComponentId() : target,
                                                QORComponentId(), status);
    return status;
}

QORTyxLink::GenericLinkStatus QORTyxLinkInterface::SimulateSetContextAndInput(const QORComponentId&,
                                                                              const QORComponentId&,
                                                                              QORRef<QORGenericLinkMemento>&)
{
    QOR_FAIL("0");
}

// The TargetNotFound status is what makes this an unsetting memento; SetNewState tests for it
// before anything else in the memento.
void QORTyxLinkInterface::NewState(QORRef<QORGenericLinkMemento>& memento)
{
    QOR_ASSERT_TEXT(!memento, "!opState");  // an empty output: the caller's contract
    memento = QORMakeRef<QORGenericLinkMemento>(QORComponentId(), QORComponentId(), GenericLinkStatus::TargetNotFound);
}

HRESULT QORTyxLinkInterface::SetNewState(const QORGenericLinkMemento* ipMemento)
{
    QOR_ASSERT(ipMemento);  // the caller's contract
    QORTyxLinkSource& source = LoadedSource(*this, "Trying to reroute a link that has a not loaded source");
    // Tested before the type, so an unsetting memento need not be of type Single.
    if (ipMemento->GetStatus() == GenericLinkStatus::TargetNotFound)
        return source.PerformUnset(*this);

    // The caller's contract.
    QOR_ASSERT_TEXT(ipMemento->GetType() == QORGenericLinkMemento::Type::Single,
                    "ipMemento->GetType() == QORGenericLinkMemento::Single");
    return RerouteToComponent(ipMemento->GetTarget());
}

HRESULT QORTyxLinkInterface::RerouteToComponent(const QORComponentId& component)
{
    QORTyxSynchroAttributes attributes;
    static_cast<void>(GetAttributesUsedForSynchro(attributes));  // a link without a relation has none
    const QORTyxUniversalLinkImpl::Ref target =
        QORTyxUniversalLinkImpl::CreateUniversalLinkFromComponent(component, attributes);
    // ApplyUniversalLink copies the legacy value of the target back into the link, so without this
    // line a reroute would replace the link's own value.
    target->SetVOLegacy(m_voLegacy);
    return RequireSource().PerformReroute(*this, *target);
}

// True for a real link with a loaded source that has no component link table, or that has one but
// still hangs on a symbol without a relation. A link with both table and relation gives false.
// SetNewTarget asks again after the move, as the answer may have changed.
bool QORTyxLinkInterface::NeedsOldRetrieveAll() const
{
    return GetLinkType() == Kind::ValidImpl && GetSource() && (!GetLinkTable() || (!GetRelation() && GetSymbol()));
}

bool QORTyxLinkInterface::IsContextualConsumer() const
{
    return GetContextualLink() && GetContextualLink()->GetConsumerLink() == this;
}

HRESULT QORTyxLinkInterface::CheckUndoRedoDirty() const
{
    return QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::Ticket_UndoRedoDirty) ? E_NOTIMPL : S_OK;
}

int QORTyxLinkInterface::GetIntegerSynchroStamp() const
{
    const QORTyxSynchroStamp& stamp = m_stamp.Get();
    // 0 also stands for "no usable integer": the switch is on, the value's size is not 1, or it
    // holds no integer. It cannot be told from a stamp whose value is 0.
    if (QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::Ticket_UndoRedoDirty) || stamp.value.Size() != 1)
        return 0;
    return static_cast<int>(stamp.value.GetInteger().value_or(0));
}

HRESULT QORTyxLinkInterface::GetPointedComponent(QORComponentId& component) const
{
    // Without a relation the output is left as it was, and S_FALSE is the only sign of it.
    return GetRelation() ? GetRelation()->GetDynamicPointedComponentResolvedInSession(component) : S_FALSE;
}

QORComponentId QORTyxLinkInterface::GetPointedComponentId() const
{
    return GetRelation() ? GetRelation()->GetDynamicPointedComponentResolvedInSession() : QORComponentId();
}

// The list is emptied first, so a refusal for lack of a relation leaves no old entries. No element
// is filtered out: a path of three elements gives three entries, in path order.
HRESULT QORTyxLinkInterface::GetPointedComponents(QORListVal<QORRef<QORIPLMComponent>>& components) const
{
    components.RemoveAll();
    if (!GetRelation())
        return E_ACCESSDENIED;
    for (const QORComponentId& element : GetPointedComponentId().GetElementaryPath())
        components.Append(QORIPLMComponent_var(element.GetObjectInSession()).Get());
    return S_OK;
}

unsigned QORTyxLinkInterface::GetRelationId() const
{
    return GetRelation() ? GetRelation()->GetRelationId() : 0;
}

unsigned QORTyxLinkInterface::GetPointingLinkType() const
{
    // A link without a pointing behaviour still answers, as an attribute link.
    return GetPointingBehavior() ? GetPointingBehavior()->GetType() : QORTyxLinkPointingBehavior::kAttributeLink;
}

const QORTyxRelationMetaData& QORTyxLinkInterface::GetRelationMetaData() const
{
    return QORTyxRelationMetaData::GetDefaultRelationMetaData();
}

HRESULT QORTyxLinkInterface::GetComplementaryULRData(_SEQUENCE_octet& data) const
{
    data.clear();
    return S_FALSE;
}

HRESULT QORTyxLinkInterface::IsSolvedInRelation(unsigned char& solved) const
{
    solved = 0;
    return E_FAIL;
}

// Only a real link has a symbol to leave, or a place in a component.

void QORTyxLinkInterface::SetSymbol(QORTyxLinkFactory&, QORSymbolProperty*)
{
    QOR_FAIL("0");
}

void QORTyxLinkInterface::SetComponentLinkTable(QORTyxComponentLinkTable&)
{
    QOR_FAIL("0");
}

void QORTyxLinkInterface::ResetComponentLinkTable()
{
    QOR_FAIL("0");
}

void QORTyxLinkInterface::OnComponentLinkTableDeleted()
{
    QOR_FAIL("0");
}

void QORTyxLinkInterface::SetRelation(QORTyxRelationInterface&)
{
    QOR_FAIL("0");
}

void QORTyxLinkInterface::ResetRelation()
{
    QOR_FAIL("0");
}

// The text names the BindV2 switch, but the switch is not read here: the call fails whatever its
// setting. The same holds for the two methods below.
HRESULT QORTyxLinkInterface::SetNewTargetBySolver(QORLinkSolver&)
{
    QOR_FAIL("!QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::BindV2)");
}

QORTyxLinkInterface* QORTyxLinkInterface::CloneBySolver(unsigned, QORTyxLinkSource&, bool) const
{
    QOR_FAIL("!QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::BindV2)");
}

void QORTyxLinkInterface::RebindBySymbol()
{
    QOR_FAIL("!QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::BindV2)");
}
