#include "varnholt/document/containers/QORTyxInfraServices.h"

#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/platform/errors/Assertions.h"

HRESULT QORTyxInfraServices::RetrieveDocFromContainer(QORBaseUnknown* container, QORDocument*& document)
{
    QOR_ASSERT_TEXT(container, "ipContainer != NULL");
    const QORILinkableObject_var linkable = container;
    QOR_ASSERT_TEXT(linkable, "spLinkableOnCont != NULL_var");
    return RetrieveDocumentFromLinkable(linkable.Get(), document);
}

HRESULT QORTyxInfraServices::RetrieveDocumentFromLinkable(QORILinkableObject* linkable, QORDocument*& document)
{
    QOR_ASSERT_TEXT(linkable, "ipLinkable");
    document = linkable->GetDocument();
    return S_OK;
}

QORMemberSequence QORTyxBaseListMembers(QORBaseUnknown* container, const char* interfaceName)
{
    QORMemberSequence members;
    if (const QORIContainer_var listed = container)
        listed->ListMembersHere(interfaceName, members);
    return members;
}
