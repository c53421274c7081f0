/*
 * Decides where the content of a foreign document is read from and how it is saved, using its
 * working file, its local storage file and the vault connection. A behavior object judges whether
 * the working file is modified; Dirty passes the first modification on to the document's update
 * stamp, and OnSaved starts that cycle again. Save first lets the behavior write the working file,
 * then picks the source and writes either a plain copy or a local storage description, depending
 * on the descriptor's extended kind. Paths, reference time and flags live in one State record,
 * which SetState replaces as a whole.
 */
#include "varnholt/exchange/foreign/QORTyxNonZYREXDocumentExt.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/document/containers/QORTyxWDoc.h"
#include "varnholt/document/files/FileNames.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORTyxDocUpdateStampServices.h"
#include "varnholt/exchange/foreign/ForeignFiles.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXStreamDescriptorServices.h"
#include "varnholt/exchange/foreign/QORTyxOleNonZYREXDocument.h"
#include "varnholt/exchange/import_export/ExchangeErrors.h"
#include "varnholt/platform/cache/QORRuzBepAccess.h"
#include "varnholt/platform/components/QORPLMSDProperties.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/system/Files.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"
#include "varnholt/storage/managers/StorageReports.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorTmpData.h"

using namespace varnholt;
using Ext = QORTyxNonZYREXDocumentExt;

QOR_DEFINE_EXTENSION(Ext, "QORNonZYREXDocument", QORExtensionKind::Data);
QOR_ANSWERS(Ext, QORITyxNonZYREXDocument, QORITyxNonZYREXStreamDescriptor);

namespace {

using Adapter = QORTyxNonZYREXDocumentApplicativeBehaviorAdapter;
using Kind = FD::FileDescriptionBehavior;
using SD = QORTyxStreamDescriptorObjectImpl;
using Vault = QORHovUrlAndStreamManager;

// Save records the first error when the behavior cannot write the working file, the second when
// the content cannot be written, and the third when it needs the connection's address and gets
// none.
constexpr SaveLoadMessage kApplicationSaveFailed{56, "ERR_TYX_0056"};
constexpr SaveLoadMessage kSaveFailed{57, "ERR_TYX_0057"};
constexpr SaveLoadMessage kNoContent{58, "ERR_TYX_0058"};

[[nodiscard]] HRESULT FindDeclaration(const QORUnicodeString& extension,
                                      QORTyxNonZYREXSDExtensionDefinition& definition)
{
    return QORTyxNonZYREXStreamDescriptorServices::CheckExtensionIsAvailableForNonZYREXStreamDescriptor(extension,
                                                                                                        definition);
}

// Demands exactly S_OK, since another success code such as S_FALSE would pass a SUCCEEDED test. An
// unset address is answered before the vault is asked.
bool IsNativeFile(const QORHovUrl& url)
{
    return url.IsSet() && Vault::SupportFileAccess(url) == S_OK;
}

}  // namespace

QORRef<Ext> Ext::Get(const QORBaseUnknown* object)
{
    const QORITyxNonZYREXDocument_var foreign = object;
    return QORSysDynamicCast<Ext>(foreign.Get());
}

QORDocument* Ext::Document() const
{
    return QORSysDynamicCast<QORDocument>(this);
}

// Null without a descriptor and also for one of another implementation, so callers test the result
// or rely on a caller that did, as WriteLocalStorage does.
SD* Ext::Descriptor() const
{
    return dynamic_cast<SD*>(QORTyxWDoc::GetDocumentSD(Document()));
}

void Ext::SetState(State state)
{
    // Compared before the move below overwrites the old path. Without a behavior the file counts
    // as a new one, so that a default behavior gets created.
    const bool sameFile = m_behavior && state.projectedFilePath == m_state.projectedFilePath;
    m_state = std::move(state);
    // An empty path drops the time, the system flag and the behavior, but the local storage path
    // and the dirty flag just taken over stay. For an unchanged file the present behavior is kept
    // and only the time is passed on.
    if (m_state.projectedFilePath.IsEmpty())
        ForgetProjection();
    else if (sameFile)
        SetReferenceTime(m_state.referenceTime);
    else
        AdoptBehavior(nullptr);
}

// Callers set the path first, because the default adapter is built from it and from the reference
// time.
void Ext::AdoptBehavior(Behavior* behavior)
{
    if (behavior)
        m_behavior = behavior;
    else
        m_behavior = QORMakeRef<Adapter>(m_state.projectedFilePath, m_state.referenceTime);
}

// Keeps the state and the standard adapter on the same time. A behavior of another class is not
// told and has to judge modifications by its own means.
void Ext::SetReferenceTime(std::int64_t time)
{
    m_state.referenceTime = time;
    if (Adapter* adapter = dynamic_cast<Adapter*>(m_behavior.Get()))
        static_cast<void>(adapter->SetRefProjectedFileTimeStamp(time));  // a time of zero leaves the adapter's own
}

HRESULT Ext::RefreshProjectedFileTimeStamp(std::int64_t time)
{
    if (m_state.projectedFilePath.IsEmpty())
        return E_FAIL;
    QORFileStatus status;
    // The file is examined even when a time is given, so an unreadable file fails before the
    // reference time changes. For a file modified at 1700, a time of 0 gives 1700 and a time of
    // 1500 gives 1500.
    QOR_RETURN_IF_FAILED(QORFileStat64(m_state.projectedFilePath, status));
    SetReferenceTime(time != 0 ? time : status.modificationTime);
    return S_OK;
}

HRESULT Ext::ImportExportCheckUp(const QORUnicodeString& fileExtension) const
{
    const QORUnicodeString documentType = GetImpl()->IsA();
    // With streams on entities activated, an archive document takes any extension, even an
    // undeclared one.
    if (documentType == tyx_cst().ArchiveDocument && QORPLMSDProperties::IsStreamsOnEntityActivated())
        return S_OK;

    QORTyxNonZYREXSDExtensionDefinition ofFile;
    if (const HRESULT result = FindDeclaration(fileExtension, ofFile); FAILED(result)) {
        // An undeclared extension is accepted only for the two dynamic types, and only while full
        // dynamic typing is switched on. Any other failure of the lookup goes back unchanged.
        const bool isDynamic = documentType == kDynamicForeignType || documentType == kDynamicLargeFileType;
        return result == E_TYX_ExtensionNotDeclared && isDynamic && QORTyxVariables::FullDynamicPersistTyping()
                   ? S_OK
                   : result;
    }
    const QORUnicodeString& generic = ofFile.GetPersistencyType();
    // A declaration that is valid on an existing type uses its persistency type as the family, any
    // other its late type. With persistency type A and late type B, the family is A in the first
    // case and B in the second.
    const bool isOwnFamily = ofFile.GetStatus() == QORTyxNonZYREXSDExtensionDefinition::Status::ValidOnExistingType;
    const QORUnicodeString& family = isOwnFamily ? generic : ofFile.GetLateType();
    TraceForeign(Document(), TraceStep::Inside, S_OK, "ImportExportCheckUp FileExt: ", fileExtension,
                 " DocLate: ", documentType, " / DecExt: ", generic, "DecLate: ", family);

    const SD* descriptor = Descriptor();
    // Without a descriptor the document type is held against the generic type and not the family,
    // so a matching late type alone is not enough.
    if (!descriptor)
        return documentType == generic || documentType == "ZuftNonZYREXDocument" ? S_OK : E_FAIL;
    QORTyxNonZYREXSDExtensionDefinition ofStream;
    QOR_RETURN_IF_FAILED(FindDeclaration(descriptor->GetPersistencyType(), ofStream));
    // Three things must agree: the declared type of the file with that of the stream, the document
    // with its own descriptor, and the document with the family of the file.
    const bool fits =
        generic == ofStream.GetPersistencyType() && documentType == descriptor->GetLateType() && documentType == family;
    return fits ? S_OK : E_FAIL;
}

// A missing descriptor means replaceable. Import and UpdateFileAsProjectionOnStreamDescriptor turn
// a true answer into E_UNEXPECTED.
bool Ext::IsNotReplaceableStream() const
{
    const SD* descriptor = Descriptor();
    if (!descriptor)
        return false;
    const QORUnicodeString role = descriptor->GetRole();
    if (descriptor->GetFormat() == QORTyxStreamDescriptorFormat_AuthoringVisu)
        return role == tyx_cst().EXTENDED || role == tyx_cst().ALTERNATIVE || role == tyx_cst().ZYREXGubINZil;
    return descriptor->HasAuthoringFormat() && role == tyx_cst().WebFormat;
}

bool Ext::IsEditableByApplication()
{
    const SD* descriptor = Descriptor();
    // The persistency type serves as file extension here, so a type of txt is looked up as .txt.
    return descriptor && QORTyxOleNonZYREXDocument::HasEditVerb("." + descriptor->GetPersistencyType());
}

// Asks the behavior first, then touches the stamp if forced or if the modification has not been
// passed on yet. After a successful touch, unforced calls return the behavior's answer and leave
// the stamp alone until the flag is cleared.
bool Ext::Dirty(bool force)
{
    QORDocument* document = Document();
    TraceForeign(document, TraceStep::Enter, S_OK, "Entering Dirty. Force Propagate is  ", force);
    bool dirty = false;
    if (HasWorkingFile()) {
        dirty = m_behavior && m_behavior->IsDirty();
        TraceForeign(document, TraceStep::Inside, S_OK, "Is projected document seen as dirty ? ", dirty);
    }
    if (force || (dirty && !m_state.dirtyPropagated)) {
        TraceForeign(document, TraceStep::Inside, S_OK, "Is going to mark the repRef dirty (TouchUpdateStamp) ");
        if (!document->IsNull()) {
            unsigned char touched = 0;
            const HRESULT result = QORTyxDocUpdateStampServices::TouchUpdateStamp(document, touched);
            // The outcome of the touch replaces the behavior's answer. A modified file whose stamp
            // is not touched gives false, while a forced call on an unmodified file gives true
            // once the stamp is touched.
            dirty = touched != 0;
            TraceForeign(document, TraceStep::Inside, S_OK, "Is TouchUpdateStamp on RepRef successfull ? ", result);
            // While stamps are switched off, the modification is still to be told at the next question.
            m_state.dirtyPropagated = dirty;
        }
    }
    TraceForeign(document, TraceStep::Leave, S_OK, "Exiting dirty with status  ", dirty);
    return dirty;
}

HRESULT Ext::MarkDirty()
{
    return YesOrNo(Dirty(true));
}

void Ext::OnSaved()
{
    static_cast<void>(RefreshProjectedFileTimeStamp(0));  // a file that cannot be read keeps the former reference time
    // Without this, Dirty would see the next modification of the working file but no longer touch
    // the stamp for it.
    m_state.dirtyPropagated = false;
}

HRESULT Ext::GetConnectionUrl(QORHovUrl& url) const
{
    const QORDocument* document = Document();
    const auto connection = document->IsNull() ? nullptr : QORTyxWDoc(*document).GetURLConnection();
    return connection ? connection->GetUrl(url) : E_FAIL;
}

bool Ext::FollowLocalFile(QORHovUrl& url) const
{
    // Only a representation keeps file descriptions. A plain file that looks like one must not lead to another file.
    QORHovUrl pointed;
    if (!Descriptor() || FAILED(QORHovFileDescriptionServices::GetPointedUrl(url, pointed)) || !IsNativeFile(pointed))
        return false;
    // Assigned only after all tests have passed, so a caller that ignores the answer, such as
    // GetStoredContent, still has the original address.
    url = pointed;
    return true;
}

HRESULT Ext::GetStoredContent(const QORUnicodeString& extension, const char* context, QORHovUrl& url)
{
    // A local file chosen since the last save comes first, because the connection still leads to
    // the former content.
    if (IsInLocalStorage() && !m_state.localStoragePath.IsEmpty())
        return QORHovUrlUtils::FromNativeFilePathToUrl(m_state.localStoragePath, url);
    QOR_RETURN_IF_FAILED(GetConnectionUrl(url));
    // For content that is not a large file this answers S_FALSE, which is a success code, so the
    // address goes on unchanged.
    QOR_RETURN_IF_FAILED(OpenLargeFileWorkingConnection(extension, url, context));
    FollowLocalFile(url);
    return S_OK;
}

HRESULT Ext::OpenLargeFileWorkingConnection(const QORUnicodeString& extension, QORHovUrl& url,
                                            const QORUnicodeString& context)
{
    SD* descriptor = Descriptor();
    // A native file can be read where it is, and without a descriptor nothing could take over the
    // connection. In these cases url stays untouched.
    if (!descriptor || IsNativeFile(url)
        || !QORTyxNonZYREXStreamDescriptorPrivateServices::IsALargeFileSDType(extension, descriptor->GetLateType()))
        return S_FALSE;

    QORRuzIncidentGroup incidents;
    const auto usage =
        QORMakeRef<QORRuzBepUrlUsageLoadingCtx>(url, descriptor->GetModificationStatus().lastStream,
                                                descriptor->GetLateType(), descriptor->GetURLConnectionHolder(true));
    usage->EnableLocalVaultCaching();
    HRESULT result = QORRuzBepAccess::OpenConnection(*usage);
    // An opening can succeed without yielding a connection, which becomes E_UNEXPECTED here
    // instead of a null dereference. The descriptor must accept the connection before url is
    // replaced by its address.
    if (SUCCEEDED(result))
        result = usage->GetConnection() ? descriptor->SetCurrentSDStreamAccess(*usage->GetConnection()) : E_UNEXPECTED;
    if (SUCCEEDED(result))
        return usage->GetConnection()->GetUrl(url);

    const QORUnicodeString text = "\nSource Url: <" + (url.IsSet() ? url.ToString() : "---")
                                  + ">\n Context: " + (context.IsEmpty() ? "unset" : context);
    // When Summarize answers false, the same text is logged directly. The failure itself still
    // goes back to the caller.
    if (!incidents.Summarize("ERR_TYX_1012", kExchangeErrorCatalog, QORErrorType::Error, text, {.message = {text}}))
        LogExchangeError({}, "ERR_TYX_1012", QORErrorType::Error, {text});
    return result;
}

void Ext::Save(const QORUnicodeString& path)
{
    // This has to come first, because the content is read from the working file further down and
    // the behavior may still have changes to write into it.
    if (m_behavior && FAILED(m_behavior->SaveProjectedFile(m_state.projectedFilePath)))
        return RecordSaveLoadError(kApplicationSaveFailed, {m_state.projectedFilePath});

    const bool hasWorkingFile = HasWorkingFile();
    QORHovUrl source;
    // The connection's address is needed as the content when there is no working file, and to find
    // the former local file when its lock is managed. Otherwise source stays unset until the
    // working file fills it.
    if (QORTyxVariables::ManageLocalStorageLock() || !hasWorkingFile) {
        if (FAILED(GetConnectionUrl(source)))
            return RecordSaveLoadError(kNoContent, {});
    }
    // FollowLocalFile rewrites source when it succeeds, so without a working file the content
    // comes from the local file and not from its description. The address is also kept apart,
    // since the next step may overwrite source.
    const QORHovUrl localFile = source.IsSet() && FollowLocalFile(source) ? source : QORHovUrl();
    if (hasWorkingFile)
        source = UrlOfFile(m_state.projectedFilePath);

    if (const HRESULT result = WriteContent(source, localFile, path); FAILED(result))
        RecordSaveLoadError(kSaveFailed, {}, result);
}

HRESULT Ext::WriteContent(const QORHovUrl& source, const QORHovUrl& formerLocalFile, const QORUnicodeString& path)
{
    SD* descriptor = Descriptor();
    // The kind itself is not used here; having one is what selects the local storage description,
    // and formerLocalFile then plays no part.
    if (Kind kind{}; descriptor && descriptor->GetExtendedKind(kind))
        return WriteLocalStorage(source, path);
    QOR_RETURN_IF_FAILED(CopyContent(source, UrlOfFile(path)));
    // A set address implies a descriptor, because FollowLocalFile succeeds only with one; hence no
    // null test.
    if (formerLocalFile.IsSet())
        descriptor->GetPrivateData().lockedFile = formerLocalFile;
    return S_OK;
}

// Needs a descriptor with an extended kind, which WriteContent has established. The source is
// taken by value because a chosen local file may replace it.
HRESULT Ext::WriteLocalStorage(QORHovUrl source, const QORUnicodeString& path)
{
    SD& descriptor = *Descriptor();
    Kind kind{};
    descriptor.GetExtendedKind(kind);
    // For a reference the chosen file wins, even over a working file that is still in use and was
    // left in place. With an empty path the source handed in is used.
    if (kind == Kind::Reference && !m_state.localStoragePath.IsEmpty())
        source = UrlOfFile(m_state.localStoragePath);

    QORRef<QORILockBytes2> target;
    QOR_RETURN_IF_FAILED(QORCreateFileILockBytes2(path, target));
    if (const HRESULT result = descriptor.CreateLocalStorage(source, kind, *target); FAILED(result))
        return descriptor.LogError(result, "SD_CREATE_LR", "ERR_TYX_SD_004", QORErrorType::Critical);
    // Cleared only after the description has been written, so a failed save keeps the choice for
    // the next attempt.
    m_state.localStoragePath.Clear();
    if (kind != Kind::LockedCopy)
        return S_OK;

    QORHovUrl copy;
    // Reads back the description just written to learn which file it points to, so that this file
    // can be named for locking.
    if (const HRESULT result = QORHovFileDescriptionServices::GetPointedUrl(UrlOfFile(path), copy); FAILED(result))
        return descriptor.LogError(result, "SD_LOCK_LR", "ERR_TYX_SD_004", QORErrorType::Critical);
    if (IsNativeFile(copy))
        SetStreamUrls(copy);
    return S_OK;
}

void Ext::SetStreamUrls(const QORHovUrl& url)
{
    if (SD* descriptor = Descriptor()) {
        descriptor->GetPrivateData().fileToLockAtNextStream = url;
        descriptor->GetPrivateData().fileToLockAtNextLocalSave = url;
    }
}

// True for a reference only. A locked copy has an extended kind too, but does not count.
bool Ext::IsInLocalStorage() const
{
    const SD* descriptor = Descriptor();
    Kind kind{};
    return descriptor && descriptor->GetExtendedKind(kind) && kind == Kind::Reference;
}

// A reference becomes a locked copy, while other kinds stay as they are. The chosen path is
// dropped in either case, so content that lies there must be read before this call.
void Ext::LeaveLocalStorage()
{
    if (IsInLocalStorage())
        Descriptor()->SetExtendedKind(Kind::LockedCopy, false);
    m_state.localStoragePath.Clear();
}

HRESULT Ext::GetLocalStoragePath(QORUnicodeString& path)
{
    path.Clear();
    if (!IsInLocalStorage())
        return E_INVALIDARG;
    // A file chosen since the last save takes precedence; the connection is followed only without
    // one.
    QORUnicodeString file = m_state.localStoragePath;
    // A failure leaves the path empty, which is refused below.
    if (QORHovUrl url; file.IsEmpty() && SUCCEEDED(GetConnectionUrl(url)) && FollowLocalFile(url))
        static_cast<void>(QORHovUrlUtils::FromUrlToNativeFilePath(url, file));
    // The file may have vanished since it was chosen, so it is checked at each call. On refusal
    // path stays empty, as it was cleared at the start.
    if (!IsRegularFile(file) || FAILED(ImportExportCheckUp(GetFileExtensionName(file))))
        return E_INVALIDARG;
    path = file;
    return S_OK;
}

HRESULT Ext::SetLocalStoragePath(const QORUnicodeString& path)
{
    // Dropped before the checks, so a refused call leaves no former choice behind.
    m_state.localStoragePath.Clear();
    if (!IsRegularFile(path))
        return E_FAIL;
    QOR_RETURN_IF_FAILED(ImportExportCheckUp(GetFileExtensionName(path)));
    SD* descriptor = Descriptor();
    // The descriptor must already have an extended kind; this method changes the kind but does not
    // introduce one.
    if (Kind kind{}; !descriptor || !descriptor->GetExtendedKind(kind))
        return E_INVALIDARG;
    // The working file is about to be deleted.
    if (m_state.systemProjection && QORIdenticaleFile(path, m_state.projectedFilePath))
        return E_INVALIDARG;

    descriptor->SetExtendedKind(Kind::Reference, true);
    // RemoveProjectedFile answers E_INVALIDARG when there is no projection, hence the test. Its
    // S_FALSE for a file still in use counts as success, so the new path is set all the same.
    if (!m_state.projectedFilePath.IsEmpty())
        QOR_RETURN_IF_FAILED(RemoveProjectedFile(m_state.projectedFilePath));
    m_state.localStoragePath = path;
    return S_OK;
}
