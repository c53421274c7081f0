/*
 * Resolves the root of a link name in a fixed order: a remembered failure, names that can't
 * resolve, the context component, the session, and last the locator, with the document opened
 * beforehand if allowed. The base class holds this order, while the derived binders supply the
 * document and session lookup or the stored hint. In a root binder only failures of the locator
 * path are recorded in m_item. While the bind cache is on, such a failure answers later binds
 * until ResetBrokenItem clears it.
 */
#include "varnholt/naming/solvers/RootBinders.h"

#include "varnholt/base/settings/QORTyxKey.h"
#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/naming/locating/QORBindParameters.h"
#include "varnholt/naming/locating/QORLocatorDescriber.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/services/QORTyxUnsetBySystemServices.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"

using Errors = QORTYXLinkPrivateResolutionError;

HRESULT QORLinkSearchingSolver::ResetBrokenItem()
{
    // Reads and clears in one step, so a second call in a row finds nothing to forget.
    return YesOrNo(std::exchange(m_item, Item::None) != Item::None);
}

HRESULT QORLinkSearchingSolver::CachedFailure() const
{
    // Switching the cache off hides the item without erasing it; only a new Record or
    // ResetBrokenItem changes it.
    const bool cached = m_item != Item::None && QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::Bind_Cache_Activated);
    return cached ? Errors::GetCode(m_item) : S_OK;
}

HRESULT QORLinkSearchingSolver::Record(HRESULT code, bool& broken)
{
    // Overwrites the item in either case: a failure that is not lasting stores None and so erases
    // an earlier lasting one.
    m_item = Errors::GetBrokenItem(code);
    broken = m_item != Item::None;
    return code;
}

// m_locator is a reference to the describer that the name returns, so that describer must outlive
// the binder.
QORLinkRootBinderBase::QORLinkRootBinderBase(const QORLinkName& name)
    : m_uuid(name.GetLocatorType() == QORLocatorType::PlmId ? theQORTyxKey._UndefSeq : _SEQUENCE_octet(name.GetUUID()))
    , m_additionalInfos(name.GetAdd())
    , m_locator(name.GetLD())
{
}

HRESULT QORLinkRootBinderBase::Bind(QORIBindParameters* parameters, QORSymbolicLink*& link, bool& broken)
{
    link = nullptr;
    const HRESULT cached = CachedFailure();
    broken = FAILED(cached);
    if (broken)
        return cached;

    // This exit and the fixed codes below bypass Record, so `broken` stays false and the
    // conditions are tested anew at each bind.
    if (m_uuid == QORTyxUnsetBySystemServices::GetRootKey())
        return HR_LINKSOLVE_UnsetBySystem;
    if (m_pointsGubFromZil)
        return HR_LINKSOLVE_InvalidLink;
    // Must precede the PlmId test: a component is the one way such a name resolves here, and
    // without it the answer is HR_LINKSOLVE_CurrentlyImpossible.
    if (m_contextComponent)
        return BindThroughComponent(parameters, link);
    if (m_locator.GetType() == QORLocatorType::PlmId)
        return HR_LINKSOLVE_CurrentlyImpossible;
    if (m_locator.GetType() == QORLocatorType::VirtualObject)
        return HR_LINKSOLVE_InvalidLink;
    link = LocateInSession();
    if (link)
        return S_OK;

    // ComputeLoadStatus may prohibit loading in the parameters. On a copy, that reaches neither
    // the caller's parameters nor the default ones.
    QORBindParameters copy(parameters ? *parameters : *QORBindParameters::Default());
    return BindThroughLocator(copy, link, broken);
}

HRESULT QORLinkRootBinderBase::BindThroughLocator(QORIBindParameters& parameters, QORSymbolicLink*& link, bool& broken)
{
    QORDocument* document = nullptr;
    // Runs before the search, so that a document opened here can already be found by it.
    const LoadDocStatus status = ComputeLoadStatus(parameters, document);

    const bool withoutLocator = m_locator.GetType() == QORLocatorType::Native
                                && QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::PCS_ZYREXLocator_2);
    const HRESULT result = withoutLocator ? SeekInSession(parameters, link) : SeekWithLocator(parameters, link);
    // The link decides, not the result: SeekInSession can give a link together with a failed
    // InternalLoad. That failure is returned but not recorded, and the document stays.
    if (link)
        return result;
    // A search that succeeds without a link counts as E_FAIL, which GetLocatorResult then refines
    // by the load status.
    return Record(Errors::GetLocatorResult(FAILED(result) ? result : E_FAIL, status, document), broken);
}

HRESULT QORLinkRootBinderBase::SeekWithLocator(QORIBindParameters& parameters, QORSymbolicLink*& link)
{
    _SEQUENCE_octet hint;
    QOR_RETURN_IF_FAILED(GetHint(hint));
    QORBaseUnknown_var object;
    const HRESULT result =
        m_locator.Seek(m_uuid, hint, nullptr, &parameters, QORILinkableObject::ClassName(), &object.Out());
    if (object) {
        QOR_ASSERT_TEXT(SUCCEEDED(result), "SUCCEEDED(rc)");
        link = QORSymbolicLink::create(object.Get());
        QOR_ASSERT_TEXT(link, "Lnk");
    }
    return result;
}

HRESULT QORLinkRootBinderBase::SeekInSession(QORIBindParameters& parameters, QORSymbolicLink*& link)
{
    // Repeats the lookup of Bind, because ComputeLoadStatus may have opened the document in
    // between.
    link = LocateInSession();
    // When ComputeLoadStatus has prohibited loading for a Native name, a missing object gives
    // HR_LINKSOLVE_ObjectNotLoaded. GetLocatorResult keeps that for DocNotLoaded and turns it into
    // HR_LINKSOLVE_NoSuchUuid for DocLoaded.
    if (!link)
        return parameters.IsLoadProhibited() ? HR_LINKSOLVE_ObjectNotLoaded : HR_LINKSOLVE_NoSuchUuid;
    const QORHandle<QORIInternalLoad> load = link->GetPointedObject();
    return load ? load->InternalLoad() : E_NOINTERFACE;
}

QORLinkRootBinder::QORLinkRootBinder(const QORLinkName& name, QORDocumentEntity* entity)
    : QORLinkRootBinderBase(name)
    , m_entity(entity)
{
    // The other methods use m_entity without a test, so the caller must supply one.
    QOR_ASSERT_TEXT(entity, "_DocEntity()");
}

HRESULT QORLinkRootBinder::DynamicBindingUpdate(const QORLinkName& name)
{
    // Only the entity takes over the new name; the UUID of this binder stays.
    m_entity->ResetName(name);
    return S_OK;
}

QORLinkRootBinder::LoadDocStatus QORLinkRootBinder::ComputeLoadStatus(QORIBindParameters& parameters,
                                                                      QORDocument*& document)
{
    const QORLocatorType type = GetLocatorType();
    // Nothing is opened while some document is being removed.
    if (parameters.IsLoadProhibited() || type == QORLocatorType::PlmId || QORDocument::GetNumDocUnderRemove() != 0)
        return LoadDocStatus::DocNotLoaded;

    // These two locators leave the opening to the entity, which knows where a moved file is.
    const bool opensHere = type == QORLocatorType::Native || type == QORLocatorType::Generic;
    // Set even when the entity may not open the document below, so the search that follows can't
    // load it either.
    if (opensHere)
        parameters.Set(QORParameterKind::LoadProhibited, 1);

    // A catalog is opened without load authorization, but only for the Native and Generic
    // locators.
    const bool mayOpen = QORLinkPrivateServices::IsLoadAuthorized()
                         || (opensHere && m_entity->GetCatalogStatus() == QORDocumentEntity::TypeKind::Catalog);
    return mayOpen ? m_entity->LoadDocument(document) : LoadDocStatus::DocNotLoaded;
}

QORLinkHintRootBinder::QORLinkHintRootBinder(const QORLinkName& name)
    : QORLinkRootBinderBase(name)
{
    static_cast<void>(name.GetHint(m_hint));  // a name without a hint gives an empty one
}

HRESULT QORLinkHintRootBinder::GetHint(_SEQUENCE_octet& hint) const
{
    hint = m_hint;
    return S_OK;
}

HRESULT QORLinkHintRootBinder::DynamicBindingUpdate(const QORLinkName& name)
{
    // Only the UUID is taken over; the hint remains that of the first name.
    m_uuid = _SEQUENCE_octet(name.GetUUID());
    return S_OK;
}
