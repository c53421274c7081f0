/*
 * Names a link by component and id, and carries out operations on it through that name. `FindLink`
 * turns the identifier back into a live link through the component's link table, and the
 * operations of the facades start from it, directly or through one another, so no link pointer is
 * kept between calls. Reading operations then ask the link or its pointed component, while
 * breaking goes through the link's source. A missing link becomes a result code, or an empty value
 * in the overloads that return their answer directly.
 */
#include "varnholt/links/services/PLMLinkFacade.h"

#include "varnholt/links/objects/QORTyxBundle.h"
#include "varnholt/links/objects/QORTyxLinkFactory.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/links/objects/QORTyxLinkSource.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/identifiers/QORIAdpPLMIdentificator.h"
#include "varnholt/relations/tables/QORTyxComponentLinkTable.h"
#include "varnholt/virtual_objects/descriptors/QORTyxObjectInContext.h"

namespace {

// A link without a source cannot be broken and gives E_UNEXPECTED.
[[nodiscard]] HRESULT BreakThroughSource(const QORTyxLinkInterface& link)
{
    QORTyxLinkSource* const source = link.GetSource();
    return QOR_CHECK(source) ? source->Break(link) : E_UNEXPECTED;
}

}  // namespace

PLMLinkIdentifier::PLMLinkIdentifier(const QORTyxLink* link)
{
    if (!link)
        return;
    // The id is kept even when there is no table; the component then stays empty, and a facade
    // made from this identifier is null.
    m_linkId = link->GetId();
    if (const QORTyxComponentLinkTable* table = link->GetLinkInterface().GetLinkTable())
        m_pointing = table->ComponentId();
}

QORRef<PLMLinkIdentifier> PLMLinkIdentifier::Create(const QORTyxLinkSource& source)
{
    return source.GetLinkIdentifier();
}

// Null for an empty facade, a component without a table, an id that the table does not know, and a
// link whose state is not `Valid`. Callers cannot tell these cases apart.
QORTyxLinkInterface* PLMPublicLinkFacade::FindLink() const
{
    if (!m_identifier)
        return nullptr;
    const QORTyxComponentLinkTable* const table =
        QORTyxComponentLinkTable::GetLinkTable(m_identifier->GetPointingComponent(), false);
    QORTyxLinkInterface* const link = table ? table->GetLinkById(m_identifier->GetLinkId()) : nullptr;
    const bool isValid = link
                         && QOR_CHECK_TEXT(link->GetLifeCycleState() == QORTyxLink::LifeCycleState::Valid,
                                           "link->GetLifeCycleState() == QORTyxLink::Valid");
    return isValid ? link : nullptr;
}

HRESULT PLMPublicLinkFacade::GetTargetId(QORPLMID& id) const
{
    const QORTyxLinkInterface* const link = FindLink();
    if (!link)
        return HR_LINKFACADE_NoSuchLink;
    if (!link->GetRelation())
        return HR_LINKFACADE_NoRelation;
    QORPLMID target = link->GetPointedComponentId().GetPLMID();
    if (!target)
        return E_UNEXPECTED;
    // Written only here, so on every failure above the caller's `id` keeps its value.
    id = std::move(target);
    return S_OK;
}

HRESULT PLMPublicLinkFacade::GetPointedComponentIdentifiers(QORListPtr<QORIAdpPLMIdentificator>& identifiers) const
{
    // Emptied before the target is sought, so a failure leaves no identifiers of an earlier call.
    identifiers.RemoveAll();
    QORPLMID target;
    QOR_RETURN_IF_FAILED(GetTargetId(target));
    for (const QORPLMID_Simple& element : target.GetElementaryPath()) {
        QORIAdpPLMIdentificator* pId = nullptr;
        const HRESULT made = QORPLMID::GetAdpIdentificatorFromPLMID(element, pId);
        QOR_ASSERT(SUCCEEDED(made) && pId);
        identifiers.Append(pId);
    }
    return S_OK;
}

HRESULT PLMPublicLinkFacade::GetPointedObjectInContext(QORTyxObjectInContext_var& object) const
{
    object = nullptr;
    PLMITyxVirtualObjectDescriptor_var descriptor;
    // `GetVOD` belongs to the derived facade, so a temporary one is made that shares this
    // identifier.
    QOR_RETURN_IF_FAILED(PLMLinkFacade(*this).GetVOD(true, nullptr, nullptr, descriptor));
    if (descriptor)
        static_cast<void>(descriptor->GetObjectInContext(object.Out()));  // a failure leaves no object, answered below
    return object ? S_OK : E_UNEXPECTED;
}

HRESULT PLMPublicLinkFacade::IsSynchronized() const
{
    const QORTyxLinkInterface* const link = FindLink();
    if (!link)
        return HR_LINKFACADE_NoSuchLink;
    QORTyxLink::SynchroState state = QORTyxLink::SynchroState::Undetermined;
    // A state that cannot be known stays undetermined, answered as not synchronised.
    static_cast<void>(link->IsSynchronized(state));
    return state == QORTyxLink::SynchroState::NotToBeSynchronized
               ? HR_LINKFACADE_NotToBeSynchronized
               : YesOrNo(state == QORTyxLink::SynchroState::Synchronized);
}

HRESULT PLMPublicLinkFacade::Synchronize() const
{
    // Only S_FALSE goes on, which includes an undetermined state. S_OK becomes S_FALSE, as nothing
    // is left to do, and failures such as `HR_LINKFACADE_NotToBeSynchronized` pass through
    // unchanged.
    if (const HRESULT state = IsSynchronized(); state != S_FALSE)
        return state == S_OK ? S_FALSE : state;
    // Not tested for null: `IsSynchronized` answers S_FALSE only after it has found the link.
    QORTyxLinkInterface* const link = FindLink();
    QORTyxContextualLink* const contextual = link->GetContextualLink();
    return SUCCEEDED(contextual ? contextual->SynchronizeImport() : link->SynchronizeImport()) ? S_OK : E_UNEXPECTED;
}

PLMLinkFacade::PLMLinkFacade(const PLMLinkIdentifier& identifier)
{
    // The identifier is copied, since the constructor below passes a temporary. Without a
    // component `m_identifier` stays null, and `FindLink` finds nothing.
    if (identifier.GetPointingComponent())
        m_identifier = QORMakeRef<PLMLinkIdentifier>(identifier);
}

PLMLinkFacade::PLMLinkFacade(const QORTyxLink* link)
    : PLMLinkFacade(PLMLinkIdentifier(link))
{
}

HRESULT PLMLinkFacade::Break() const
{
    const QORTyxLinkInterface* const link = FindLink();
    if (!link)
        return HR_LINKFACADE_NoSuchLink;
    const QORTyxLinkInterface* const pConsumerLink =
        link->GetContextualLink() ? link->GetContextualLink()->GetConsumerLink() : link;
    return QOR_CHECK(pConsumerLink) ? BreakThroughSource(*pConsumerLink) : E_UNEXPECTED;
}

HRESULT PLMLinkFacade::BreakBundle() const
{
    const QORTyxLinkInterface* const link = FindLink();
    if (!link || !link->GetBundle())
        return link ? E_INVALIDARG : HR_LINKFACADE_NoSuchLink;

    // Breaking one link may destroy others, so each is looked up again by its id.
    const QORTyxLinkFactory& factory = link->GetFactory();
    // Ids are gathered before the first break, because breaking may change the bundle being
    // walked. From then on neither `link` nor its bundle is used, only the factory.
    std::vector<unsigned> ids;
    for (const QORTyxLinkInterface* member : link->GetBundle()->GetIterator())
        ids.push_back(member->GetId());

    HRESULT result = S_OK;
    for (const unsigned id : ids) {
        // A member that went with an earlier one is passed over and does not count as a failure.
        if (const QORTyxLinkInterface* member = factory.Get(id)) {
            const HRESULT broken = BreakThroughSource(*member);
            // A failure stays, but does not stop the loop: S_OK, E_FAIL, S_OK gives E_FAIL, with
            // all three members tried.
            result = FAILED(result) ? result : broken;
        }
    }
    return result;
}

QORBaseUnknown_var PLMLinkFacade::GetSingleTargetComponent() const
{
    const QORTyxLinkInterface* const link = FindLink();
    if (!link)
        return nullptr;
    // The relation decides: with one, the target is the pointed component; without one, where
    // `GetTargetId` would fail, it is the component of the link's own source.
    if (link->GetRelation())
        return link->GetPointedComponentId().GetObjectInSession();

    const QORTyxLinkSource* const source = link->GetSource();
    QOR_ASSERT(source);
    QORRef<QORIComponent> target;
    static_cast<void>(source->GetComponent(target.Out()));  // checked below
    return QOR_CHECK(target) ? target : nullptr;
}

QORPLMID PLMLinkFacade::GetTargetId() const
{
    QORPLMID id;
    static_cast<void>(GetTargetId(id));  // no target reads as none
    return id;
}

HRESULT PLMLinkFacade::GetVOD(bool checkContext, QORITyxProxySpecifications* specifications, QORITyxFunction* function,
                              PLMITyxVirtualObjectDescriptor_var& descriptor) const
{
    // Cleared first, so that a missing link does not leave the caller with an old descriptor.
    descriptor = nullptr;
    QORTyxLinkInterface* const link = FindLink();
    return link ? link->GetVODescriptor(descriptor, checkContext, specifications, function) : HR_LINKFACADE_NoSuchLink;
}

PLMITyxVirtualObjectDescriptor_var PLMLinkFacade::GetVOD(bool checkContext, QORITyxProxySpecifications* specifications,
                                                         QORITyxFunction* function) const
{
    PLMITyxVirtualObjectDescriptor_var descriptor;
    static_cast<void>(GetVOD(checkContext, specifications, function, descriptor));  // no descriptor reads as none
    return descriptor;
}
