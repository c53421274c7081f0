#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/document/containers/QORIAscendant.h"
#include "varnholt/document/containers/QORIUserId.h"
#include "varnholt/document/containers/QORTyxInfraServices.h"
#include "varnholt/document/containers/QORWTyxContainer.h"
#include "varnholt/loading/technological/QORTyxTechnologicalDocWrapper.h"
#include "varnholt/platform/object/Registration.h"

namespace {

QORTyxTechnologicalDocWrapper WrapperOf(const QORBaseUnknown* extension)
{
    QORDocument* const pDoc = QORSysDynamicCast<QORDocument>(extension);
    QOR_ASSERT(pDoc);
    return QORTyxTechnologicalDocWrapper(pDoc);
}

QORDocument* DocumentOf(QORIContainer* ipContainer)
{
    QOR_ASSERT_TEXT(ipContainer, "ipContainer != NULL");  // the caller's contract
    // The compound container need not be linkable.
    if (const QORWTyxContainer plugged(ipContainer); plugged.IsCompound())
        return plugged.GetDocument();

    QORDocument* document = nullptr;
    const HRESULT hr = QORTyxInfraServices::RetrieveDocFromContainer(ipContainer, document);
    QOR_ASSERT(SUCCEEDED(hr));
    return document;
}

/// The member of the compound container in which a container lies; empty when there is none.
QORBaseUnknown_var FindApplicativeContainer(QORBaseUnknown_var container)
{
    while (const QORIAscendant_var ascendant = container) {
        QORBaseUnknown_var parent = ascendant->GetAscendant();
        if (parent && parent->GetImpl()->IsAKindOf("QORCompoundCont"))
            return container;
        container = std::move(parent);
    }
    return nullptr;
}

}  // namespace

class QORTyxTechnologicalStreamDescAsFactoryExt : public QORITyxTechnologicalStreamDescAsFactory {
    QOR_CLASS(QORTyxTechnologicalStreamDescAsFactoryExt, QORITyxTechnologicalStreamDescAsFactory);

public:
    [[nodiscard]] HRESULT CreateSet(const QORUnicodeString& role, const QORUnicodeString& containerType,
                                    const QORUnicodeString& containerIdentifier, QORITyxTechnologicalSet*& set) override
    {
        return WrapperOf(this).CreateSet(role, containerType, containerIdentifier, set);
    }
};

QOR_DEFINE_EXTENSION(QORTyxTechnologicalStreamDescAsFactoryExt, "QORData", QORExtensionKind::Cache);
QOR_ANSWERS(QORTyxTechnologicalStreamDescAsFactoryExt, QORITyxTechnologicalStreamDescAsFactory);

class QORTyxTechnologicalStreamDescriptorExt : public QORITyxTechnologicalStreamDescriptor {
    QOR_CLASS(QORTyxTechnologicalStreamDescriptorExt, QORITyxTechnologicalStreamDescriptor);

public:
    [[nodiscard]] HRESULT ListSets(QORListPtrQORITyxTechnologicalSet& sets, const QORUnicodeString& role,
                                   const QORUnicodeString& containerType) override
    {
        return WrapperOf(this).ListSets(sets, role, containerType);
    }
};

QOR_DEFINE_EXTENSION(QORTyxTechnologicalStreamDescriptorExt, "QORData", QORExtensionKind::Cache);
QOR_ANSWERS(QORTyxTechnologicalStreamDescriptorExt, QORITyxTechnologicalStreamDescriptor);

HRESULT QORTyxTechnologicalStreamDescriptorService::IsATechnologicalContainer(QORIContainer* ipContainer)
{
    const QORDocument* const document = DocumentOf(ipContainer);
    return document ? YesOrNo(document->IsAKindOf(tyx_cst().QORData)) : E_FAIL;
}

HRESULT QORTyxTechnologicalStreamDescriptorService::GetSet(QORIContainer* ipContainer, QORITyxTechnologicalSet*& opSet)
{
    if (IsATechnologicalContainer(ipContainer) != S_OK)
        return E_FAIL;
    const QORBaseUnknown_var container = FindApplicativeContainer(ipContainer);
    if (!container)
        return E_FAIL;

    const QORIUserId_var userId = container;
    QOR_ASSERT_TEXT(userId, "spUserIdOnCont != NULL_var");
    const QORTyxTechnologicalDocWrapper technoDocWrapper(DocumentOf(ipContainer));
    QOR_ASSERT(technoDocWrapper.IsValid());

    const QORUnicodeString setId = userId->GetUserId();
    return setId == QORTyxNullSetId ? E_FAIL : technoDocWrapper.GetSet(setId, opSet);
}
