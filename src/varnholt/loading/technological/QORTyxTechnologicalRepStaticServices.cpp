#include "varnholt/loading/technological/QORTyxTechnologicalRepStaticServices.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/document/containers/QORTyxInfraServices.h"
#include "varnholt/loading/technological/QORTyxTechnologicalDocWrapper.h"
#include "varnholt/platform/system/Switches.h"
#include "varnholt/storage/properties/QORTyxPropertyServices.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"

namespace {

using Services = QORTyxTechnologicalRepStaticServices;
using varnholt::IsDefined;

enum class Generates { Nothing, Visualisation, Thumbnail };

Generates WhatIsGeneratedFor(std::string_view containerType)
{
    using enum Generates;
    static const struct {
        std::string_view lateType;
        Generates stream;
        bool isOn;
    } kTable[] = {
        {"ContainerForMatRepWithThumbnail", Thumbnail, true},
        {"QORFmtXRepCont", Visualisation, true},
        {"ContainerForBioSysRepWithThumbnail", Thumbnail, true},
        {"GphViewContainer", Visualisation, !IsDefined<"NO_TYX_VISU_FOR_TECHNOREP">()},
        {"ContainerForSimuRepWithVisu", Visualisation, true},
        {"ZanthHmiFeatCont", Visualisation, IsDefined<"ZanthMultiStreamManikin">()},
        {"ZanthHmiFeatCont2", Visualisation, !IsDefined<"ZanthMultiStreamManikin">()},
        {"QORDifFeatCont", Visualisation, !IsDefined<"ACTIVATE_DIFVIEWTREAM_VISU">()},
        {"TYXTSTCONT_1", Visualisation, true},
        {"TYXTSTCONT_NO_VISU", Thumbnail, true},
        {"DMURoot", Visualisation, IsDefined<"TYX_VISU_FOR_TECHNOREP">()},
    };
    for (const auto& row : kTable) {
        if (row.isOn && row.lateType == containerType)
            return row.stream;
    }
    return Nothing;
}

}  // namespace

HRESULT Services::IsATechnologicalRepDoc(QORDocument* ipDoc)
{
    QOR_ASSERT(ipDoc);  // the caller's contract
    QORIProperty_var cluster;
    return YesOrNo(ipDoc->IsAKindOf(tyx_cst().QORData)
                   && FAILED(QORTyxPropertyServices::GetPropertySet(
                       ipDoc, QORTyxTechnologicalDocWrapper::kClusterIdentity, cluster)));
}

HRESULT Services::CreateSetofContainerForTechnoRep(QORDocument* iTechnoRepDoc, const QORUnicodeString& name)
{
    QOR_ASSERT(iTechnoRepDoc);  // the caller's contract
    QORTyxTechnologicalDocWrapper wrapper(iTechnoRepDoc);
    if (!wrapper.IsValid())
        return S_OK;
    return wrapper.ExistsSetId(name) == S_OK ? S_FALSE : wrapper.DeclareSet(name);
}

HRESULT Services::InitTechnologicalRepDocAfterLoad(QORDocument& document)
{
    return QORTyxTechnologicalDocWrapper(&document).InitAfterLoad(true);
}

HRESULT Services::CheckSecondaryFormatGeneration(const QORComponentId& component, bool& visualisation, bool& thumbnail,
                                                 QORUnicodeString& containerType)
{
    visualisation = false;
    thumbnail = false;
    containerType.Clear();

    const QORTyxStreamDescriptorObjectImpl* const descriptor =
        QORTyxComponentStreamsAccess(component).GetMainAuthoringSD();
    if (!descriptor)
        return E_FAIL;
    QORDocument* const document = descriptor->GetDocument();
    if (!document)
        return S_OK;
    QOR_ASSERT_TEXT(tyx_cst().QORData == document->IsA(), "DocLateType && !strcmp(\"QORData\",DocLateType)");
    const QORIContainer_var hCompoundCont = document->GetCompoundContainer();
    QOR_ASSERT(!!hCompoundCont);

    for (const QORBaseUnknown_var& container : QORTyxBaseListMembers(hCompoundCont.Get(), QORIContainer::ClassName())) {
        const char* const lateType = container->GetImpl()->IsA();
        const Generates stream = WhatIsGeneratedFor(lateType);
        if (stream == Generates::Nothing)
            continue;
        (stream == Generates::Visualisation ? visualisation : thumbnail) = true;
        containerType = lateType;
    }
    return S_OK;
}
