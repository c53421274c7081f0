#include "varnholt/naming/linkables/QORLinkableObjectAdapter.h"

#include "varnholt/base/settings/QORTyxKey.h"
#include "varnholt/document/containers/QORIContainer.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/naming/solvers/QORLinkStaticSolver.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/object/Registration.h"

_SEQUENCE_octet QORLinkableObjectAdapter::GetName_B(QORNameKind kind)
{
    QORSymbolicLink* symbol = QORSymbolicLink::create(*this);
    QOR_ASSERT(symbol);
    return symbol->GetName_B(kind);
}

QORISymbolicLink* QORLinkableObjectAdapter::GetSymbolicLink()
{
    return static_cast<QORISymbolicLink*>(QORLink_BindInterface(GetImpl(), QORISymbolicLink::ClassName()));
}

void QORLinkableObjectImplementation::RegisterContainer(QORIContainer* container)
{
    QORMemberSequence members;
    container->ListMembersHere(QORILinkableObject::ClassName(), members);
    for (const QORBaseUnknown_var& member : members)
        RegisterRegisterObject(QORILinkableObject_var(member).Get());
}

void QORLinkableObjectImplementation::RegisterRegisterObject(QORILinkableObject* object)
{
    QOR_ASSERT_TEXT(object, "plo");  // the caller's contract
    const QORSymbolicLink* link = QORSymbolicLink::create(*object);
    QOR_ASSERT_TEXT(link, "res");
}

QORBaseUnknown_var QORLinkableObjectImplementation::GetNamingContext(const char* interfaceName)
{
    const QORBaseUnknown_var container = GetContainer();
    QOR_ASSERT_TEXT(container, "Cont");
    return QORBaseUnknown_var::Adopt(container->QueryInterface(interfaceName));
}

void QORLinkableObjectImplementation::GetIdentifier(_SEQUENCE_octet& identifier, bool& hasUuid)
{
    hasUuid = false;
    const HRESULT rc = ComputeIdentifier(identifier, hasUuid);
    QOR_ASSERT(SUCCEEDED(rc));
}

QORDocument* QORLinkableObjectImplementation::GetDocument()
{
    const QORBaseUnknown_var container = GetContainer();
    QOR_ASSERT_TEXT(container, "Cont");
    QORDocument* document = QORILinkableObject_var(container)->GetDocument();
    QOR_ASSERT_TEXT(document, "Doc");
    return document;
}

/// Lets links point at a whole document.
class QORLinkableDocument : public QORLinkableObjectAdapter {
    QOR_CLASS(QORLinkableDocument, QORLinkableObjectAdapter);

public:
    QORBaseUnknown_var GetNamingContext(const char*) override { return nullptr; }
    _SEQUENCE_octet GetLocatorType() override { return theQORTyxKey._GenericLocateSeq; }

    void GetIdentifier(_SEQUENCE_octet& identifier, bool& hasUuid) override
    {
        identifier = theQORTyxKey._OSeq;
        hasUuid = true;
    }

    QORDocument* GetDocument() override
    {
        auto* document = dynamic_cast<QORDocument*>(GetImpl());
        QOR_ASSERT_TEXT(document, "Doc");
        return document;
    }

    _SEQUENCE_octet GetLastModificationId() override
    {
        const QORILinkableObject_var root = GetDocument()->GetRootContainer(QORILinkableObject::ClassName());
        return root ? root->GetLastModificationId() : _SEQUENCE_octet();
    }
};

QOR_DEFINE_EXTENSION(QORLinkableDocument, "QORDocument", QORExtensionKind::Cache);
QOR_ANSWERS(QORLinkableDocument, QORILinkableObject);
