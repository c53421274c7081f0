#include "varnholt/base/diagnostics/QORTyxXmlTraces.h"
#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORDocumentPrivateData.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXStreamDescriptorServices.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/system/Paths.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"
#include "varnholt/streams/access/QORTyxStreamDescriptorsMediator.h"
#include "varnholt/streams/access/StreamOperations.h"
#include "varnholt/streams/loading_modes/QORTyxSLDictionary.h"

#include <algorithm>

namespace {

using Access = QORTyxComponentStreamsAccess;
using Foreign = QORTyxNonZYREXStreamDescriptorPrivateServices;
using Key = QORTyxLoadableDataUniqueKey;
using Qualifiers = QORTyxStreamDescriptorQualifiers;
using SD = QORTyxStreamDescriptorObjectImpl;

constexpr std::string_view kNativePersistencyTypes[] = {"QORPart", "model", "QORDrawing", "QORProduct", "QORData"};
constexpr const char* kDefaultForeignType = "DefaultNonZYREXLateType";

void Trace(const Access& access, const char* type, const auto&... texts)
{
    if (QORTyxXmlTraces::IsActive()) {
        const auto element =
            QORTyxXmlTraces::GetTyxXmlTracer("SDMetaTyping", type, ComponentMessage(access.GetRepRef()));
        (*element << ... << texts) << EndXmlMessage;
    }
}

bool IsOlderGenerationArchive(const Qualifiers& stream)
{
    return stream.GetKey().MatchFormatAndRole(Key::Authoring()) && !stream.GetKey().GetPersistencyName().IsEmpty()
           && std::ranges::count(kNativePersistencyTypes, stream.GetPersistencyType().View()) == 0;
}

[[nodiscard]] HRESULT TypeAsUndeclaredFile(const Access& access, const QORUnicodeString& extension, Qualifiers& stream)
{
    if (Foreign::NonZYREXSDDeclaration(extension, tyx_cst().QORNonZYREXDocument, extension) != S_OK) {
        Trace(access, varnholt::trace::kError, "SD Creation FAILED trying to declare forbidden ---PersisType ",
              extension);
        return E_FAIL;
    }
    stream.GetObjectQualifiers().SetPersistencyType(extension);
    stream.GetDefinitionQualifiers().SetLateType(tyx_cst().QORNonZYREXDocument);
    return S_FALSE;
}

QORUnicodeString SuperTypeOf(const QORUnicodeString& type, const QORTyxNonZYREXSDExtensionDefinition& declaration)
{
    const QORUnicodeString& generic = declaration.GetGenericExtension();
    QOR_ASSERT_TEXT(!generic.IsEmpty(), "GenExtType.GetLengthInChar()");
    if (declaration.GetStatus() == QORTyxNonZYREXSDExtensionDefinition::Status::ValidOnExistingType)
        return generic;

    QORUnicodeString superType = Foreign::GetPersistencyTypeOfLateType(type);
    if (superType.IsEmpty()) {
        const bool bFound = Foreign::IsANonZYREXSDType(generic, superType);
        QOR_ASSERT(bFound);
    }
    QOR_ASSERT_TEXT(!superType.IsEmpty(), "!OMSuperType.IsNull()");
    return superType;
}

[[nodiscard]] HRESULT TypeAsForeignFile(const Access& access, Qualifiers& stream)
{
    const QORUnicodeString lateType = stream.GetLateType();
    if (QORTyxVariables::FullDynamicPersistTyping()
        && (lateType == varnholt::kDynamicForeignType || lateType == varnholt::kDynamicLargeFileType))
        return S_OK;

    const bool hasPersistencyType = !stream.GetPersistencyType().IsEmpty();
    const QORUnicodeString type =
        hasPersistencyType && Foreign::GetInheritedTypeName(lateType, nullptr) ? stream.GetPersistencyType() : lateType;
    QORTyxNonZYREXSDExtensionDefinition declaration;
    const HRESULT declared = Foreign::CheckExtensionIsAvailableForNonZYREXStreamDescriptor(type, declaration);
    // A stream of which nothing better is known opens with the default foreign type. That type is kept as it is: being
    // one of the family's own types, it can never be declared at run time, and neither can a refused persistency type.
    if (lateType == kDefaultForeignType
        && (declared == E_TYX_ExtensionNotDeclared || declared == E_TYX_ExtensionDeclarationInError))
        return S_OK;
    if (declared == E_TYX_ExtensionNotDeclared)
        return QORTyxSLDictionary::Get().IsDeclaredLateType(type) ? S_OK : TypeAsUndeclaredFile(access, type, stream);
    if (FAILED(declared))
        return E_FAIL;

    const QORUnicodeString superType = SuperTypeOf(type, declaration);
    if (!hasPersistencyType)
        stream.GetObjectQualifiers().SetPersistencyType(lateType);
    if (stream.GetKey().GetRole() != tyx_cst().Jpeg_64x48)
        stream.GetDefinitionQualifiers().SetLateType(superType);
    return S_OK;
}

bool IsForeign(const QORMetaClass& type)
{
    return type.IsAKindOf(kDefaultForeignType) || type.IsAKindOf(tyx_cst().QORNonZYREXDocument);
}

[[nodiscard]] HRESULT RefuseSecondMain(const Access& access, const QORUnicodeString& reason)
{
    Trace(access, varnholt::trace::kError, "try to add a second SD Authoring with empty role. ", reason, " : Refused");
    return E_FAIL;
}

/// A component has one main authoring stream, but an entity or a relationship may have several foreign ones.
[[nodiscard]] HRESULT CheckSDUniqueness(const Access& access, const Qualifiers& stream)
{
    if (QORTyxVariables::StreamsOnEntities() || !stream.GetKey().MatchFormatAndRole(Key::Authoring()))
        return S_OK;

    bool isFirst = true;
    for (const QORRef<SD>& descriptor : access.GetSDs()) {
        if (!descriptor->GetKey().MatchFormatAndRole(Key::Authoring()))
            continue;
        isFirst = false;
        const QORMetaClass* const type = QORObjectMetaType::find(descriptor->GetLateType());
        if (!type)
            return E_FAIL;
        if (!IsForeign(*type)) {
            return RefuseSecondMain(access, "A SD which do not respect Tundrel requirement is already present on this "
                                            "component with key "
                                                + descriptor->GetKey().GetKeyAsString());
        }
    }
    if (isFirst)
        return S_OK;

    const QORMetaClass* const type = QORObjectMetaType::find(stream.GetLateType());
    if (!type)
        return E_FAIL;
    if (!IsForeign(*type)) {
        return RefuseSecondMain(
            access,
            "A SD already exists with format 1 and role '' and respects Tundrel requirements, but new SD doesn't");
    }
    const bool isEntity = access.GetComponentId().IsMatchingCoreBehavior(QORPLMCoreBehavior::RepReference) == S_FALSE;
    return isEntity ? S_OK : RefuseSecondMain(access, "Not an E/R component");
}

[[nodiscard]] HRESULT CheckUniqueFormatAndRole(const Access& access, const Key& key)
{
    const auto isAlike = [&](const Key* unique) { return key.MatchFormatAndRole(*unique); };
    const auto uniqueKeys = {&Key::AuthoringZYREXGubINZil(), &Key::AuthoringDerivedFromCollaborative(),
                             &Key::AuthoringVisu(), &Key::AuthoringVisuZYREXGubINZil(),
                             &Key::AuthoringVisuDerivedFromCollaborative()};
    if (std::ranges::none_of(uniqueKeys, isAlike) || !access.GetSDByFormatAndRole(key.GetFormat(), key.GetRole()))
        return S_OK;
    Trace(access, varnholt::trace::kError,
          "try to add a second SD with same format & role than an unique SD already present. SD key : ",
          key.GetKeyAsString(), " : Refused");
    return E_FAIL;
}

[[nodiscard]] HRESULT CheckPersistencyName(const Access& access, const Qualifiers& stream)
{
    if (!QORTyxVariables::CheckFileNameAtAddSD() || CheckFileName(stream.GetKey().GetPersistencyName()) == S_OK
        || QORTyxNonZYREXStreamDescriptorServices::IsANonZYREXSDType(stream.GetLateType()))
        return S_OK;
    return QORTyxErrorContext(access.GetComponentId())
        .LogSDError(E_FAIL, stream.GetKey(), stream.GetLateType(), "ADD_SD", "ERR_TYX_SD_013", QORErrorType::Error);
}

[[nodiscard]] HRESULT CheckKeyIsFree(const Access& access, const Qualifiers& stream)
{
    const Key& key = stream.GetKey();
    if (!QOR_CHECK_TEXT(
            key.IsValid(QORTyxAreDevelopmentChecksActive() ? QORTyxKeyCheck::Declared : QORTyxKeyCheck::Rules),
            "key.IsValid(QORBoolean(QORTyxHeavyDebugChecks()) )"))
        return E_INVALIDARG;

    const Key lookup = key.IsPersistencyNameMeaningLess() ? Key(key.GetFormat(), key.GetRole()) : key;
    if (access.GetSDByKey(lookup) || access.GetMediator()->IsSDUnderDeletion(key))
        return varnholt::RefuseStream(E_INVALIDARG, access, key, "SD_CREATE", "ERR_TYX_SD_002", stream.GetLateType());
    return S_OK;
}

void MarkAsLocalStorage(SD& descriptor, FD::FileDescriptionBehavior behavior)
{
    descriptor.SetExtendedKind(behavior, false);
    QORHovUrl pointed;
    if (behavior == FD::FileDescriptionBehavior::LockedCopy && descriptor.GetIndexUrl().IsSet()
        && SUCCEEDED(QORHovFileDescriptionServices::GetPointedUrl(descriptor.GetIndexUrl(), pointed)) && pointed.IsSet()
        && QORHovUrlAndStreamManager::SupportFileAccess(pointed) == S_OK)
        descriptor.GetPrivateData().lockedFile = pointed;
}

}  // namespace

HRESULT Access::PrivAddStreamDescriptor(const Qualifiers& qualifiers, QORRef<SD>& added) const
{
    const QORComponentId& CID = GetComponentId();
    QOR_ASSERT(!!CID || IsInNoVRIMMode());
    added.Reset();
    if (QORTyxXmlTraces::IsActive()) {
        Trace(*this, varnholt::trace::kInfo, "PrivAddStreamDescriptor : ", qualifiers.GetKey().GetKeyAsString(), "+",
              qualifiers.GetLateType(), " ---PersisType ", qualifiers.GetPersistencyType());
    }

    Qualifiers stream = qualifiers;
    QOR_RETURN_IF_FAILED(CheckSDMetaTyping(stream));
    QOR_RETURN_IF_FAILED(CheckSDUniqueness(*this, stream));
    QOR_RETURN_IF_FAILED(CheckUniqueFormatAndRole(*this, stream.GetKey()));
    QOR_RETURN_IF_FAILED(CheckPersistencyName(*this, stream));
    QOR_RETURN_IF_FAILED(CheckKeyIsFree(*this, stream));
    auto* const definition = QORTyxSLDictionary::Get().FindSDDefinition(stream.GetDefinitionQualifiers());
    if (!definition) {
        return varnholt::RefuseStream(E_INVALIDARG, *this, stream.GetKey(), "SD_CREATE", "ERR_TYX_SD_003",
                                      stream.GetLateType());
    }

    added = QORMakeRef<SD>(CID, stream.GetDefinitionQualifiers(), *definition, stream.GetObjectQualifiers());
    if (FD::FileDescriptionBehavior behavior; stream.UsedAsLocalStorage(behavior))
        MarkAsLocalStorage(*added, behavior);
    GetMediator()->GetSDs().push_back(added);
    return GetMediator()->ElectGlobalMaster();
}

HRESULT Access::CheckSDMetaTyping(Qualifiers& qualifiers) const
{
    if (QORTyxVariables::StreamsOnEntities() && qualifiers.GetKey().GetRole() == tyx_cst().Archive) {
        if (varnholt::IsDefined<"TYX_FORCE_ARCHIVEDOCUMENT_ON_ARCHIVE">())
            qualifiers.GetDefinitionQualifiers().SetLateType(tyx_cst().ArchiveDocument);
        return S_OK;
    }

    const QORUnicodeString& LateType = qualifiers.GetLateType();
    QOR_ASSERT(!LateType.IsNull());
    if (LateType == tyx_cst().QORGubArchiveDocument && !IsOlderGenerationArchive(qualifiers)) {
        Trace(*this, varnholt::trace::kError, "SD Creation FAILED on latetype QORGubArchiveDocument");
        return E_INVALIDARG;
    }
    // Both kinds keep their late type, whatever file they hold.
    if (LateType == tyx_cst().QORGubArchiveDocument || IsOlvixLateType(LateType))
        return S_OK;
    return TypeAsForeignFile(*this, qualifiers);
}

HRESULT Access::AttachClipboardDocument(const Key& key, QORDocument& document) const
{
    if (GetSDByKey(key))
        return E_FAIL;
    const QORDocumentPrivateData* const data = document.GetPrivateData();
    if (!data || !data->Has(QORDocumentPrivateData::Flag::ClipboardDocument) || data->GetStreamDescriptor()
        || !key.IsValid(QORTyxKeyCheck::Declared))
        return E_INVALIDARG;

    QORHovUrl url;
    // A document without a file is given no address.
    static_cast<void>(QORHovUrlUtils::FromNativeFilePathToUrl(document.StorageName(), url));
    const Qualifiers stream(key, document.GetType(), url, 0, 0, {});
    QOR_ASSERT_TEXT(
        !QORTyxSLDictionary::Get().FindSDDefinitionExact({key.GetFormat(), key.GetRole(), stream.GetLateType()}),
        "!SDDef");
    QORTyxStreamDescriptorsMediator* const mediator = FindOrCreateMediator();
    if (!mediator)
        return E_FAIL;

    const auto definition =
        QORMakeRef<QORTyxStreamDescriptorDefinition>(stream.GetDefinitionQualifiers(), false, QORFullLoad);
    const auto descriptor =
        QORMakeRef<SD>(GetComponentId(), stream.GetDefinitionQualifiers(), *definition, stream.GetObjectQualifiers());
    mediator->GetSDs().push_back(descriptor);
    return descriptor->AttachDocument(&document, SD::AttachMode::New);
}

HRESULT __TESTONLY_QORTyxAttachClipboardDocument(const QORComponentId& component, const Key& key, QORDocument& document)
{
    return Access(component).AttachClipboardDocument(key, document);
}
