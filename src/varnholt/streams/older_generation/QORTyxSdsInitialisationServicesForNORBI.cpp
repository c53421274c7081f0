#include "varnholt/streams/older_generation/QORTyxSdsInitialisationServicesForNORBI.h"

#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/base/settings/QORTyxKey.h"
#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/document/containers/QORTyxWDoc.h"
#include "varnholt/document/identity/QORDocEnvManager.h"
#include "varnholt/document/identity/QORDocId.h"
#include "varnholt/document/identity/QORPLMDocEnvToolBox.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/services/QORTyxDocServices.h"
#include "varnholt/loading/stream_reading/QORITyxStreamQueryEngine.h"
#include "varnholt/platform/collections/CORBAAny.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/storage/QORILockBytes.h"
#include "varnholt/platform/system/Switches.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"
#include "varnholt/relations/tables/QORTyxComponentTablesMediator.h"
#include "varnholt/storage/managers/QORStorageManager.h"
#include "varnholt/storage/open_save/QORTyxDocumentPersistService.h"
#include "varnholt/storage/open_save/QORTyxPrivatePersistServices.h"
#include "varnholt/storage/properties/QORIProperty.h"
#include "varnholt/storage/properties/QORTyxPropertyServices.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/access/QORTyxStreamDescriptorsMediator.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/streams/older_generation/AuthoringFromUrl.h"

#include <algorithm>

namespace {

using Access = QORTyxComponentStreamsAccess;
using Key = QORTyxLoadableDataUniqueKey;
using SD = QORTyxStreamDescriptorObjectImpl;
using Services = QORTyxSdsInitialisationServicesForNORBI;

constexpr std::string_view kGubTypes[] = {"QORPart", "QORShape", "QORDrawing", "QORMaterial", "fea", "QORSwl"};
constexpr std::string_view kOtherImportedTypes[] = {"vmz", "model", "txt", "xls", "xlsx", "xlsm"};

bool IsGubDocumentType(std::string_view type)
{
    return std::ranges::count(kGubTypes, type) > 0;
}

bool IsMigratedType(const QORUnicodeString& type)
{
    return IsGubDocumentType(type) || type == tyx_cst().QORProduct;
}

bool AcceptsType(const Key& key, const QORUnicodeString& type)
{
    if (key == Key::AuthoringZYREXGub())
        return IsMigratedType(type);
    return (key == Key::Authoring() || key == Key::AuthoringZYREXGubINZil())
           && (IsGubDocumentType(type) || std::ranges::count(kOtherImportedTypes, type.View()) > 0);
}

/// The mode in which the older-generation data of a newer-generation rep-ref is worked on.
const QORUnicodeString& GubINZilWorkingMode()
{
    return QORTyxVariables::GubINZilFullAccess() ? tyx_cst().AuthoringFullEdit_Mode : tyx_cst().GubINZil_Mode;
}

const QORUnicodeString& FirstModeOf(const Key& key)
{
    return key == Key::AuthoringZYREXGub() ? tyx_cst().Migration_Mode : tyx_cst().AuthoringFullEdit_Mode;
}

std::optional<QORUnicodeString> ReadMode(const Access& access)
{
    QORUnicodeString mode;
    return SUCCEEDED(access.GetCurrentLoadingMode(mode)) ? std::optional(mode) : std::nullopt;
}

void EnterMode(const Access& access, const QORUnicodeString& from, const QORUnicodeString& mode)
{
    const HRESULT hr = from == mode ? S_OK : access.SetCurrentLoadingMode(mode);
    QOR_ASSERT(SUCCEEDED(hr));
}

[[nodiscard]] HRESULT RefuseExistingSD(const Access& access, const Key& key, const QORUnicodeString& lateType)
{
    return QORTyxErrorContext(access.GetComponentId())
        .DumpSDError(E_INVALIDARG, key, lateType, "SD_OPERATE", "ERR_TYX_SD_002", QORErrorType::Critical);
}

[[nodiscard]] HRESULT LoadGlobally(QORDocument& document)
{
    if (QORIsDocumentGloballyLoaded(&document) == S_OK)
        return S_OK;
    return FAILED(QORTyxPrivatePersistServices::SwitchToGloballyLoaded(&document)) ? E_INVALIDARG : S_OK;
}

void MarkAsImported(QORDocument& document, const Key& iKey)
{
    const QORIProperty_var summary = QORTyxPropertyServices::RetrieveQORSummaryInformation(&document, false);
    if (!summary)
        return;
    const bool staysOlder = !iKey.GetRole().IsEmpty();
    summary->define_property(tyx_cst().ZYREXGubINZil, CORBAAny(std::int32_t{staysOlder}));
    if (staysOlder) {
        QOR_ASSERT(iKey.GetRole() == tyx_cst().ZYREXGubINZil || iKey.GetRole() == tyx_cst().ZYREXGub);
        return;
    }

    QORUnicodeString BuildInfo;
    const HRESULT computed = QORTyxPropertyServices::ComputesLastSaveVersionPropertyValue(BuildInfo);
    QOR_ASSERT(computed == S_OK);
    const QORUnicodeString kind = varnholt::IsDefined<"NORBI_InternalBrev_Container">() ? "2" : "1";
    summary->define_property("NORBIFromGubLevel", summary->get_property_value(theQORTyxKey._LastSaveVersion));
    summary->define_property(theQORTyxKey._LastSaveVersion, CORBAAny(BuildInfo));
    summary->define_property("NORBIDocument", CORBAAny(kind));
    if (summary->is_property_defined("ZilToGubDowngraded"))
        summary->delete_property("ZilToGubDowngraded");
}

std::unique_ptr<QORHovURLConnection> TakeConnection(QORDocument& document, SD* source)
{
    QORTyxWDoc view(document);
    std::unique_ptr<QORHovURLConnection> connection = view.GetURLConnection();
    if (!connection && source)
        connection = source->GetURLConnection();
    if (connection)
        // Without a release it only forgets the connection, taken above.
        static_cast<void>(view.UnPlugURLConnection(false));
    return connection;
}

struct Attachment {
    int stamp = 0;
    /// An SD that exists takes the late type and the stamp.
    bool migrate = false;
    /// Where the document comes from.
    SD* source = nullptr;
};

[[nodiscard]] HRESULT AttachDocumentToSD(const Access& access, const Key& key, const QORUnicodeString& lateType,
                                         QORDocument& document, const Attachment& how = {})
{
    if (!access.IsUsable())
        return E_FAIL;
    const bool hadConnection = QORTyxWDoc(document).GetURLConnection() != nullptr;
    const std::unique_ptr<QORHovURLConnection> connection = TakeConnection(document, how.source);
    // Until the descriptor takes the document, a refusal gives the document back the connection to its file.
    varnholt::ScopeExit giveBack([&] {
        if (hadConnection && connection)
            static_cast<void>(QORTyxWDoc(document).PlugURLConnection(*connection));  // on the way out of a refusal
    });
    QORRef<SD> sd = access.GetSDByKey(key);
    const bool retype = sd && how.migrate;
    if (retype && sd->GetDocument())
        return E_UNEXPECTED;
    if (!sd
        && (!key.IsValid(QORTyxKeyCheck::Declared)
            || FAILED(access.PrivAddStreamDescriptor({key, lateType, QORHovUrl(), 0, 0, {}}, sd))))
        return E_FAIL;

    QORIDocId_var id;
    if (FAILED(QORPLMDocEnvToolBox::GetDocIdFromComponentId(access.GetComponentId(), key.GetFormat(), key.GetRole(),
                                                            lateType, id.Out()))
        || FAILED(sd->AttachDocument(&document, SD::AttachMode::Reloaded, how.source)))
        return E_FAIL;
    giveBack.Dismiss();
    const HRESULT renamed = document.SetDocId(id.Get());
    document.SetSaveFlag(false);
    sd->MarkSDAsModifiedSinceLastStreamOperation(
        varnholt::BoolVariable<"TYX_PROPAGATETOVRIMINATTACHDOCUMENTFORNORBI", true>());
    QOR_RETURN_IF_FAILED(renamed);

    MarkAsImported(document, key);
    if (connection)
        QOR_RETURN_IF_FAILED(sd->SetCurrentSDStreamAccess(*connection));
    return retype ? sd->RetypeAfterPLMImport(lateType, how.stamp) : S_OK;
}

[[nodiscard]] HRESULT SwitchAuthoringToSD(const Access& access, const Key& from, const Key& to,
                                          const QORUnicodeString& targetMode)
{
    SD* const source = access.GetSDByKey(from);
    const QORRef<QORDocument> document = source ? source->GetDocument() : nullptr;
    if (!document || access.GetSDByKey(to))
        return E_INVALIDARG;
    const std::optional<QORUnicodeString> mode = ReadMode(access);
    if (!mode)
        return E_FAIL;
    static_cast<void>(source->DetachDocument(true));  // never fails
    if (FAILED(AttachDocumentToSD(access, to, source->GetLateType(), *document, {.source = source})))
        return E_FAIL;
    EnterMode(access, *mode, targetMode);
    return S_OK;
}

[[nodiscard]] HRESULT CompleteMigration(QORBaseUnknown& repRef, const Key& target)
{
    const Access access(&repRef);
    if (ReadMode(access) != tyx_cst().Migration_Mode)
        return E_FAIL;
    return SwitchAuthoringToSD(access, Key::AuthoringZYREXGub(), target,
                               target == Key::Authoring() ? tyx_cst().AuthoringFullEdit_Mode : GubINZilWorkingMode());
}

/// Opens the stored document of an SD as a file of its own, not attached to it.
[[nodiscard]] HRESULT OpenAside(SD& sd, QORDocument*& document)
{
    using Engine = QORITyxStreamQueryEngine;
    QORRef<QORILockBytes2> stream;
    if (FAILED(Engine::QueryOneStream(&sd, Engine::AnyLateType | Engine::AcceptAuthoring, stream)) || !stream)
        return E_UNEXPECTED;
    const auto id = QORMakeRef<QORDocId>(QORTyxGetFileDocEnvironment(), QORUuid().ToString() + "." + sd.GetLateType(),
                                         sd.GetLateType());
    const varnholt::ScopedValue global(QORStorageManager::_LoadMode, QORLoadMode::Global);
    std::unique_ptr<QORHovURLConnection> connection;
    QOR_RETURN_IF_FAILED(QORHovUrlAndStreamManager::OpenConnection(sd.GetIndexUrl(), connection));
    QOR_RETURN_IF_FAILED(QORTyxDocumentPersistService().OpenDocumentFromComponentIdDocIdAndUrlConnection(
        document, sd.GetComponentId(), *id, *connection));
    return document ? S_OK : E_UNEXPECTED;
}

}  // namespace

HRESULT Services::InitComponentFromPhase1Stream(QORBaseUnknown& repRef, const QORUnicodeString& lateType,
                                                const QORHovUrl& url)
{
    if (!url.IsSet() || !IsGubDocumentType(lateType))
        return E_INVALIDARG;
    return Access(&repRef).InitForCreation(lateType, url, nullptr);
}

HRESULT Services::InitComponentFromUrl(QORBaseUnknown& repRef, const Key& key, const QORUnicodeString& lateType,
                                       const QORHovUrl& url)
{
    if ((key != Key::Authoring() && key != Key::AuthoringZYREXGubINZil()) || !url.IsSet()
        || (!IsGubDocumentType(lateType) && lateType != tyx_cst().model))
        return E_INVALIDARG;
    return varnholt::InitAuthoringFromUrl(Access(&repRef), key, lateType, {}, url);
}

HRESULT Services::InitRepRefWithPhase1Document(QORBaseUnknown& repRef, const QORUnicodeString& iAuthoringType,
                                               QORDocument* iDocument)
{
    if (!iDocument || iDocument->IsNull())
        return E_INVALIDARG;
    QOR_ASSERT(iAuthoringType == iDocument->GetType());  // the caller's contract
    return InitRepRefWithGubDocument(Access(&repRef).GetComponentId(), Key::Authoring(), *iDocument);
}

HRESULT Services::InitRepRefWithGubDocument(const QORComponentId& component, const Key& key, QORDocument& document)
{
    if (!component || document.IsNull() || !AcceptsType(key, document.GetType()))
        return E_INVALIDARG;
    const Access access(component);
    if (access.GetSDByKey(key))
        return RefuseExistingSD(access, key, document.GetType());

    HRESULT hr = access.CreateMediator();
    QOR_ASSERT(SUCCEEDED(hr));
    // Whether a stream descriptor can be made for the key and the type is for the dictionary's declarations and the
    // component to say, and whether it takes the document for the document's checker: a refusal takes back the
    // descriptor made here while it holds no document, and the mediator made here with its mode, so that the rep-ref
    // is as it was and may be given another document.
    varnholt::ScopeExit takeBack([&] {
        QORTyxStreamDescriptorsMediator* const mediator = access.FindMediator();
        if (!mediator)
            return;
        if (const QORRef<SD> made = access.GetSDByKey(key); made && !made->GetDocument()) {
            std::erase(mediator->GetSDs(), made);
            static_cast<void>(mediator->ElectGlobalMaster());  // always S_OK
        }
        if (mediator->GetSDs().empty())
            delete mediator;
    });
    hr = access.SetCurrentLoadingMode(tyx_cst().PLM_Mode);
    QOR_CHECK(SUCCEEDED(hr));
    // A container that cannot be read is told by its load, and the document is taken as it is.
    static_cast<void>(LoadGlobally(document));
    if (FAILED(AttachDocumentToSD(access, key, document.GetType(), document)))
        return E_FAIL;
    takeBack.Dismiss();
    return access.SetCurrentLoadingMode(FirstModeOf(key));
}

HRESULT Services::ReInitRepRefWithNewDocument(QORBaseUnknown& repRef)
{
    const SD* const sd = Access(&repRef).GetSDByKey(Key::Authoring());
    QORDocument* document = nullptr;
    if (!sd || FAILED(QORDocumentServices::New(sd->GetLateType(), document)))
        return E_FAIL;
    return ReInitRepRefWithPhase1Document(repRef, *document);
}

HRESULT Services::ReInitRepRefWithPhase1Document(QORBaseUnknown& repRef, QORDocument& document)
{
    const Access access(&repRef);
    const std::optional<QORUnicodeString> mode = ReadMode(access);
    if (document.IsNull() || !mode)
        return E_INVALIDARG;
    const QORRef<SD> main = access.GetMainAuthoringSD(true);
    if (!main)
        return E_FAIL;
    if (mode != tyx_cst().PLM_Mode) {
        if (main->GetDocument() == &document)
            return E_INVALIDARG;
        if (FAILED(access.SwitchToLoadingMode(tyx_cst().PLM_Mode)))
            return E_FAIL;
    }
    QOR_RETURN_IF_FAILED(LoadGlobally(document));
    if (!document.IsAKindOf(main->GetLateType()))
        return E_INVALIDARG;

    QOR_RETURN_IF_FAILED(
        QORTyxComponentUnsafeTransformer(access.GetComponentId()).FlushRelationalViewDuringMigration());
    if (FAILED(AttachDocumentToSD(access, main->GetKey(), main->GetLateType(), document)))
        return E_FAIL;
    return access.SetCurrentLoadingMode(FirstModeOf(main->GetKey()));
}

HRESULT Services::ReInitRepRefWithPhase1DocumentForUpdate(QORBaseUnknown& repRef)
{
    return Update(repRef, UpdateMode::Plain);
}

HRESULT Services::ReInitRepRefWithPhase1DocumentForUpdateAndTransform(QORBaseUnknown& repRef, bool intoGubINZil)
{
    return Update(repRef, intoGubINZil ? UpdateMode::TransformIntoGubINZil : UpdateMode::Transform);
}

HRESULT Services::ReinitForUpdateAndPromoteFromZYREXGubToZYREXZil(QORBaseUnknown& repRef)
{
    return Update(repRef, UpdateMode::Promote);
}

HRESULT Services::Update(QORBaseUnknown& repRef, UpdateMode updateMode)
{
    const varnholt::ScopedValue running(_UpdateMode, updateMode);
    const bool intoGubINZil = updateMode == UpdateMode::TransformIntoGubINZil;
    const bool transforms = intoGubINZil || updateMode == UpdateMode::Transform;

    const Access access(&repRef);
    std::optional<QORUnicodeString> mode = ReadMode(access);
    const QORRef<SD> main = access.GetMainAuthoringSD(true);
    if (!mode || !main || main->GetRole() == tyx_cst().ZYREXGub || (transforms && !main->GetRole().IsEmpty()))
        return E_INVALIDARG;
    QORRef<SD> source = access.GetSDByKey(Key::AuthoringZYREXGub());
    if (!source && intoGubINZil) {
        source = access.GetSDByKey(Key::AuthoringZYREXGubINZil());
        _UpdateMode = UpdateMode::KeepGubINZil;
    }
    if (!source || (source->GetLateType() != main->GetLateType()) != transforms
        || (mode != tyx_cst().PLM_Mode && (main->GetDocument() || source->GetDocument())))
        return E_INVALIDARG;

    const bool movesDocument = _UpdateMode != UpdateMode::KeepGubINZil;
    QOR_RETURN_IF_FAILED(movesDocument ? TakeGubDocument(repRef, main->GetKey(), source->GetLateType())
                                       : access.DeleteSD(Key::Authoring(), true));
    const QORUnicodeString& target = intoGubINZil ? GubINZilWorkingMode() : tyx_cst().AuthoringFullEdit_Mode;
    mode = ReadMode(access);
    if (!mode)
        return E_INVALIDARG;
    if (mode == target)
        return S_OK;
    // Without full access to the older-generation data its mode is refused unless the switch is told otherwise.
    return movesDocument ? access.SetCurrentLoadingMode(target)
                         : access.SwitchToLoadingMode(target, QORTyxSwitchOption::AcceptGubINZilMode);
}

HRESULT Services::TakeGubDocument(QORBaseUnknown& repRef, const Key& mainKey, const QORUnicodeString& lateType)
{
    const Access access(&repRef);
    int stamp = 0;
    QORDocument* document = nullptr;
    QOR_RETURN_IF_FAILED(
        PrepareGubDocumentToZilMigration(access.GetComponentId(), Key::AuthoringZYREXGub(), stamp, document));
    if (_UpdateMode == UpdateMode::Promote || _UpdateMode == UpdateMode::TransformIntoGubINZil)
        return DemoteAndAttachGubDocumentToNew(repRef, lateType, *document, stamp);
    return AttachDocumentToSD(access, mainKey, lateType, *document,
                              {.stamp = stamp, .migrate = _UpdateMode == UpdateMode::Transform});
}

HRESULT Services::DemoteAndAttachGubDocumentToNew(QORBaseUnknown& repRef, const QORUnicodeString& lateType,
                                                  QORDocument& document, int stamp)
{
    const bool intoGubINZil = _UpdateMode == UpdateMode::TransformIntoGubINZil;
    const Key& oldKey = intoGubINZil ? Key::Authoring() : Key::AuthoringZYREXGubINZil();
    const Key& newKey = intoGubINZil ? Key::AuthoringZYREXGubINZil() : Key::Authoring();
    const Access access(&repRef);
    if (!access.GetSDByKey(oldKey))
        return E_INVALIDARG;
    if (access.GetSDByKey(newKey))
        return RefuseExistingSD(access, newKey, lateType);
    SD* const source = access.GetSDByKey(Key::AuthoringZYREXGub());
    if (!source)
        return E_INVALIDARG;

    const std::optional<QORUnicodeString> mode = ReadMode(access);
    if (!mode
        || (mode != GubINZilWorkingMode()
            && FAILED(access.SwitchToLoadingMode(GubINZilWorkingMode(), QORTyxSwitchOption::AcceptGubINZilMode))))
        return E_FAIL;
    static_cast<void>(source->DetachDocument(true));  // never fails
    if (FAILED(AttachDocumentToSD(access, newKey, lateType, document, {stamp, intoGubINZil, source})))
        return E_FAIL;
    return access.DeleteSD(oldKey, true);
}

HRESULT Services::PrepareGubDocumentToZilMigration(const QORComponentId& component, const Key& key, int& stamp,
                                                   QORDocument*& document)
{
    stamp = 0;
    const Access access(component);
    SD* const sd = access.GetSDByKey(key);
    document = sd ? access.GetDocumentByKey(key) : nullptr;
    if (!sd || (document && document->IsNull()))
        return E_INVALIDARG;
    QORHovUrl url;
    sd->GetIndexUrlAndStamp(url, stamp);
    if (!document)
        QOR_RETURN_IF_FAILED(OpenAside(*sd, document));
    QOR_RETURN_IF_FAILED(LoadGlobally(*document));

    std::unique_ptr<QORHovURLConnection> connection = QORTyxWDocStreamAccess(*document).GetURLConnection();
    if (!connection)
        QOR_RETURN_IF_FAILED(QORHovUrlAndStreamManager::OpenConnection(url, connection));
    QORTyxWDoc view(*document);
    QOR_RETURN_IF_FAILED(view.UnPlugURLConnection(true));
    QOR_RETURN_IF_FAILED(view.PlugURLConnection(*connection));
    return QORTyxComponentUnsafeTransformer(component).FlushRelationalViewDuringMigration();
}

HRESULT Services::DemoteToZYREXGub(const QORComponentId& component)
{
    const Access access(component);
    if (access.GetSDByKey(Key::Authoring()))
        return RefuseExistingSD(access, Key::Authoring(), {});
    const std::optional<QORUnicodeString> mode = ReadMode(access);
    if (!mode)
        return E_FAIL;
    const Key& oldKey = Key::AuthoringZYREXGubINZil();
    SD* const source = access.GetSDByKey(oldKey);
    if (!source)
        return E_INVALIDARG;
    if (mode != GubINZilWorkingMode() && FAILED(access.SwitchToLoadingMode(tyx_cst().PLM_Mode)))
        return E_FAIL;

    int stamp = 0;
    QORDocument* document = nullptr;
    QOR_RETURN_IF_FAILED(PrepareGubDocumentToZilMigration(component, oldKey, stamp, document));
    static_cast<void>(source->DetachDocument(true));  // never fails
    QOR_RETURN_IF_FAILED(AttachDocumentToSD(access, Key::AuthoringZYREXGub(), source->GetLateType(), *document,
                                            {.stamp = stamp, .source = source}));
    EnterMode(access, ReadMode(access).value_or(*mode), tyx_cst().Migration_Mode);
    access.GetSDByKey(Key::AuthoringZYREXGub())->SetFlag(SD::NeverDeleted | SD::DocumentDetached);
    const HRESULT hr = access.DeleteSD(oldKey, true);
    QOR_CHECK(SUCCEEDED(hr));
    return hr;
}

HRESULT Services::UpdateZYREXGubFromGubDocument(QORBaseUnknown& repRef, QORDocument& document)
{
    const Access access(&repRef);
    if (document.IsNull() || !IsMigratedType(document.GetType())
        || (!access.GetSDByKey(Key::Authoring()) && !access.GetSDByKey(Key::AuthoringZYREXGubINZil())))
        return E_INVALIDARG;
    const std::optional<QORUnicodeString> mode = ReadMode(access);
    if (!mode)
        return E_FAIL;
    SD* const sd = access.GetSDByKey(Key::AuthoringZYREXGub());
    if (!sd)
        return E_INVALIDARG;
    if (mode != GubINZilWorkingMode() && FAILED(access.SwitchToLoadingMode(tyx_cst().PLM_Mode)))
        return E_FAIL;
    static_cast<void>(sd->DetachDocument(true));  // never fails
    return AttachDocumentToSD(access, Key::AuthoringZYREXGub(), sd->GetLateType(), document);
}

HRESULT Services::CompleteMigrationAndSwitchAuthoring(QORBaseUnknown& repRef)
{
    return CompleteMigration(repRef, Key::Authoring());
}

HRESULT Services::CompleteMigrationAndSwitchAuthoringToZYREXGubINZil(QORBaseUnknown& repRef)
{
    return CompleteMigration(repRef, Key::AuthoringZYREXGubINZil());
}

HRESULT Services::IsRepRefMigrable(QORBaseUnknown& repRef)
{
    const Access access(&repRef);
    if (!access.IsUsable())
        return E_FAIL;
    return YesOrNo(access.GetSDByKey(Key::AuthoringZYREXGub()) && !access.GetMainAuthoringSD(false));
}

HRESULT Services::GetDocumentFromSD(QORBaseUnknown& repRef, const QORTyxStreamDescriptorFormat& format,
                                    const QORUnicodeString& role, QORDocument*& document)
{
    const SD* const sd = Access(&repRef).GetSDByFormatAndRole(format, role);
    document = sd ? QORAddRefed(sd->GetDocument()) : nullptr;
    return document ? S_OK : E_FAIL;
}

HRESULT Services::GetLateTypeFromSD(QORBaseUnknown& repRef, const QORTyxStreamDescriptorFormat& format,
                                    const QORUnicodeString& role, QORUnicodeString& lateType)
{
    const SD* const sd = Access(&repRef).GetSDByFormatAndRole(format, role);
    lateType = sd ? sd->GetLateType() : QORUnicodeString();
    return sd ? S_OK : E_FAIL;
}
