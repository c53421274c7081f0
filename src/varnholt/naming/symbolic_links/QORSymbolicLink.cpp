#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"

#include "varnholt/base/diagnostics/QORTyxMonitor.h"
#include "varnholt/base/reporting/LinkContracts.h"
#include "varnholt/base/settings/QORTyxKey.h"
#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/document/containers/QORTyxInfraServices.h"
#include "varnholt/document/containers/QORTyxWDoc.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/naming/locating/QORLocatorDescriber.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/solvers/QORLinkResolutionSpace.h"
#include "varnholt/naming/symbolic_links/QORChildSymbolicLink.h"
#include "varnholt/naming/symbolic_links/QORLinkHandler.h"
#include "varnholt/naming/symbolic_links/QORRootSymbolicLinks.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLinkTable.h"
#include "varnholt/platform/object/LifeCycleObject.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/system/QORQuvMlkTracker.h"

QOR_ANSWERS(QORSymbolicLink, QORISymbolicLink);
QOR_ANSWERS(QORSymbolicLink, LifeCycleObject);

namespace {

constinit QORQuvMlkTracker tracker("QORSymbolicLink");

template <class Key>
QORSymbolicLinkTable& TableOf(Key* key)
{
    return QORLinkResolutionSpace::GetLinkResolutionSpace(key)->GetSymbolicLinkTable();
}

QORRef<QORSymbolicLink> MakeRoot(QORILinkableObject& linkable, QORBaseUnknown* pointed)
{
    QORDocument* document = nullptr;
    const HRESULT result = QORTyxInfraServices::RetrieveDocumentFromLinkable(&linkable, document);
    QOR_LINK_REQUIRE(SUCCEEDED(result), Internal, "SUCCEEDED(hr)",
                     "QORTyxInfraServices::RetrieveDocumentFromLinkable should succeed!!", *pointed);

    if (document)
        return QORMakeRef<QORDocumentRootSymbolicLink>(pointed, &linkable, *document);
    if (linkable.GetLocatorType() == theQORTyxKey._WinSeq)
        return QORMakeRef<QORWindowRootSymbolicLink>(pointed, &linkable);
    return QORMakeRef<QORDocumentLessRootSymbolicLink>(pointed, &linkable);
}

}  // namespace

QORSymbolicLink::QORSymbolicLink(QORBaseUnknown* pointed, QORILinkableObject* linkable, bool isChild)
    : m_pointed(pointed)
    , m_linkable(linkable, m_pointed.Get())
    , m_isChild(isChild)
{
    tracker.ReportConstruction(this);
    QORTyxMonitor::Add(QORTyxMonitor::SymbolicLinkCreated, 1);
}

QORSymbolicLink::~QORSymbolicLink()
{
    tracker.ReportDestruction(this);
}

std::uint32_t QORSymbolicLink::AddRef()
{
    const std::uint32_t count = QORBaseUnknown::AddRef();
    tracker.ReportAddRef(this, count - 1);
    return count;
}

std::uint32_t QORSymbolicLink::Release()
{
    const void* self = this;
    const std::uint32_t count = QORBaseUnknown::Release();
    if (count > 0)  // the last release was told as the destruction
        tracker.ReportRelease(self, count + 1);
    return count;
}

QORSymbolicLink* QORSymbolicLink::create(QORILinkableObject& linkable, QORLinkResolutionSpace* space)
{
    // There is one resolution space: the one found here is the one to look in, and the one where the link and those
    // of its naming contexts are filed.
    QORLinkResolutionSpace& home = space ? *space : *QORLinkResolutionSpace::GetLinkResolutionSpace();
    QORBaseUnknown* implementation = linkable.GetImpl();
    QORSymbolicLink* link = LocateImplementation(home, implementation);
    return link ? link : Build(linkable, implementation, &home);
}

QORSymbolicLink* QORSymbolicLink::create(QORBaseUnknown* object, QORLinkResolutionSpace* space)
{
    QORLinkResolutionSpace& home = space ? *space : *QORLinkResolutionSpace::GetLinkResolutionSpace();
    if (QORSymbolicLink* link = object ? LocateImplementation(home, object->GetImpl()) : nullptr)
        return link;
    return BuildForObject(object, home);
}

QORSymbolicLink* QORSymbolicLink::BuildForObject(QORBaseUnknown* object, QORLinkResolutionSpace& home)
{
    const QORILinkableObject_var linkable = object;
    QOR_LINK_REQUIRE(linkable, Usage, "link_var != NULL_var",
                     "QORSymbolicLink::create should be called with a linkable object!!",
                     object ? QORTyxLinkInfoDumper(*object) : QORTyxLinkInfoDumper());
    return Build(*linkable, QORImplOf(object), &home);
}

QORSymbolicLink* QORSymbolicLink::Locate(QORBaseUnknown* object)
{
    return object ? LocateImplementation(*QORLinkResolutionSpace::GetLinkResolutionSpace(), object->GetImpl())
                  : nullptr;
}

// The steps of making a link are in line: every link of a feature takes each of them.
[[gnu::always_inline]] inline QORSymbolicLink*
QORSymbolicLink::LocateImplementation(QORLinkResolutionSpace& space, const QORBaseUnknown* implementation)
{
    QOR_LINK_REQUIRE(implementation, Internal, "LookingFor", "LookingFor should not be null!!", {});
    return space.GetSymbolicLinkTable().LocateImplementation(implementation);
}

[[gnu::always_inline]] inline QORSymbolicLink* QORSymbolicLink::CreateNamingContext(QORBaseUnknown& context,
                                                                                    QORLinkResolutionSpace* space)
{
    // The children of one context are mostly made one after the other: the table keeps the context's link at hand.
    QORLinkResolutionSpace& home = space ? *space : *QORLinkResolutionSpace::GetLinkResolutionSpace();
    QORBaseUnknown* const implementation = context.GetImpl();
    QOR_LINK_REQUIRE(implementation, Internal, "LookingFor", "LookingFor should not be null!!", {});
    if (QORSymbolicLink* link = home.GetSymbolicLinkTable().LocateNamingContext(implementation))
        return link;
    return BuildForObject(&context, home);
}

[[gnu::always_inline]] inline QORRef<QORSymbolicLink>
QORSymbolicLink::Make(QORILinkableObject& linkable, QORBaseUnknown* pointed, QORLinkResolutionSpace* space)
{
    QOR_ASSERT_TEXT(pointed, "LookingFor");
    QORBaseUnknown* context = nullptr;
    QORBaseUnknown_var asked;
    if (!linkable.LendLinkableContext(context)) {
        asked = linkable.GetNamingContext(QORILinkableObject::ClassName());
        context = asked.Get();
    }
    if (context) {
        QORSymbolicLink* father = CreateNamingContext(*context, space);
        if (!father)
            return nullptr;
        return QORMakeRef<QORChildSymbolicLink>(pointed, *father, &linkable);
    }
    return MakeRoot(linkable, pointed);
}

[[gnu::always_inline]] inline QORSymbolicLink*
QORSymbolicLink::Build(QORILinkableObject& linkable, QORBaseUnknown* pointed, QORLinkResolutionSpace* space)
{
    QORRef<QORSymbolicLink> link = Make(linkable, pointed, space);
    if (!link || FAILED(File(*link, *pointed, space)))
        return nullptr;
    return link.Detach();
}

[[gnu::always_inline]] inline HRESULT QORSymbolicLink::File(QORSymbolicLink& link, QORBaseUnknown& pointed,
                                                            QORLinkResolutionSpace* space)
{
    const HRESULT filed = (space ? space->GetSymbolicLinkTable() : TableOf(&link)).Insert(link);
    QOR_LINK_DEV_REQUIRE(SUCCEEDED(filed), Internal, "SUCCEEDED(rc)",
                         "QORSymbolicLinkTable::Insert should be succefull !!", link);
    if (FAILED(filed))
        return filed;
    QOR_LINK_DEV_REQUIRE(pointed.IsNull() || link.GetLD().IsValid(), Usage,
                         "LookingFor->IsNull() || result->GetLD().IsValid()",
                         "This QORILinkableObjectImplementation should return a valid locator", link);
    return filed;
}

QORSymbolicLink* QORSymbolicLink::GetSymbolFromContext(QORSymbolicLink& father, QORRnParser& parser)
{
    return TableOf(&father).GetSymbolFromContext(father, parser);
}

std::uint32_t QORSymbolicLink::GetHk() const
{
    return m_isHkOfRn ? QORLinkPrivateServices::ComputeHashKeyFromSequence(GetRn(), 0) : m_hashKey;
}

bool QORSymbolicLink::IsACatalog() const
{
    const QORDocument* document = GetPointedDocument();
    return document && document->GetPrivateData() && QORTyxWDoc(*document).IsACatalog();
}

HRESULT QORSymbolicLink::GetName_B(_SEQUENCE_octet& name, QORNameKind kind, bool intraDocument)
{
    if (kind == QORNameKind::Short)
        return GetShortNameName(name);
    if (kind != QORNameKind::Identifier)
        return intraDocument ? GetIntraDocName(name) : GetCompleteName(name);

    QOR_LINK_REQUIRE(m_linkable, Internal, "_Linkable != NULL", " This CBU Should be a Linkable object!", *this);
    bool hasUuid = false;
    m_linkable->GetIdentifier(name, hasUuid);
    return S_OK;
}

_SEQUENCE_octet QORSymbolicLink::GetName_B(QORNameKind kind, bool intraDocument)
{
    _SEQUENCE_octet name;
    // A name that cannot be made is empty, which names nothing.
    static_cast<void>(GetName_B(name, kind, intraDocument));
    return name;
}

QORBaseUnknown* QORSymbolicLink::GetPointedObject(const IID& interfaceId) const
{
    if (interfaceId == QORILinkableObject::ClassId()) {
        QOR_LINK_REQUIRE(m_linkable, Internal, "Res", "pointed can not be null", *this);
        return QORAddRefed(m_linkable.Get());
    }
    QOR_LINK_REQUIRE(m_pointed, Internal, "_pointed != NULL_var", "pointed can not be null", *this);
    void* answer = nullptr;
    static_cast<void>(m_pointed->QueryInterface(interfaceId, &answer));  // none leaves the answer null
    return static_cast<QORBaseUnknown*>(answer);
}

QORLinkHandler* QORSymbolicLink::MakeHandler()
{
    if (QORLinkRooms* rooms = QORChildSymbolicLink::RoomsOf(*this))
        m_handler = QORInLinkRoom<QORLinkHandler>::Make(*this, rooms->handler, this, true);
    if (!m_handler)  // the first handler of a link that was removed may live on with the binders it had
        m_handler = QORMakeRef<QORLinkHandler>(this);
    return m_handler.Get();
}

void QORSymbolicLink::remove(int)
{
    static_cast<void>(PrivateRemove(InternalRemove));  // a removal that may not run now is reported by the table
}

HRESULT QORSymbolicLink::PrivateRemove(QORLinkFunction function)
{
    QOR_LINK_REQUIRE(function, Internal, "Func", " QORSymbolicLink::PrivateRemove called with a Null pointer", *this);
    QORSymbolicLink* root = GetRootFather();
    QOR_ASSERT_TEXT(root, "RootFather");
    QORSymbolicLinkTable& table = TableOf(root);
    return root == this ? table.RemoveLinkFamily(*this, function) : table.Remove(*this, function);
}

void QORSymbolicLink::Retire(QORSymbolicLink* link, bool tellBinders)
{
    QOR_LINK_REQUIRE(link, Internal, "CSL", "CSL can not be null", {});
    const auto tablesReference = QORRef<QORSymbolicLink>::Adopt(link);
    static_cast<void>(link->m_inverseLinks.RemoveAll());  // emptying cannot fail
    link->m_pointingVOs.reset();
    if (link->m_handler && tellBinders)
        static_cast<void>(link->m_handler->Invalidate());  // always S_OK
    link->m_handler.Reset();
    if (!link->IsChild())  // a child has no root behaviour
        link->ClearRootBehaviour();
}

void QORSymbolicLink::InternalRemove(QORSymbolicLink* link)
{
    Retire(link, true);
}

void QORSymbolicLink::InternalLigthRemove(QORSymbolicLink* link)
{
    Retire(link, false);
}

void QORSymbolicLink::InternalUpdateUUID(QORSymbolicLink* link)
{
    QOR_LINK_REQUIRE(link, Internal, "CSL", "CSL can not be null", {});
    link->RefreshUUID();
}

HRESULT QORSymbolicLink::RemoveAssociatedSymbol(QORBaseUnknown* object, bool)
{
    QORSymbolicLink* link = Locate(object);
    return YesOrNo(link && TableOf(link).RemoveLinkFamily(*link, InternalRemove) == S_OK);
}

void QORSymbolicLink::RemoveLinksOnDoc(QORDocument* document)
{
    // A removal that may not run now is reported by the table.
    static_cast<void>(TableOf(document).RemoveDocLinks(document, InternalRemove));
}

HRESULT QORSymbolicLink::ResetOnDoc(QORDocument* document)
{
    return TableOf(document).Update(document);
}

HRESULT QORSymbolicLink::ResetOnRn(QORBaseUnknown* object)
{
    QORSymbolicLink* link = Locate(object);
    return link ? TableOf(link).UpdateOnRn(*link) : E_FAIL;
}

HRESULT QORSymbolicLink::ResetOnUUID(QORBaseUnknown* object)
{
    QORSymbolicLink* link = Locate(object);
    return link && link->GetRootFather() == link ? TableOf(link).UpdateOnUUID(*link, InternalUpdateUUID) : E_FAIL;
}

HRESULT QORSymbolicLink::UpdateSymbolName(QORBaseUnknown* object, const QORProxySpace* proxySpace)
{
    QOR_LINK_REQUIRE(object, Internal, "iadapt", " QORSymbolicLink::UpdateSymbolName called with a null argument!!",
                     {});
    QORLinkResolutionSpace& space = *QORLinkResolutionSpace::GetLinkResolutionSpace(proxySpace);
    QORSymbolicLinkTable& table = space.GetSymbolicLinkTable();

    const QORRef<QORSymbolicLink> former = table.Locate(object);
    if (!former) {
        create(object, &space);
        return S_FALSE;
    }
    if (former == former->GetRootFather() && QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::MCXSupport_Step1))
        return table.UpdateOnUUID(*former, InternalUpdateUUID);

    // The new link is made before the former one leaves, and is filed in its place: filing it can then run out of
    // memory only where a table must grow.
    const QORILinkableObject_var linkable = object;
    QOR_LINK_REQUIRE(linkable, Usage, "link_var != NULL_var",
                     "QORSymbolicLink::create should be called with a linkable object!!",
                     QORTyxLinkInfoDumper(*object));
    QORRef<QORSymbolicLink> made = Make(*linkable, QORImplOf(object), &space);
    if (!made)  // the table took no link of a naming context just now
        return E_FAIL;

    // What points at the object stays with the former link until the new one is filed, and goes back to it when the
    // work stops half way: inside a visit the table takes nothing out, and a removal that runs out of memory changes
    // nothing. Once the former link is out of the table, a child goes back where it was, with what pointed at it: the
    // room that it left is still free, unless the new name filed other links on the way. A root, whose family has left
    // with it, or a child that finds no room goes as a removed link does, and its binders are told.
    QORSysSetB inverseLinks;
    inverseLinks.Swap(former->m_inverseLinks);
    const auto pointingVOs = former->m_pointingVOs;
    const QORRef<QORLinkHandler> handler = former->m_handler;
    const QORDocument* formerDocument = former->GetPointedDocument();
    const auto isFiledAgain = [&]() noexcept {
        if (!former->IsChild())
            return false;
        QORRef<QORSymbolicLink> tables(former.Get());
        try {
            if (table.Insert(*former) != S_OK)
                return false;
        } catch (const std::bad_alloc&) {
            return false;
        }
        static_cast<void>(tables.Detach());  // the table holds it now
        return true;
    };
    bool isOut = false;
    varnholt::ScopeExit giveBack([&] {
        if (!isOut) {
            former->m_inverseLinks.Swap(inverseLinks);
        } else if (isFiledAgain()) {
            former->m_inverseLinks.Swap(inverseLinks);
            former->m_pointingVOs = pointingVOs;
            former->m_handler = handler;
        } else if (handler) {
            static_cast<void>(handler->Invalidate());  // always S_OK
        }
    });

    QOR_RETURN_IF_FAILED(former->PrivateRemove(InternalLigthRemove));
    isOut = true;
    const HRESULT filed = File(*made, *object, &space);
    QOR_LINK_REQUIRE(SUCCEEDED(filed), Internal, "result",
                     " QORSymbolicLink::UpdateSymbolName a new symbol should have been created", *object);
    giveBack.Dismiss();
    QORSymbolicLink* const link = made.Detach();  // the table's now
    link->m_inverseLinks.Swap(inverseLinks);
    link->m_pointingVOs = pointingVOs;
    link->m_handler = handler;
    if (!handler)
        return S_OK;
    static_cast<void>(handler->SetSymbolicLink(link));  // always S_OK
    if (link->GetPointedDocument() == formerDocument)
        return S_OK;
    // The object is named anew whatever follows: a binder that memory does not suffice to move into the new document
    // stays whole where it was.
    try {
        handler->OnPointedDocumentChanged();
    } catch (const std::bad_alloc&) {
    }
    return S_OK;
}
