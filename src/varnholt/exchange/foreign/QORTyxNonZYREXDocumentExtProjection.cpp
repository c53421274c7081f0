/*
 * Creates, replaces, exports and removes the working file of a foreign document. That file is
 * either a system projection, made in a temporary place and removed without asking, or a user's
 * file, about which the behavior is consulted. Project copies content to a new place before it
 * changes the state, an import overwrites an existing system projection or goes through Project,
 * and an update adopts the given file where it lies. Import and update then force the document
 * dirty. An export reads the working file if there is one and the stored content otherwise.
 */
#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/document/files/FileNames.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/exchange/foreign/ForeignFiles.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXDocumentExt.h"
#include "varnholt/exchange/import_export/ExchangeErrors.h"
#include "varnholt/platform/collections/QORUuid.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/system/Files.h"
#include "varnholt/platform/system/Paths.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorTmpData.h"

using namespace varnholt;
using Ext = QORTyxNonZYREXDocumentExt;

namespace {

using Adapter = QORTyxNonZYREXDocumentApplicativeBehaviorAdapter;
using SD = QORTyxStreamDescriptorObjectImpl;
using UsageMark = QORTyxStreamDescriptorTmpData::UsageMark;
using Vault = QORHovUrlAndStreamManager;

QORRef<Adapter> BehaviorOf(QORITyxNonZYREXSDPersistencyMngt* management)
{
    QORRef<Adapter> adapter;
    static_cast<void>(Adapter::Create(management, adapter));  // always S_OK
    return adapter;
}

QORTyxErrorContext ErrorContextOf(const SD* descriptor)
{
    return descriptor ? QORTyxErrorContext(descriptor->GetComponentId()) : QORTyxErrorContext();
}

// Logs and returns the code in one step, so that a caller can end with it when the given path is
// the working file itself.
[[nodiscard]] HRESULT RefuseWorkingFile(const SD* descriptor, const QORUnicodeString& path)
{
    LogExchangeError(ErrorContextOf(descriptor), "ERR_TYX_0700", QORErrorType::Error, {path});
    return E_INVALIDARG;
}

// The storage name is consulted only without a descriptor. If the chosen source gives nothing, the
// document's type name stands in, so the extension is not left empty while the document has a type
// name.
QORUnicodeString ExtensionOfContent(const QORDocument& document, const SD* descriptor)
{
    const QORUnicodeString extension =
        descriptor ? descriptor->GetPersistencyType() : GetFileExtensionName(document.StorageName());
    return extension.IsEmpty() ? document.IsA() : extension;
}

/// An address whose name ends in "#.extension". Settings are told apart by their stamp too.
[[nodiscard]] HRESULT MakeUnnamedUrl(const QORUnicodeString& extension, const SD* descriptor, QORHovUrl& url)
{
    // Checked before an address is requested from the vault, so a bad extension leaves nothing to
    // release.
    QOR_RETURN_IF_FAILED(CheckFileName("#." + extension));
    QORHovUrl root;
    QOR_RETURN_IF_FAILED(Vault::CreateUrlFromUrlPattern({QORHovUrl::FileProtocol(), {}, {}}, root));
    QORUnicodeString text = root.GetText() + "#";
    // With a root text of abc, the extension txt gives abc#.txt, while QORSettings with stamp 42
    // gives abc#42.QORSettings.
    if (descriptor && extension.EqualsIgnoringCase("QORSettings"))
        text += QORUnicodeString::FromNumber(descriptor->GetWatermarkStamp());
    url = {root.GetProtocol(), root.GetLocation(), text + "." + extension};
    static_cast<void>(Vault::ReleaseURL(root));  // only its text is kept
    return S_OK;
}

// The mark is left on the descriptor only if Dirty answers true, so it does not announce a
// replacement that the document was not told of.
bool MarkContentReplaced(Ext& document, SD* descriptor, UsageMark mark)
{
    if (!document.Dirty(true))
        return false;
    if (descriptor)
        descriptor->GetPrivateData().usageMark = mark;
    return true;
}

}  // namespace

// A remembered path is not enough, since the file may have been deleted outside the program.
bool Ext::HasWorkingFile() const
{
    return !m_state.projectedFilePath.IsEmpty() && IsRegularFile(m_state.projectedFilePath);
}

// The local storage path and the dirty flag are left alone; callers clear the former themselves
// where the content moves.
void Ext::ForgetProjection()
{
    m_state.projectedFilePath.Clear();
    m_state.referenceTime = 0;
    m_state.systemProjection = false;
    m_behavior.Reset();
}

HRESULT Ext::GetProjectedFilePath(QORUnicodeString& path)
{
    // A system projection whose file has vanished is forgotten here. The path of a user's file is
    // still returned in that case.
    if (m_state.systemProjection && !HasWorkingFile())
        ForgetProjection();
    path = m_state.projectedFilePath;
    return YesOrNo(!path.IsEmpty());
}

HRESULT Ext::ComputeProjectionUrl(const QORUnicodeString& proposedName, QORHovUrl& url, QORUnicodeString& path) const
{
    path.Clear();
    const SD* descriptor = Descriptor();
    if (const HRESULT result = CheckFileName(proposedName); FAILED(result)) {
        LogExchangeError(ErrorContextOf(descriptor), "ERR_TYX_0702", QORErrorType::Error, {proposedName});
        return result;
    }
    // A proposed name brings its own extension, even if that differs from the descriptor's type;
    // whether it fits is checked next, and only while the setting asks for it.
    const QORUnicodeString extension =
        proposedName.IsEmpty() ? ExtensionOfContent(*Document(), descriptor) : GetFileExtensionName(proposedName);
    if (const HRESULT result = QORTyxVariables::CheckProjectionExtension() ? ImportExportCheckUp(extension) : S_OK;
        FAILED(result)) {
        TraceForeign(Document(), TraceStep::Leave, result, "Exiting ProjectFile with RC ", result,
                     " Invalid Projection file extension: ", extension);
        return result;
    }

    QOR_RETURN_IF_FAILED(proposedName.IsEmpty()
                             ? MakeUnnamedUrl(extension, descriptor, url)
                             : Vault::CreateUrlFromUrlPattern({QORHovUrl::FileProtocol(), {}, proposedName}, url));
    return QORHovUrlUtils::FromUrlToNativeFilePath(url, path);
}

HRESULT Ext::ProjectFile(QORUnicodeString& path, const QORUnicodeString& proposedName, Management* management)
{
    // The temporary reference keeps the adapter alive until the call returns; a projection that
    // adopts it stores it in m_behavior.
    return ProjectFile(proposedName, BehaviorOf(management).Get(), path);
}

HRESULT Ext::ProjectFile(QORUnicodeString& path, Management* management)
{
    return ProjectFile(path, {}, management);
}

HRESULT Ext::ProjectFile(Behavior* behavior, QORUnicodeString& path)
{
    return ProjectFile({}, behavior, path);
}

// The other overloads end here. The unset content makes Project fetch the stored content.
HRESULT Ext::ProjectFile(const QORUnicodeString& proposedName, Behavior* behavior, QORUnicodeString& path)
{
    return Project(proposedName, behavior, {}, path);
}

HRESULT Ext::Project(const QORUnicodeString& proposedName, Behavior* behavior, QORHovUrl content,
                     QORUnicodeString& path)
{
    TraceForeign(Document(), TraceStep::Enter, S_OK, "Entering ProjectFile with ProposedFileName :", proposedName);
    path.Clear();
    // Only a bare file name is accepted, because the vault chooses the directory: a.txt passes,
    // sub/a.txt gives E_FAIL.
    if (!DirectoryOf(proposedName).IsEmpty()) {
        TraceForeign(Document(), TraceStep::Leave, E_FAIL, "Exiting ProjectFile: Invalid ProposedFileName ");
        return E_FAIL;
    }
    // A path whose file is gone counts as no working file, so a new projection can take its place.
    const QORUnicodeString current = HasWorkingFile() ? m_state.projectedFilePath : "";
    // An existing system projection is handed out again and not refilled, which keeps
    // modifications made in it.
    if (!current.IsEmpty() && m_state.systemProjection) {
        QOR_RETURN_IF_FAILED(KeepProjection(proposedName, path));
        // With the chosen path gone, the next save of a reference takes the working file as its
        // source.
        m_state.localStoragePath.Clear();
        TraceForeign(Document(), TraceStep::Leave, E_FAIL, "Exiting ProjectFile: System projection already exists");
        return S_FALSE;
    }

    // The target is reserved before the behavior is asked, because the question names the new
    // path. Until the copy has succeeded, each way out releases it again.
    QORHovUrl target;
    QORUnicodeString targetPath;
    QOR_RETURN_IF_FAILED(ComputeProjectionUrl(proposedName, target, targetPath));
    // On the way out of a failure, whose result is the answer.
    ScopeExit releaseTarget([&] { static_cast<void>(Vault::ReleaseURL(target)); });
    // Only a user's file can be current at this point, since a system projection has been answered
    // above.
    const bool asksBehavior = behavior && !current.IsEmpty();
    if (asksBehavior && !behavior->OnReplaceWorkingFile(current, targetPath)) {
        TraceForeign(Document(), TraceStep::Leave, E_FAIL,
                     "Exiting ProjectFile: user projection already exists and not to be replaced");
        return KeepProjection(proposedName, path);
    }
    // The answer is collected now, but the deletion waits until the copy has succeeded, so a
    // failed projection costs the user nothing.
    const bool deletesCurrent = asksBehavior && behavior->OnRemoveWorkingFile(current);

    // Import hands over its own file; the other callers leave content unset and get the stored
    // content.
    if (!content.IsSet())
        QOR_RETURN_IF_FAILED(GetStoredContent(GetFileExtensionName(proposedName), "Project NON ZYREX stream", content));
    QOR_RETURN_IF_FAILED(CopyContent(content, target));
    // From here on the target belongs to the document and must survive the return.
    releaseTarget.Dismiss();
    // Has to follow the copy, because GetStoredContent still reads the extended kind and the
    // chosen path that are changed here.
    LeaveLocalStorage();
    // The user agreed to lose the file: one left behind is only space.
    if (deletesCurrent)
        static_cast<void>(Vault::ReleaseWorkingFile(UrlOfFile(current)));

    // The path is set before AdoptBehavior, which builds the default adapter from it. The time is
    // refreshed after that, so that it reaches the adapter now in use and not the one replaced.
    path = m_state.projectedFilePath = targetPath;
    m_state.systemProjection = true;
    AdoptBehavior(behavior);
    static_cast<void>(RefreshProjectedFileTimeStamp(0));  // a file that cannot be read keeps the former reference time
    TraceForeign(Document(), TraceStep::Leave, S_OK, "Exiting ProjectFile with RC ", S_OK, ", FilePath <", path, ">");
    return S_OK;
}

HRESULT Ext::KeepProjection(const QORUnicodeString& proposedName, QORUnicodeString& path) const
{
    // With a working file a.txt, an empty name or a.txt yields its path and S_FALSE, while b.txt
    // gives E_FAIL.
    if (!proposedName.IsEmpty() && proposedName != FileNameOf(m_state.projectedFilePath)) {
        TraceForeign(Document(), TraceStep::Leave, E_FAIL, "Exiting ProjectFile: Invalid ProposedFileName ");
        return E_FAIL;
    }
    path = m_state.projectedFilePath;
    return S_FALSE;
}

HRESULT Ext::RemoveProjectedFile(const QORUnicodeString& path)
{
    // A copy is needed, because ForgetProjection clears the member, and path may refer to that
    // same member, as in the call from SetLocalStoragePath.
    const QORUnicodeString file = m_state.projectedFilePath;
    if (file.IsEmpty())
        return E_INVALIDARG;
    if (path != file)
        return S_FALSE;

    TraceForeign(Document(), TraceStep::Enter, S_OK, "Entering RemoveProjectedFile : projected file to remove: ", file);
    const QORHovUrl url = UrlOfFile(file);
    HRESULT result = S_OK;
    if (m_state.systemProjection) {
        // A system projection in use is neither deleted nor forgotten, so a later call can try
        // again.
        if (Vault::IsUrlInUse(url))
            return S_FALSE;
        result = Vault::ReleaseURL(url);
    } else if (m_behavior && m_behavior->OnRemoveWorkingFile(file)) {
        result = Vault::ReleaseWorkingFile(url);
    }
    // The projection is forgotten even if the deletion failed; the failure is still returned.
    ForgetProjection();
    TraceForeign(Document(), TraceStep::Leave, result, "Exiting RemoveProjectedFile : projected file to remove: ", file,
                 "status : ", result);
    return FAILED(result) ? result : S_OK;
}

HRESULT Ext::ImportFileAsProjectionOnStreamDescriptor(const QORUnicodeString& path, Management* management)
{
    return ImportFileAsProjectionOnStreamDescriptor(path, BehaviorOf(management).Get());
}

HRESULT Ext::ImportFileAsProjectionOnStreamDescriptor(const QORUnicodeString& path, Behavior* behavior)
{
    TraceForeign(Document(), TraceStep::Enter, S_OK,
                 "Entering  ImportFileAsProjectionOnStreamDescriptor. iFilePath: ", path);
    const HRESULT result = Import(path, behavior);
    TraceForeign(Document(), TraceStep::Leave, result, "Exiting  ImportFileAsProjectionOnStreamDescriptor: ", result);
    return result;
}

HRESULT Ext::Import(const QORUnicodeString& path, Behavior* behavior)
{
    if (!IsRegularFile(path))
        return E_FAIL;
    if (IsNotReplaceableStream())
        return E_UNEXPECTED;
    const QORUnicodeString extension = GetFileExtensionName(path);
    QOR_RETURN_IF_FAILED(ImportExportCheckUp(extension));

    // An existing system projection is overwritten in place, so its path and its present behavior
    // stay, and the behavior passed in is not used.
    if (m_state.systemProjection && HasWorkingFile()) {
        QOR_RETURN_IF_FAILED(CopyContent(UrlOfFile(path), UrlOfFile(m_state.projectedFilePath)));
    } else {
        // The random part keeps names of repeated imports apart. For a document of type X and a
        // file a.txt, the name is the identifier followed by _X.txt.
        const QORUnicodeString name = QORUnicodeString(QORUuid().ToString()) + "_" + GetImpl()->IsA() + "." + extension;
        QORUnicodeString projection;
        QOR_RETURN_IF_FAILED(Project(name, behavior, UrlOfFile(path), projection));
    }

    // The imported file replaces a local file chosen earlier, which would otherwise win over the
    // working file at the next save of a reference.
    m_state.localStoragePath.Clear();
    // Goes through SetReferenceTime and not a plain decrement, because the adapter already exists
    // and holds its own time. A reference time of 1700 becomes 1699.
    SetReferenceTime(m_state.referenceTime - 1);  // so that a copy within the same second reads as a modification
    // A stamp that was not touched is only traced; the new content stays in place and the import
    // still succeeds.
    if (!MarkContentReplaced(*this, Descriptor(), UsageMark::CheckedIn))
        TraceForeign(Document(), TraceStep::Inside, E_FAIL, "After Check in, RepRef is not dirty ");
    return S_OK;
}

HRESULT Ext::UpdateFileAsProjectionOnStreamDescriptor(const QORUnicodeString& path, Management* management)
{
    return UpdateFileAsProjectionOnStreamDescriptor(path, BehaviorOf(management).Get());
}

HRESULT Ext::UpdateFileAsProjectionOnStreamDescriptor(const QORUnicodeString& path, Behavior* behavior)
{
    if (!IsRegularFile(path) || FAILED(ImportExportCheckUp(GetFileExtensionName(path))))
        return E_INVALIDARG;
    if (IsNotReplaceableStream())
        return E_UNEXPECTED;

    // Copied, because RemoveProjectedFile clears the member while this value is still in use.
    const QORUnicodeString projected = m_state.projectedFilePath;
    // Without a projection, a chosen local file is the content that would be lost, so the behavior
    // is asked about that one.
    const QORUnicodeString& current = projected.IsEmpty() ? m_state.localStoragePath : projected;
    // Asked before anything changes, so a refusal with S_FALSE leaves the document as it was.
    if (behavior && !current.IsEmpty() && !behavior->OnReplaceWorkingFile(current, path))
        return S_FALSE;
    // For a user's file that already is the working file there is nothing to do. A system
    // projection is refused, as adopting it would turn a temporary file into a user's file.
    if (QORIdenticaleFile(projected, path))
        return m_state.systemProjection ? RefuseWorkingFile(Descriptor(), path) : S_FALSE;
    // S_FALSE for a system projection still in use counts as success: that file stays on disk and
    // the new path takes over.
    if (!projected.IsEmpty())
        QOR_RETURN_IF_FAILED(RemoveProjectedFile(projected));

    m_state.projectedFilePath = path;
    // The adopted file belongs to the user, so RemoveProjectedFile must later ask the behavior
    // before it deletes it.
    m_state.systemProjection = false;
    m_state.localStoragePath.Clear();
    // A completed removal has left the time at 0, so it becomes -1 here. The default adapter built
    // next starts from that value and not from the time of the adopted file.
    --m_state.referenceTime;
    AdoptBehavior(behavior);
    if (!MarkContentReplaced(*this, Descriptor(), UsageMark::Replaced))
        TraceForeign(Document(), TraceStep::Inside, E_FAIL, "After Check in by update, RepRef is not dirty ");
    return S_OK;
}

HRESULT Ext::ExportFileOutOfSession(const QORUnicodeString& path, bool overwrite)
{
    return ExportFileOutOfSessionAsProjectionOnStreamDescriptor(path, overwrite);
}

HRESULT Ext::ExportFileOutOfSessionAsProjectionOnStreamDescriptor(const QORUnicodeString& path, bool overwrite)
{
    TraceForeign(Document(), TraceStep::Enter, S_OK,
                 "Entering  ExportFileOutOfSessionAsProjectionOnStreamDescriptor: ", path, "Overwrite ? :", overwrite);
    const HRESULT result = Export(path, overwrite);
    TraceForeign(Document(), TraceStep::Leave, result,
                 "Exiting  ExportFileOutOfSessionAsProjectionOnStreamDescriptor: ", result);
    return result;
}

HRESULT Ext::Export(const QORUnicodeString& path, bool overwrite)
{
    // An existing target is left untouched unless overwriting was asked for, and S_FALSE tells
    // that nothing was written.
    if (!overwrite && QORFileAccess(path, QORFileAccessMode::Exists) == 0)
        return S_FALSE;
    const QORUnicodeString extension = GetFileExtensionName(path);
    QOR_RETURN_IF_FAILED(ImportExportCheckUp(extension));

    QORHovUrl source = UrlOfFile(m_state.projectedFilePath);
    // The working file goes first because it may hold modifications that are not saved yet.
    // Without it the prepared address is replaced by that of the stored content.
    if (!HasWorkingFile())
        QOR_RETURN_IF_FAILED(GetStoredContent(extension, "Export NON ZYREX stream", source));
    else if (QORIdenticaleFile(m_state.projectedFilePath, path))
        return RefuseWorkingFile(Descriptor(), path);

    const QORHovUrl target = UrlOfFile(path);
    if (const HRESULT result = CopyContent(source, target); FAILED(result)) {
        // Source and target can still coincide when the stored content itself lies at the given
        // path, a case the comparison above does not cover. It gets its own message in addition to
        // the failure code.
        if (source == target)
            LogExchangeError(ErrorContextOf(Descriptor()), "ERR_TYX_0701", QORErrorType::Error, {path});
        return result;
    }
    // A local file that was chosen since the last save is the only place of the content, and is not forgotten.
    if (m_state.localStoragePath.IsEmpty())
        LeaveLocalStorage();
    return S_OK;
}
