/*
 * Finds the extended stream of a representation and passes its large file in and out as hard-link
 * addresses. A caller gets an address from `CreateLargeFileAccess`, writes the file there and
 * hands the address to `ImportLargeFile`, which makes it the index address of the stream
 * descriptor. From then on the modification state of the descriptor decides:
 * `GetLargeFileWorkingAccess` answers only for a modified one, `ExportLargeFile` only for an
 * unmodified one.
 */
#include "varnholt/exchange/foreign/QORTyxNonZYREXStreamAccess.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/document/files/FileNames.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXDocumentExt.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXStreamDescriptorServices.h"
#include "varnholt/platform/cache/QORRuzExposedCacheServices.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"
#include "varnholt/streams/descriptors/QORITyxStreamDescriptor.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorTmpData.h"
#include "varnholt/streams/loading_modes/QORTyxSLDictionary.h"
#include "varnholt/streams/representations/RepRefInterfaces.h"

namespace {

using Access = QORTyxNonZYREXStreamAccess;
using Declarations = QORTyxNonZYREXStreamDescriptorPrivateServices;
using SD = QORTyxStreamDescriptorObjectImpl;
using Vault = QORHovUrlAndStreamManager;

// Turns whatever is not S_OK into a failure, since a success code such as S_FALSE would pass the
// callers' QOR_RETURN_IF_FAILED.
[[nodiscard]] HRESULT RequireHardLinks(const QORHovUrl& url)
{
    return QORRuzExposedCacheServices::SupportHardLink(url) == S_OK ? S_OK : E_UNEXPECTED;
}

// The exact error code matters: an extension that is declared, but in error, gives another code
// and is not typed dynamically. Neither is one that is already the name of a declared late type.
bool MayBeTypedDynamically(const QORUnicodeString& extension)
{
    QORTyxNonZYREXSDExtensionDefinition definition;
    return QORTyxVariables::FullDynamicPersistTyping()
           && Declarations::CheckExtensionIsAvailableForNonZYREXStreamDescriptor(extension, definition)
                  == E_TYX_ExtensionNotDeclared
           && !QORTyxSLDictionary::Get().IsDeclaredLateType(extension);
}

}  // namespace

HRESULT Access::GetExtendedStreamDescriptor(QORBaseUnknown* representation, const QORUnicodeString& persistencyName,
                                            QORRef<SD>& descriptor)
{
    // Cleared first, so that an early return does not leave the caller with a descriptor from
    // before.
    descriptor.Reset();
    const QORITyxRepRefLoadingStatus_var status = representation;
    if (!status)
        return E_FAIL;
    QORITyxStreamDescriptor_var found;
    // None found leaves it null, answered below.
    static_cast<void>(
        status->GetSDByKey({QORTyxStreamDescriptorFormat_Authoring, tyx_cst().EXTENDED, persistencyName}, found));
    // A stream descriptor of another implementation class casts to null and is answered like none
    // at all.
    descriptor = QORSysDynamicCast<SD>(found.Get());
    return descriptor ? S_OK : E_FAIL;
}

HRESULT Access::GetExtendedStreamHandle(QORBaseUnknown* representation, const QORUnicodeString& persistencyName,
                                        QORITyxNonZYREXStreamDescriptor_var& document)
{
    QORRef<SD> descriptor;
    // No descriptor is answered below.
    static_cast<void>(GetExtendedStreamDescriptor(representation, persistencyName, descriptor));
    document = descriptor ? descriptor->GetDocument() : nullptr;
    return document ? S_OK : E_UNEXPECTED;
}

HRESULT Access::IsTypeLargeFileCompliant(const QORUnicodeString& name, const QORUnicodeString& lateType)
{
    // "part.xls" gives "xls", and a name without a dot is taken whole as the extension. A name
    // that ends in a dot gives an empty extension, which is refused below.
    const QORUnicodeString extension = name.SubString(name.SearchLastSubString(".") + 1);
    // Dynamic typing counts only when no late type is given, as from `CreateLargeFileAccess`.
    // `ImportLargeFile` passes the descriptor's late type, and unless that is empty the pair must
    // be a declared large file type.
    const bool isCompliant = !extension.IsEmpty()
                             && (Declarations::IsALargeFileSDType(extension, lateType)
                                 || (lateType.IsEmpty() && MayBeTypedDynamically(extension)));
    return isCompliant ? S_OK : E_TYX_NotLargeFileCompliant;
}

HRESULT Access::CompleteUrlPatternFromRepRef(QORBaseUnknown* representation, const QORUnicodeString& persistencyName,
                                             QORHovUrl& pattern)
{
    if (!QORITyxRepRefLoadingStatus_var(representation))
        return E_FAIL;
    QORComponentId component;
    QOR_RETURN_IF_FAILED(QORComponentId::Get(representation, component));
    QORUnicodeString repository;
    QOR_RETURN_IF_FAILED(component.GetTypeOfRepository(repository));
    // Must come before the choice below, which takes everything other than "TST" for "Dovrin".
    if (repository != "TST" && repository != "Dovrin")
        return E_NOTIMPL;
    pattern = {repository == "TST" ? "fileLF" : "largefile", {}, persistencyName};
    return S_OK;
}

HRESULT Access::CreateLargeFileAccess(QORBaseUnknown* representation, const QORUnicodeString& persistencyName,
                                      QORHovUrl& url)
{
    // No descriptor is looked up here, so the extended stream need not exist yet; that is why the
    // late type is left empty.
    QOR_RETURN_IF_FAILED(IsTypeLargeFileCompliant(persistencyName, {}));
    QORHovUrl pattern;
    QOR_RETURN_IF_FAILED(CompleteUrlPatternFromRepRef(representation, persistencyName, pattern));
    QOR_RETURN_IF_FAILED(RequireHardLinks(pattern));
    return Vault::ComputeURLForLargeFileAccess(pattern, url);
}

HRESULT Access::ImportLargeFile(QORBaseUnknown* representation, const QORUnicodeString& persistencyName,
                                const QORHovUrl& hardLink)
{
    // Every check comes before `SetIndexUrl`, so a refused link never becomes the index address of
    // the descriptor.
    QORRef<SD> descriptor;
    if (FAILED(GetExtendedStreamDescriptor(representation, persistencyName, descriptor)))
        return E_UNEXPECTED;
    QORUnicodeString path;
    QOR_RETURN_IF_FAILED(Vault::ConvertHardLinkUrlToPath(hardLink, path));
    // The extension comes from the linked file, not from the persistency name.
    QOR_RETURN_IF_FAILED(IsTypeLargeFileCompliant(path, descriptor->GetLateType()));
    QOR_RETURN_IF_FAILED(RequireHardLinks(hardLink));
    const QORRef<QORTyxNonZYREXDocumentExt> document = QORTyxNonZYREXDocumentExt::Get(descriptor->GetDocument());
    if (!document || descriptor->IsNull())
        return E_UNEXPECTED;
    QOR_RETURN_IF_FAILED(document->ImportExportCheckUp(GetFileExtensionName(path)));

    // Taken before the address changes, so that it tells the state before this import. With a
    // `lastStream` of 0 the descriptor is not marked as modified here.
    const bool wasStreamed = descriptor->GetModificationStatus().lastStream != 0;
    QOR_RETURN_IF_FAILED(descriptor->SetIndexUrl(hardLink));
    if (wasStreamed)
        descriptor->MarkSDAsModifiedSinceLastStreamOperation(true);
    descriptor->GetPrivateData().usageMark = QORTyxStreamDescriptorTmpData::UsageMark::HardLinked;
    return S_OK;
}

HRESULT Access::ExportLargeFile(QORBaseUnknown* representation, const QORUnicodeString& sourceName,
                                const QORUnicodeString& targetName, QORHovUrl& hardLink)
{
    QORRef<SD> descriptor;
    QOR_RETURN_IF_FAILED(GetExtendedStreamDescriptor(representation, sourceName, descriptor));
    // The same test as in `GetLargeFileWorkingAccess`, with the opposite outcome.
    if (!descriptor->IsUnmodified())
        return E_TYX_LargeFileIsModified;
    if (!descriptor->NeedsLargeFileCopy(SD::LargeFilePurpose::Load))
        return E_UNEXPECTED;
    QORHovUrl pattern;
    // The new link is shaped by the target name, while its content comes from the index address of
    // the source.
    QOR_RETURN_IF_FAILED(CompleteUrlPatternFromRepRef(representation, targetName, pattern));
    return Vault::CreateHardLinkW(descriptor->GetIndexUrl(), pattern, hardLink);
}

HRESULT Access::GetLargeFileWorkingAccess(QORBaseUnknown* representation, const QORUnicodeString& persistencyName,
                                          QORHovUrl& url)
{
    QORRef<SD> descriptor;
    QOR_RETURN_IF_FAILED(GetExtendedStreamDescriptor(representation, persistencyName, descriptor));
    if (descriptor->IsUnmodified())
        return E_TYX_LargeFileIsNotModified;
    QOR_RETURN_IF_FAILED(RequireHardLinks(descriptor->GetIndexUrl()));
    url = descriptor->GetIndexUrl();
    return S_OK;
}
