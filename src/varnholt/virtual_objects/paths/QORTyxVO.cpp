#include "varnholt/virtual_objects/paths/QORTyxVO.h"

#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/base/support/QORSysSet.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/lifecycle/transactions/QORLifeCycleTransaction.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/naming/services/QORITyxComponentObject.h"
#include "varnholt/naming/solvers/QORLinkResolutionSpace.h"
#include "varnholt/naming/symbolic_links/QORLinkHandler.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/object/LifeCycleObject.h"
#include "varnholt/platform/object/QORIAlias.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/virtual_objects/descriptors/QORTyxObjectInContext.h"
#include "varnholt/virtual_objects/paths/QORPrivateServicesForVO.h"

QOR_DEFINE_EXTENSION(QORTyxVO, "QORUlkVO", QORExtensionKind::Data);
QOR_ALSO_EXTENDS(QORTyxVO, "QORClovLinkableObject");
QOR_ALSO_EXTENDS(QORTyxVO, "QORWuddLPOPathObjectImpl");
QOR_ALSO_EXTENDS(QORTyxVO, "QOR3DVO");
QOR_ANSWERS(QORTyxVO, QORITyxVOLifeCycle, QORIAlias, QORITyxVirtualObject, LifeCycleObject);

namespace {

using Toolbox = QORTyxLinkToolbox;

QORListPtrQORBaseUnknown PathOf(QORBaseUnknown* object)
{
    QORListPtrQORBaseUnknown path;
    QORPrivateServicesForVO::GetListForVO(object, path);
    QOR_ASSERT_TEXT(!path.IsEmpty(), "Size");
    return path;
}

[[nodiscard]] HRESULT GiveComponent(const QORComponentId& id, QORIPLMComponent*& component)
{
    component = QORIPLMComponent_var(id.GetObjectInSession()).Detach();
    return component ? S_OK : E_NOINTERFACE;
}

/// The resolution space whose table holds the symbolic link of an object.
QORLinkResolutionSpace* SpaceOf(const QORBaseUnknown& object)
{
    QORLinkResolutionSpaceIterator spaces;
    while (QORLinkResolutionSpace* space = spaces++) {
        if (space->GetSymbolicLinkTable().Locate(object.GetImpl()))
            return space;
    }
    return nullptr;
}

template <class Documents>
void VisitDocuments(const Documents& documents, QORIBUVisiter* visitor)
{
    for (const QORRef<QORDocument>& document : documents.ToVector()) {
        if (!visitor->Visit(document.Get()))
            return;
    }
}

}  // namespace

QORTyxVO::QORTyxVO() = default;

// Whatever knows of the object holds a reference on it, so by now there is nobody left to tell.
QORTyxVO::~QORTyxVO() = default;

bool QORTyxVO::IsAlive() const
{
    return !GetImpl()->IsNull();
}

void QORTyxVO::AddPointedDoc(QORDocument& document)
{
    if (m_pointedDocuments.Insert(&document))
        document.GetDocumentProperty(true)->AddPointingVO(*this);
}

HRESULT QORTyxVO::Init()
{
    QOR_ASSERT_TEXT(!m_initialized, "!_Init");
    QOR_ASSERT_TEXT(!m_removed, "!_Removed");
    QORListValQORBaseUnknown_var path;
    // Never fails; the path is checked below.
    static_cast<void>(QORPrivateServicesForVO::GetListForVOWithStaticTarget(GetImpl(), path));
    QOR_ASSERT_TEXT(!path.IsEmpty(), "Size>0");

    QORLinkResolutionSpace* pathSpace = nullptr;
    for (const QORILinkableObject_var element : path) {
        QOR_ASSERT_TEXT(element, "LO!=NULL_var");
        if (QORDocument* document = element->GetDocument())
            AddPointedDoc(*document);
        QORSymbolicLink* const symbolicLink = QORSymbolicLink::create(*element);
        QOR_ASSERT_TEXT(symbolicLink, "CSL");
        QORLinkResolutionSpace* const space = SpaceOf(*element);
        QOR_ASSERT_TEXT(!pathSpace || space == pathSpace, "LinkSpace == LocalLinkSpace");
        pathSpace = space;
        QORLinkHandler* const handler = symbolicLink->GetHandler();
        QOR_ASSERT_TEXT(handler, "Hd");
        if (m_handlers.Insert(handler))  // a path may pass twice through one object
            symbolicLink->AddPointingVO(*this);
    }
    QORSymbolicLink::create(GetImpl(), pathSpace);
    m_initialized = true;
    return S_OK;
}

void QORTyxVO::InternalRemove()
{
    if (std::exchange(m_removed, true))
        return;
    const QORBaseUnknown_var self(this);

    while (!m_pointedDocuments.IsEmpty()) {
        const QORRef<QORDocument> document = m_pointedDocuments.TakeFirst();
        if (QORDocumentProperty* links = document->GetDocumentProperty(false))
            links->RemovePointingVO(*this);
        document->remove(0);
    }
    while (!m_pointingDocuments.IsEmpty()) {
        if (QORDocumentProperty* links = m_pointingDocuments.TakeFirst()->GetDocumentProperty(false))
            links->RemovePointedVO(*this);
    }
    for (const QORRef<QORLinkHandler>& handler : std::exchange(m_handlers, {})) {
        if (QORSymbolicLink* symbolicLink = handler->GetSymbolicLink())
            symbolicLink->RemovePointingVO(*this);
    }
    if (QORSymbolicLink* own = QORSymbolicLink::Locate(GetImpl()))
        own->remove();
}

HRESULT QORTyxVO::Unload()
{
    if (!Toolbox::IsActivated(Toolbox::QORDvVOUnload_WithoutLCTransaction))
        return UnloadThroughTransaction();

    const QORITyxVORemove_var spRemove(GetImpl());
    if (QORSymbolicLink* own = QORSymbolicLink::Locate(GetImpl()))
        own->UntieLink();
    QOR_ASSERT_TEXT(spRemove, "spRemove != NULL_var");
    const HRESULT result = spRemove->Remove();
    if (SUCCEEDED(result) && !IsAlive())
        InternalRemove();
    return result;
}

HRESULT QORTyxVO::UnloadThroughTransaction()
{
    if (!IsAlive())
        return E_FAIL;
    if (QORLifeCycleTransaction* running = QORLifeCycleTransaction::Find()) {
        const QORLifeCycleEntity* const entity = running->FindEntity(GetImpl());
        return entity && entity->GetGlobalStatus() == QORLifeCycleEntity::Authorized ? S_OK : E_FAIL;
    }
    const varnholt::ScopedLifeCycleTransaction transaction(QORLifeCycleOperation::UNLOAD);
    QOR_RETURN_IF_FAILED(transaction->AddRootEntity(GetImpl()));
    return transaction->Commit();
}

void QORTyxVO::remove(int)
{
    if (IsAlive())
        static_cast<void>(QORLifeCycleTransaction::ExecuteTransaction(
            GetImpl(), QORLifeCycleOperation::REMOVE));  // a removal answers nobody; a refused one keeps the object
}

std::uint16_t QORTyxVO::ReleaseForLock()
{
    QOR_ASSERT_TEXT(m_lockCount > 0, "_mcRefForLock > 0");
    const std::uint16_t count = --m_lockCount;
    if (count == 0 && IsAlive()) {
        const HRESULT removed = QORLifeCycleTransaction::ExecuteTransaction(GetImpl(), QORLifeCycleOperation::REMOVE);
        QOR_ASSERT_TEXT(SUCCEEDED(removed), "SUCCEEDED(RC)");
    }
    return count;
}

void QORTyxVO::AddPointingDoc(QORDocument* document)
{
    QOR_ASSERT_TEXT(m_initialized, "_Init");
    QOR_ASSERT_TEXT(document, "PingD");  // the modeler's contract
    QOR_ASSERT_TEXT(!m_removed, "!_Removed");
    m_pointingDocuments.Insert(document);
}

void QORTyxVO::RemovePointingDoc(QORDocument* document)
{
    QOR_ASSERT_TEXT(m_initialized, "_Init");
    QOR_ASSERT_TEXT(document, "PingD");  // the modeler's contract
    m_pointingDocuments.Remove(document);
}

void QORTyxVO::RemovePointedDoc(QORDocument* document)
{
    QOR_ASSERT_TEXT(m_initialized, "_Init");
    QOR_ASSERT_TEXT(document, "PedD");  // the modeler's contract
    m_pointedDocuments.Remove(document);
}

void QORTyxVO::InternalVisitOnPointedDocs(QORIBUVisiter* visitor) const
{
    VisitDocuments(m_pointedDocuments, visitor);
}

void QORTyxVO::InternalVisitOnPointingDocs(QORIBUVisiter* visitor) const
{
    VisitDocuments(m_pointingDocuments, visitor);
}

QORUnicodeString QORTyxVO::GetAlias()
{
    QORListValQORBaseUnknown_var path;
    if (Toolbox::IsActivated(Toolbox::Proxy_Creation_Activated)) {
        // A path without its target gives the aliases it has.
        static_cast<void>(QORPrivateServicesForVO::GetListForVOWithULRResult(GetImpl(), path));
    } else {
        for (const QORRef<QORLinkHandler>& handler : m_handlers)
            path.Append(handler->GetSymbolicLink() ? handler->GetSymbolicLink()->GetPointedObject() : nullptr);
    }
    return QORPrivateServicesForVO::JoinAliases(path);
}

HRESULT QORTyxVO::GetPathOfFirstInstances(QORListPtrQORIPLMComponent& instances)
{
    if (!instances.IsEmpty())
        return E_INVALIDARG;
    for (const QORBaseUnknown* element : PathOf(GetImpl())) {
        if (Toolbox::GetObjectType(*element) != Toolbox::Relation_Instance)
            break;
        QORIPLMComponent* instance = nullptr;
        QOR_RETURN_IF_FAILED(GiveComponent(varnholt::ComponentIdOf(element), instance));
        instances.Append(instance);
    }
    return YesOrNo(!instances.IsEmpty());
}

HRESULT QORTyxVO::GetRepInstance(QORIPLMComponent*& instance)
{
    if (instance)
        return E_INVALIDARG;
    const QORListPtrQORBaseUnknown path = PathOf(GetImpl());
    for (int position = std::max(path.Size() - 1, 1); position <= path.Size(); ++position) {
        if (Toolbox::GetObjectType(*path[position]) == Toolbox::Relation_RepInstance)
            return GiveComponent(varnholt::ComponentIdOf(path[position]), instance);
    }
    return S_FALSE;
}

HRESULT QORTyxVO::GetTarget(QORBaseUnknown*& target)
{
    if (target)
        return E_INVALIDARG;
    QORListValQORBaseUnknown_var path;
    QOR_RETURN_IF_FAILED(QORPrivateServicesForVO::GetListForVOWithULRResult(GetImpl(), path));
    QOR_ASSERT_TEXT(!path.IsEmpty(), "Size");
    QORBaseUnknown_var& last = path[path.Size()];
    // A path that ends in nothing has no target, as one that ends at an instance has none.
    if (!last || Toolbox::IsRelationType(Toolbox::GetObjectType(*last)))
        return S_FALSE;
    target = last.Detach();
    return S_OK;
}

HRESULT QORTyxVO::GetRoot(QORIPLMComponent*& root)
{
    if (root)
        return E_INVALIDARG;
    QORListValQORBaseUnknown_var path;
    // The root is the first element, which a path without its target still has.
    static_cast<void>(QORPrivateServicesForVO::GetListForVOWithULRResult(GetImpl(), path));
    QOR_ASSERT_TEXT(!path.IsEmpty(), "Size");
    QOR_ASSERT_TEXT(path[1], "FirstElement");

    QORComponentId first = varnholt::ComponentIdOf(path[1].Get());
    if (const QORITyxComponentObject_var inComponent = first ? nullptr : path[1]) {
        QORIComponent_var around;
        static_cast<void>(inComponent->GetComponent(around));  // an object outside any component has none
        first = varnholt::ComponentIdOf(around.Get());
    }
    if (!first)
        return E_FAIL;
    QORComponentId rootId = first;
    if (!Toolbox::IsEntityType(Toolbox::GetObjectType(first)))
        QOR_RETURN_IF_FAILED(first.HasPLMOwner(rootId));
    return rootId.QueryObjectInSession(QORIPLMComponent::ClassId(), reinterpret_cast<void**>(&root));
}

HRESULT QORTyxVO::GetObjectInContext(QORTyxObjectInContext*& object)
{
    if (object)
        return E_INVALIDARG;
    QORListPtrQORIPLMComponent instances;
    const HRESULT listed = GetPathOfFirstInstances(instances);
    std::vector<QORRef<QORIPLMComponent>> held;
    for (QORIPLMComponent* instance : instances)
        held.push_back(QORRef<QORIPLMComponent>::Adopt(instance));

    QORRef<QORIPLMComponent> repInstance;
    QORBaseUnknown_var target;
    if (FAILED(listed) || FAILED(GetRepInstance(repInstance.Out())) || FAILED(GetTarget(target.Out())))
        return E_FAIL;
    return QORTyxObjectInContext::CreateObjectInContext(instances, repInstance.Get(), target.Get(), object);
}
