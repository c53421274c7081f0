#include "varnholt/streams/representations/QORTyxRepRefLoadingServices.h"

#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/exchange/foreign/QORITyxNonZYREXDocument.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXSDExtensionDefinition.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXStreamAccess.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXStreamDescriptorServices.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/access/StreamResults.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/streams/loading_modes/QORTyxSLDictionary.h"
#include "varnholt/streams/representations/StreamDocuments.h"

namespace {

using Access = QORTyxComponentStreamsAccess;
using Key = QORTyxLoadableDataUniqueKey;
using Services = QORTyxRepRefLoadingServices;

[[nodiscard]] HRESULT FindDeclaration(const QORUnicodeString& extension,
                                      QORTyxNonZYREXSDExtensionDefinition& declaration)
{
    return QORTyxNonZYREXStreamDescriptorServices::CheckExtensionIsAvailableForNonZYREXStreamDescriptor(extension,
                                                                                                        declaration);
}

bool IsNativeType(const QORUnicodeString& type)
{
    return QORTyxSLDictionary::Get().IsDeclaredLateType(type);
}

bool IsDynamicType(const QORUnicodeString& lateType)
{
    return lateType == varnholt::kDynamicForeignType || lateType == varnholt::kDynamicLargeFileType;
}

}  // namespace

struct Services::ExtendedFile {
    const QORUnicodeString& persistencyType;
    const QORUnicodeString& persistencyName;
    const QORHovUrl& url;

    Key GetKey() const { return Key(QORTyxStreamDescriptorFormat_Authoring, tyx_cst().EXTENDED, persistencyName); }
    bool HasLargeFileAddress() const { return QORHovUrlAndStreamManager::SupportLargeFile(url) == S_OK; }
};

Services::DynSDType Services::_DynSDType = DynSDType::None;

HRESULT Services::AddExtendedSDForRepRef(QORBaseUnknown* repRef, const QORUnicodeString& persistencyType,
                                         const QORUnicodeString& persistencyName, const QORHovUrl& url, int)
{
    const ExtendedFile file{persistencyType, persistencyName, url};
    const HRESULT result = CheckAndAddExtendedSD(repRef, file);
    return FAILED(result) ? FormatSDCreationError(repRef, file, result) : S_OK;
}

HRESULT Services::AddDynamicExtendedSD(QORBaseUnknown* repRef, const QORUnicodeString& persistencyType,
                                       const QORUnicodeString& persistencyName, const QORHovUrl& url, bool largeFile,
                                       Key& key)
{
    const varnholt::ScopedValue intent(_DynSDType, largeFile ? DynSDType::LargeFile : DynSDType::Plain);
    return AddExtendedSDToRepRef(repRef, largeFile ? varnholt::kDynamicLargeFileType : varnholt::kDynamicForeignType,
                                 {persistencyType, persistencyName, url}, key);
}

HRESULT Services::AddExtendedSDToRepRefForPendrel(QORBaseUnknown* repRef, const QORUnicodeString& persistencyType,
                                                  const QORUnicodeString& persistencyName, const QORHovUrl& url)
{
    Key key;
    return AddDynamicExtendedSD(repRef, persistencyType, persistencyName, url, false, key);
}

HRESULT Services::GetExtendedContent(QORBaseUnknown* repRef, const Key& key, QORITyxNonZYREXStreamDescriptor*& content)
{
    QOR_ASSERT_TEXT(repRef, "iRepRef != NULL");  // the caller's contract
    content = nullptr;
    QOR_RETURN_IF_FAILED(SwitchARepRef(*repRef, tyx_cst().AuthoringFullExtended_Mode));
    const Access::SD* const sd = Access(repRef).GetSDByKey(key);
    if (!sd || !sd->GetDocument())
        return E_FAIL;
    content = QORHandle<QORITyxNonZYREXStreamDescriptor>(sd->GetDocument()).Detach();
    return content ? S_OK : E_NOINTERFACE;
}

HRESULT Services::AddExtendedSDToRepRef(QORBaseUnknown* repRef, const QORUnicodeString& lateType,
                                        const ExtendedFile& file, Key& key)
{
    const HRESULT result = CheckAndAddDynExtendedSD(repRef, lateType, file);
    if (FAILED(result))
        return FormatSDCreationError(repRef, file, result);
    if (!Access(repRef).GetSDByKey(file.GetKey()))
        return FormatSDCreationError(repRef, file, E_FAIL);
    key = file.GetKey();
    return S_OK;
}

HRESULT Services::CheckAndAddDynExtendedSD(QORBaseUnknown* repRef, const QORUnicodeString& lateType,
                                           const ExtendedFile& file)
{
    if (lateType.IsEmpty())
        return E_FAIL;
    if (!QORObjectMetaType::find(lateType))
        return E_TYX_UnknownLateType;
    if (!varnholt::IsForeignLateType(lateType))
        return E_TYX_LateTypeNotForeign;

    const bool fullyDynamic = QORTyxVariables::FullDynamicPersistTyping();
    const QORUnicodeString& type = file.persistencyType;
    QORTyxNonZYREXSDExtensionDefinition declaration;
    if (const HRESULT declared = FindDeclaration(type, declaration); declared == E_TYX_ExtensionNotDeclared) {
        if (IsNativeType(type))
            return E_TYX_ExtensionRefused;
        if (!fullyDynamic
            && QORTyxNonZYREXStreamDescriptorPrivateServices::NonZYREXSDDeclaration(type, lateType, type) != S_OK)
            return E_TYX_ExtensionRefused;
    } else if (FAILED(declared)) {
        return declared;
    } else if (fullyDynamic) {
        _DynSDType = _DynSDType == DynSDType::Plain ? DynSDType::PlainDeclared : DynSDType::LargeFileDeclared;
    } else if (IsDynamicType(declaration.GetLateType()) && declaration.GetLateType() != lateType) {
        return E_TYX_NotLargeFileCompliant;
    }
    return CheckAndAddExtendedSD(repRef, file);
}

HRESULT Services::CheckDeclaration(const ExtendedFile& file)
{
    const bool fullyDynamic = QORTyxVariables::FullDynamicPersistTyping();
    const bool largeAddress = file.HasLargeFileAddress();
    QORTyxNonZYREXSDExtensionDefinition declaration;
    const HRESULT declared = FindDeclaration(file.persistencyType, declaration);

    if (SUCCEEDED(declared)) {
        const bool largeType =
            QORTyxNonZYREXStreamDescriptorPrivateServices::IsALargeFileSDType(file.persistencyType, {});
        const bool largeIntent = _DynSDType == DynSDType::LargeFile || _DynSDType == DynSDType::LargeFileDeclared;
        const bool intentAgrees = !fullyDynamic || _DynSDType == DynSDType::None || largeIntent == largeType;
        return intentAgrees && (largeType || !largeAddress) ? S_OK : E_TYX_NotLargeFileCompliant;
    }
    if (!fullyDynamic)
        return E_TYX_ExtensionRefused;
    if (declared != E_TYX_ExtensionNotDeclared)
        return declared;
    if (IsNativeType(file.persistencyType))
        return E_TYX_ExtensionRefused;
    if (_DynSDType == DynSDType::None)
        return E_TYX_ExtensionNotDeclared;
    return _DynSDType == DynSDType::Plain && largeAddress ? E_TYX_NotLargeFileCompliant : S_OK;
}

QORUnicodeString Services::ChooseLateType(const ExtendedFile& file)
{
    if (QORTyxVariables::FullDynamicPersistTyping() && _DynSDType == DynSDType::Plain)
        return varnholt::kDynamicForeignType;
    if (QORTyxVariables::FullDynamicPersistTyping() && _DynSDType == DynSDType::LargeFile)
        return varnholt::kDynamicLargeFileType;
    return file.persistencyType;
}

HRESULT Services::CheckAndAddExtendedSD(QORBaseUnknown* repRef, const ExtendedFile& file)
{
    if (!file.url.IsSet() || file.persistencyName.IsEmpty())
        return E_INVALIDARG;
    const Access access(repRef);
    QOR_ASSERT_TEXT(access.GetComponentId(), "!!RepRefId");
    QOR_RETURN_IF_FAILED(CheckDeclaration(file));
    const Key key = file.GetKey();
    if (!key.IsValid(QORTyxKeyCheck::Declared))
        return E_FAIL;

    // The extended mode cannot be entered by a switch before there is an extended SD to load.
    const QORUnicodeString& extendedMode = tyx_cst().AuthoringFullExtended_Mode;
    QORUnicodeString mode;
    const HRESULT read = access.GetCurrentLoadingMode(mode);
    QOR_ASSERT_TEXT(read == S_OK, "dummyHR == S_OK");
    const bool first = mode != extendedMode && !access.GetSDByFormatAndRole(key.GetFormat(), key.GetRole());
    if (mode != extendedMode)
        QOR_RETURN_IF_FAILED(SwitchARepRef(*repRef, first ? tyx_cst().AuthoringFullEdit_Mode : extendedMode));

    QORRef<Access::SD> sd;
    QOR_RETURN_IF_FAILED(
        access.PrivAddStreamDescriptor({key, ChooseLateType(file), file.url, 0, 0, file.persistencyType}, sd));
    std::unique_ptr<QORHovURLConnection> connection;
    QOR_RETURN_IF_FAILED(QORHovUrlAndStreamManager::OpenConnection(file.url, connection));
    QOR_RETURN_IF_FAILED(varnholt::OpenFileAsDocumentOf(*sd, *connection));

    const HRESULT HR = first ? access.SetCurrentLoadingMode(extendedMode) : S_OK;
    return QOR_CHECK(SUCCEEDED(HR)) ? S_OK : E_UNEXPECTED;
}

HRESULT Services::FormatSDCreationError(QORBaseUnknown* repRef, const ExtendedFile& file, HRESULT code)
{
    // What was intended, and whether the persistency type turned out to be native, dynamic or declared.
    struct Intent {
        const char* nativeType;
        const char* otherType;
    };
    static constexpr Intent kIntents[] = {
        {"dec PT use intent|", "dec PT use intent|"},
        {"Dyn Non LF intent|ZYREX PT ", "Dyn Non LF intent|dyn PT "},
        {"Dyn Non LF intent|ZYREX PT ", "Dyn Non LF intent|dec PT "},
        {"Dyn LF intent|ZYREX PT ", "Dyn LF intent|dyn PT "},
        {"Dyn LF intent|ZYREX PT ", "Dyn LF intent|dec PT "},
    };
    const Intent& intent = kIntents[static_cast<int>(_DynSDType)];
    QORUnicodeString detail = code == E_TYX_ExtensionRefused ? intent.nativeType : intent.otherType;
    detail += file.persistencyType + (file.HasLargeFileAddress() ? "|LF Url: " : "|Std Url: ") + file.url.ToString();
    return QORTyxErrorContext(Access(repRef).GetComponentId())
        .DumpSDError(code, file.GetKey(), file.persistencyType, "SD_CREATE", "ERR_TYX_SD_004", QORErrorType::Critical,
                     detail);
}

HRESULT Services::SwitchARepRef(QORBaseUnknown& repRef, const QORUnicodeString& mode)
{
    return Access(&repRef).SwitchToLoadingMode(mode);
}
