/*
 * Implements the session service for streams that other software levels can link to or view. It
 * creates the SDs and documents for them, fills the cache through conversion tasks, and moves a
 * document off its SD and back. What is produced for the older release runs inside
 * WhileSavingBack, which holds the save-back property active for the length of the work; the cache
 * exports share RunTask. The remaining methods check the stamps of an Olvix rep-ref, create or
 * clean up components through the client core services, and force linkable streams to load.
 */
#include "varnholt/streams/saving/QORTyxStreamDescriptorSessionService.h"

#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/base/reporting/TransitionResults.h"
#include "varnholt/base/settings/QORIQORBack.h"
#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/document/containers/QORTyxWDoc.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/exchange/converters/QORTyxCacheConversionTask.h"
#include "varnholt/exchange/downgrade/QORTyxDownwardContext.h"
#include "varnholt/exchange/import_export/QORTyxImportExportParameters.h"
#include "varnholt/loading/rules/QORTyxLoadingModeRule.h"
#include "varnholt/loading/switch_engine/QORTyxSwitchEngineImpl.h"
#include "varnholt/platform/cache/QORRuzBepGenerator.h"
#include "varnholt/platform/collections/CORBAAny.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/components/RepositoryServices.h"
#include "varnholt/platform/identifiers/QORPLMTypeH.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/system/SoftwareLevel.h"
#include "varnholt/storage/properties/QORIProperty.h"
#include "varnholt/storage/properties/QORTyxPropertyServices.h"
#include "varnholt/storage/services/QORTyxCacheBackStreamTask.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/descriptors/QORITyxStreamDescriptor.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"

namespace {

using Access = QORTyxComponentStreamsAccess;
using Key = QORTyxLoadableDataUniqueKey;
using SD = QORTyxStreamDescriptorObjectImpl;
using Service = QORTyxStreamDescriptorSessionService;

constexpr const char* kOlderRelease = "ZYREXGubR25";
constexpr const char* kLinkableProperty = "tyxGubLinkable";

// Adds an SD under a key that the component does not have yet. The output is written on success
// only, so a caller's reference survives a failure.
[[nodiscard]] HRESULT AddUniqueSD(const QORComponentId& component, const Key& key,
                                  const QORTyxStreamDescriptorQualifiers& qualifiers, QORRef<QORBaseUnknown>& sd)
{
    const Access access(component);
    if (access.GetSDByKey(key))
        return E_FAIL;
    // Format and role must fit the key, while the late type of the qualifiers is not compared and
    // is the caller's choice.
    if (!qualifiers.GetKey().MatchFormatAndRole(key))
        return E_INVALIDARG;
    QORRef<SD> added;
    if (!access.IsUsable() || FAILED(access.PrivAddStreamDescriptor(qualifiers, added)) || !added)
        return E_FAIL;
    sd = added;
    return S_OK;
}

template <class Work>
[[nodiscard]] HRESULT WhileSavingBack(Work work)
{
    // The property is obtained from a global function and not created here, so its state reaches
    // beyond this call. The guard makes it inactive on the way out, whatever it was before, also
    // when the release is not accepted and the work never runs.
    QORIQORBack& saveBack = *QORTyxGetDwcProperty();
    saveBack.SetActive(true);
    const varnholt::ScopeExit switchOff([&] { saveBack.SetActive(false); });
    return saveBack.SetTargetRelease(kOlderRelease) == S_OK ? work() : E_FAIL;
}

[[nodiscard]] HRESULT MarkLinkable(QORDocument* document, bool withServicePack)
{
    const QORIProperty_var summary = QORTyxPropertyServices::RetrieveQORSummaryInformation(document, false);
    QORLevelInfo level;
    if (!summary || QORGetZYREXLevelInfo(level) != QORLibSuccess)
        return E_FAIL;
    // Builds the mark from the running level without padding: version 5, release 25, service pack
    // 3 give ZYREXV5R25FD3, or ZYREXV5R25 without the service pack.
    QORUnicodeString text = "ZYREXV" + std::to_string(level.version) + "R" + std::to_string(level.release);
    if (withServicePack)
        text += "FD" + std::to_string(level.servicePack);
    summary->define_property(kLinkableProperty, CORBAAny(text));
    return S_OK;
}

[[nodiscard]] HRESULT RunTask(const QORRef<QORRuzFileStreamer>& task, QORRuzBepGenerator& generator,
                              Service::FileStreamers& streamers, Service::UsageContexts& contexts)
{
    // The task is put into the caller's collection before it runs, so the caller holds it even
    // when the generator fails.
    streamers.Insert(task);
    return generator.StreamsFilesInCache({&task, 1}, contexts);
}

}  // namespace

HRESULT Service::CreateLinkableSD(const QORComponentId& component, const QORTyxStreamDescriptorQualifiers& qualifiers,
                                  QORRef<QORBaseUnknown>& sd)
{
    return AddUniqueSD(component, Key::AuthoringZYREXGubINZil(), qualifiers, sd);
}

HRESULT Service::CreateViewableSD(const QORComponentId& component, const QORTyxStreamDescriptorQualifiers& qualifiers,
                                  QORRef<QORBaseUnknown>& sd)
{
    return AddUniqueSD(component, Key::AuthoringVisu(), qualifiers, sd);
}

HRESULT Service::CreateLinkableGubDocument(const QORUnicodeString& type, QORDocument*& document)
{
    // The pointer receives the new document, so it must come in null; otherwise a document that
    // the caller still holds would be overwritten.
    if (document)
        return E_FAIL;
    // The handler is kept in a local variable so that it lives until the function returns and
    // covers both the creation and the marking. Save-back is active for the creation alone.
    const auto downgrade =
        QORTyxDownwardContext::CreateZilToGubRunningHandler(QORTyxDowngradeMode::AsResult, kOlderRelease);
    if (!downgrade || FAILED(WhileSavingBack([&] { return QORDocumentServices::New(type, document); })))
        return E_FAIL;
    // The document has been handed out by now, so a failure of the marking leaves the pointer set.
    return MarkLinkable(document, true);
}

unsigned char Service::IsALinkableGubDocument(QORDocument* document)
{
    const QORIProperty_var summary = QORTyxPropertyServices::RetrieveQORSummaryInformation(document, true);
    // The presence of the property is enough and its text is not read, so marks with and without
    // service pack count alike. A document without summary information gives 0.
    return summary && summary->is_property_defined(kLinkableProperty) ? 1 : 0;
}

HRESULT Service::SetLinkable(QORDocument* document)
{
    return MarkLinkable(document, false);
}

HRESULT Service::ExportViewableInCache(const QORComponentId& component, QORRuzBepGenerator& generator,
                                       QORTyxImportExportParameters* parameters, FileStreamers& streamers,
                                       UsageContexts& contexts)
{
    return WhileSavingBack([&] {
        // Null parameters are replaced by a default set, because the task takes them by reference.
        // The reference held here lasts until the task has run.
        const auto given = parameters ? QORRef(parameters) : QORMakeRef<QORTyxImportExportParameters>();
        return RunTask(QORMakeRef<QORTyxCacheConversionTask>(component, tyx_cst().vmz, tyx_cst().AuthoringVisu,
                                                             QORUnicodeString(), *given),
                       generator, streamers, contexts);
    });
}

HRESULT Service::StreamConversionFromDocumentInCache(QORRuzBepGenerator& generator, QORITyxStreamDescriptor* sd,
                                                     const QORUnicodeString& targetType,
                                                     const QORQuvKeyValueBlock& options,
                                                     QORIRuzIncidentCollector* collector, FileStreamers& streamers,
                                                     UsageContexts& contexts)
{
    // An SD of another implementation cannot tell its document and types, so it is turned down
    // with E_UNEXPECTED before anything is logged.
    const SD* const source = QORSysDynamicCast<SD>(sd);
    if (!source)
        return E_UNEXPECTED;
    const QORUnicodeString format = source->GetFormat().GetName();
    // The conversion reads the loaded document and does not load one itself. The logged error
    // names the SD's format, role and late type and the wanted target, to show which conversion
    // was asked for.
    if (!source->GetDocument()) {
        QORTyxErrorContext(source->GetComponentId())
            .LogTyxError("ERR_TYX_1142", "QORDVSaveLoadError", QORErrorType::Error,
                         {.message = {format, source->GetRole(), source->GetLateType(), targetType}});
        return E_FAIL;
    }
    return RunTask(QORMakeRef<QORTyxCacheConversionTask>(*source->GetDocument(), format, source->GetRole(),
                                                         source->GetLateType(), targetType, options, collector),
                   generator, streamers, contexts);
}

HRESULT Service::StreamConversionFromOlvixInCache(QORRuzBepGenerator& generator, const QORHovUrl& source,
                                                  const QORUnicodeString& sourceType,
                                                  const QORUnicodeString& targetType,
                                                  const QORQuvKeyValueBlock& options,
                                                  QORIRuzIncidentCollector* collector, FileStreamers& streamers,
                                                  UsageContexts& contexts)
{
    // Works from the file at the URL, so no component or loaded document is needed, and it runs
    // without save-back.
    return RunTask(QORMakeRef<QORTyxCacheConversionTask>(source, sourceType, targetType, options, collector), generator,
                   streamers, contexts);
}

// The unnamed string has no influence on the result; the document alone determines the task.
HRESULT Service::StreamDocumentAsQORBackInCache(QORDocument& document, const QORUnicodeString&,
                                                QORRuzBepGenerator& generator, FileStreamers& streamers,
                                                UsageContexts& contexts)
{
    return WhileSavingBack(
        [&] { return RunTask(QORMakeRef<QORTyxCacheBackStreamTask>(document), generator, streamers, contexts); });
}

HRESULT Service::DetachDocumentOfComponent(QORDocument& document, const QORComponentId& component,
                                           QORRef<QORBaseUnknown>& sd)
{
    SD* const holder = QORSysDynamicCast<SD>(QORTyxWDoc::GetDocumentSD(&document));
    // The SD is found through the document, so it has to be compared with the component: a
    // document held by another one must not be detached in its place.
    if (!holder || holder->GetComponentId() != component)
        return E_FAIL;
    static_cast<void>(holder->DetachDocument(true));  // never fails
    // Marks the SD as one whose document was taken away on purpose by this call;
    // ReattachDocumentToComponent clears the mark. The SD is handed out because that method takes
    // it from its caller and does not look it up.
    holder->SetFlag(SD::DocumentDetached);
    sd = holder;
    return S_OK;
}

HRESULT Service::ReattachDocumentToComponent(QORDocument& document, const QORComponentId&, QORBaseUnknown* sd,
                                             const QORHovUrl& url)
{
    SD* const holder = QORSysDynamicCast<SD>(sd);
    // An SD that has a document again is refused, so a second call for the same SD fails and does
    // not replace the first document.
    if (!holder || holder->GetDocument())
        return E_FAIL;
    if (!document.GetPrivateData())
        return E_UNEXPECTED;
    if (FAILED(holder->AttachDocument(&document, SD::AttachMode::New)))
        return E_FAIL;
    // Cleared only after the attachment succeeded; a failed one leaves the SD marked as detached
    // and the call can be repeated.
    holder->SetFlag(SD::DocumentDetached, false);
    // An unset URL leaves the SD's location as it is. If the reset fails, its error is returned
    // although the document is already attached.
    return url.IsSet() ? holder->ResetToUrl(url) : S_OK;
}

HRESULT Service::CheckOlvixRepRefState(const QORComponentId& component, int checks)
{
    const Access access(component);
    const SD* const master = access.GetGlobalMasterSD();
    // This bit ends the check at once: the other bits are then ignored and the kind of rep-ref
    // does not matter.
    if (checks & OnlyGlobalMaster)
        return master ? S_OK : E_UNEXPECTED;
    if (!access.IsOlvixRepRef() || !master || !master->GetKey().MatchFormatAndRole(Key::Authoring())
        || master->GetLateType() != tyx_cst().QOROlvix3DDocument)
        return E_UNEXPECTED;

    // A derived stream stores the watermark of the source it was made from. If the master now has
    // watermark B and the stream still stores A, the stream is behind.
    const auto follows = [](const SD& sd, const SD& source) {
        return sd.GetStoredSynchroStamp() == source.GetWatermarkStamp();
    };
    const bool tolerant = checks & Tolerant;
    const SD* const older = access.GetSDByKey(Key::AuthoringZYREXGubINZil());
    // A missing older-generation stream is treated like one that is behind. In the tolerant case
    // the answer is S_OK at this point, and the visualisation is not looked at.
    if (!older || !follows(*older, *master))
        return tolerant ? S_OK : E_FAIL;
    const SD* const visualisation = checks & AlsoVisu ? access.GetSDByKey(Key::AuthoringVisu()) : nullptr;
    return YesOrNo(visualisation && !follows(*visualisation, *master)
                   && (tolerant || !follows(*visualisation, *older)));
}

HRESULT Service::CleanComponentAfterFailure(const QORComponentId& component)
{
    const QORIComponent_var object = component.GetObjectInSession();
    // The provider can be null, so it is tested together with the object; a component that has no
    // object in the session gives E_FAIL.
    QORIVrimClientCoreServices* const provider = IxoHandlerQORIVrimClientCoreServicesProvider::Get();
    return object && provider ? provider->CleanComponentAfterFailure(object.Get()) : E_FAIL;
}

HRESULT Service::FillComponentIdWithLightRepRef(const QORComponentId& component)
{
    const QORPLMTypeH type = component.GetPLMType();
    QORIVrimClientCoreServices* const provider = IxoHandlerQORIVrimClientCoreServicesProvider::Get();
    QORBaseUnknown_var entity;
    // The tests run from left to right, so the provider is called only with a valid type. A call
    // that succeeds without delivering an entity is a failure too.
    if (type.IsNull() || !provider || FAILED(provider->CreateLightRepReference(type, entity.Out())) || !entity)
        return E_FAIL;
    // Ties the new entity to the identifier; without this step the light rep-ref would exist but
    // the component would not lead to it.
    return SUCCEEDED(component.AssociateEntity(entity->GetImpl())) ? S_OK : E_FAIL;
}

HRESULT Service::TryForceLinkableStreamsLoad(const QORListPtr<QORBaseUnknown>& components)
{
    const auto engine = QORMakeRef<QORTyxSwitchEngineImpl>();
    // Set on an engine made for this call, so the forced loading does not spread to switches that
    // run in other engines.
    engine->settings.forceLinkableLoads = true;
    // The rules go in before the objects and name two late types, both sent to full edit. There is
    // no default rule for other types.
    for (const QORUnicodeString& type : {tyx_cst().QOROlvix3DDocument, tyx_cst().QORPart})
        QOR_RETURN_IF_FAILED(
            engine->AddLoadingModeRule(QORTyxLoadingModeByTypeRule(type, tyx_cst().AuthoringFullEdit_Mode)));
    for (QORBaseUnknown* component : components)
        static_cast<void>(engine->AddObjectToSwitch(component));  // one that is no rep-ref is not switched

    QORListPtrQORZogSwitchOperation operations;
    // FAILED lets S_FALSE through, so a validation that is only partly positive still leads to the
    // execution. The same list serves both calls and is examined below.
    if (FAILED(engine->Validate(operations)) || FAILED(engine->Execute(operations)))
        return E_FAIL;
    for (const QORZogSwitchOperation* operation : operations) {
        const QORError* const error = operation ? operation->GetAssociatedError() : nullptr;
        // A missing SD is tolerated, since a component need not have the stream that was to be
        // forced. An error object whose return code is no failure is passed over as well, but an
        // empty entry in the list counts as a failure.
        if (!operation || (error && FAILED(error->GetReturnCode()) && error->GetReturnCode() != E_TYX_MissingSD))
            return E_FAIL;
    }
    return S_OK;
}
