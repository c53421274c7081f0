#include "varnholt/storage/open_save/QORTyxPrivateSavePersistServices.h"

#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/base/support/QORStreamArea.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORDocumentPrivateData.h"
#include "varnholt/document/object/QORIDataObject.h"
#include "varnholt/document/object/QORIPersistent.h"
#include "varnholt/document/object/QORTyxDocUpdateStampServices.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/QORDocumentsInSession.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/document/session/QORTyxNameFolder.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXDocumentExt.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/Instantiation.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/system/Files.h"
#include "varnholt/platform/system/Paths.h"
#include "varnholt/platform/text/QORRuzBase64Converter.h"
#include "varnholt/storage/managers/DocumentFileNames.h"
#include "varnholt/storage/managers/QORStorageManager.h"
#include "varnholt/storage/managers/StorageReports.h"
#include "varnholt/storage/open_save/QORIExportTypeManager.h"
#include "varnholt/storage/open_save/QORTyxPrivatePersistServices.h"
#include "varnholt/storage/properties/QORIStorageProperty.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <sys/stat.h>

using namespace varnholt;
using Flag = QORDocumentPrivateData::Flag;

namespace {

constexpr SaveLoadMessage kNotWritable{1, "ERR_0005"};
constexpr SaveLoadMessage kNameTaken{21, "ERR_TYX_0021"};

[[nodiscard]] HRESULT RefuseToWrite(const QORUnicodeString& path)
{
    RecordSaveLoadError(kNotWritable, {path});
    return E_FAIL;
}

/// A new document that a save of all gives a name in the target's folder, and that name.
using NewName = std::pair<QORDocument*, QORUnicodeString>;

/// Whether a new document may take the path, which is not the user's choice: nothing is there that a write would
/// replace or that a path to it would lead elsewhere to (a file, a link wherever it leads, a folder), and no other
/// document has it, in the session, among those named before it or as the target of the save.
bool IsFreeForNewDocument(const QORDocument& document, const QORUnicodeString& path, const QORUnicodeString& target,
                          std::span<const NewName> earlier)
{
    const QORDocumentsInSession* documents = ListDocuments2();
    const auto isAnother = [&](const QORDocument* other) { return other != &document && other->IsNamed(path); };
    struct stat status;
    return path != target && std::ranges::none_of(earlier, [&](const NewName& other) { return other.second == path; })
           && !(documents && std::ranges::any_of(documents->WithFileNameOf(path), isAnother))
           && ::lstat(path.ToStdString().c_str(), &status) != 0;
}

/// The path in `folder` that a new document takes: its own name there, unless that is not free, in which case a new
/// name that is free there, as the session would give a new document.
QORUnicodeString NameInFolder(QORDocument& document, const QORUnicodeString& folder, const QORUnicodeString& target,
                              std::span<const NewName> earlier)
{
    const auto isFree = [&](const QORUnicodeString& name) {
        return IsFreeForNewDocument(document, JoinPath(folder, name), target, earlier);
    };
    QORUnicodeString name = document.StorageName();
    if (!isFree(name))
        static_cast<void>(QORTyxBuildNewDocumentName(document.GetType(), name, nullptr, isFree));  // it cannot fail
    return JoinPath(folder, name);
}

/// A new document saved in place under its bare name, which is not the user's choice either, refuses a name that
/// another document has, or a file, which a write would replace. A folder of that name, which no write replaces, is
/// left for the write to report.
[[nodiscard]] HRESULT CheckNewName(const QORDocument& document, const QORUnicodeString& path)
{
    const QORDocumentsInSession* documents = ListDocuments2();
    const auto isAnother = [&](const QORDocument* other) { return other != &document && other->IsNamed(path); };
    if (documents && std::ranges::any_of(documents->WithFileNameOf(path), isAnother)) {
        RecordSaveLoadError(kHeldByAnotherDocument, {path});
        return E_FAIL;
    }
    struct stat status;
    if (::lstat(path.ToStdString().c_str(), &status) == 0 && !S_ISDIR(status.st_mode)) {
        RecordSaveLoadError(kNameTaken, {path});
        return E_FAIL;
    }
    return S_OK;
}

[[nodiscard]] HRESULT CheckTarget(const QORDocument& document, const QORUnicodeString& path)
{
    if (document.GetLockSaveState())
        return E_FAIL;
    if (path.IsEmpty())
        return E_UNEXPECTED;
    if (path.Contains(kInMemoryMark))  // bytes held in memory, which no file's rights concern
        return S_OK;
    const HRESULT access = _QORFileAccess(path, QORFileAccessMode::Write);
    return access == E_ACCESSDENIED || access == kWriteProtected ? RefuseToWrite(path) : S_OK;
}

/// Whether the document names one of the new ones that are about to take a name, which its file must then hold.
bool NamesANewOne(QORDocument& document, std::span<const NewName> named)
{
    QORDocumentProperty* linkTable = named.empty() ? nullptr : document.GetDocumentProperty(true);
    return linkTable && std::ranges::any_of(linkTable->GetDocumentsToSaveWith(), [&](const QORDocument* pointed) {
               return std::ranges::find(named, pointed, &NewName::first) != named.end();
           });
}

/// What the save in place of a document that a save of all reaches would refuse, asked before anything is written.
/// `named` gives the names that new documents are about to take: one that the document names makes it modified.
[[nodiscard]] HRESULT CheckSaveInPlace(QORDocument& document, std::span<const NewName> named)
{
    if (document.GetLockSaveState())
        return E_FAIL;
    if (document.IsSaved()) {
        const QORIPersistent_var persistent = &document;
        if (!persistent)
            return E_FAIL;
        if (!persistent->Dirty() && !NamesANewOne(document, named))
            return S_OK;
    }
    const auto renamed = std::ranges::find(named, &document, &NewName::first);
    if (!document.IsSaved() && renamed == named.end())
        QOR_RETURN_IF_FAILED(CheckNewName(document, document.StorageName()));
    return QORTyxPrivateSavePersistServices::IsSavingAllowed(&document, renamed == named.end() ? document.StorageName()
                                                                                               : renamed->second);
}

/// Runs a writer that tells of its failure only through the session.
template <class Writer>
[[nodiscard]] HRESULT RunWriter(const Writer& write)
{
    ResetTransferState();
    write();
    return !QORSession::GetPtrSession() || HasTransferFailed() ? E_FAIL : S_OK;
}

/// Breadth first, each once, beginning with the document itself: whatever a link names and the session holds, bound or
/// not, however it came into the session.
std::vector<QORRef<QORDocument>> ListReachableDocuments(QORDocument& start)
{
    std::vector<QORRef<QORDocument>> found{&start};
    std::unordered_set<const QORDocument*> seen{&start};
    for (std::size_t next = 0; next < found.size(); ++next) {
        QORDocumentProperty* linkTable = found[next]->GetDocumentProperty(true);
        if (!linkTable)
            continue;
        for (QORDocument* pointed : linkTable->GetDocumentsToSaveWith()) {
            QOR_ASSERT_TEXT(pointed, "aDoc");
            if (seen.insert(pointed).second)
                found.emplace_back(pointed);
        }
    }
    return found;
}

/// Such a catalog is made anew in every session and has no file to be saved to.
bool IsTypingCatalog(QORDocument& document)
{
    const QORDocumentPrivateData* data = document.GetPrivateData();
    if (!document.GetLockSaveState() || !data || !data->Has(Flag::Catalog))
        return false;

    QORUnicodeString setName;
    // The encoding of a constant cannot fail.
    static_cast<void>(
        QORRuzBase64Converter::SequenceToBase64String(AsOctets("QORZerkCatalogTypingProperties"), setName));
    const QORIStorageProperty_var property = document.GetDocumentDescriptor();
    QORIProperty_var set;
    return property
           && SUCCEEDED(property->GetPropertySet(setName.Strip(QORUnicodeString::StripMode::Trailing, '='), set));
}

[[nodiscard]] HRESULT ExportThroughDataObject(QORDocument& document, const QORUnicodeString& path,
                                              const QORUnicodeString& format)
{
    const QORIDataObject_var dataObject = &document;
    if (!dataObject || format == document.GetType() || !dataObject->QueryGetData(format.ConvertToChar()))
        return E_NOTIMPL;

    std::string pathBytes = path.ToStdString();
    QORStreamArea target;
    target.Put(pathBytes.data());
    target.length(static_cast<std::uint32_t>(pathBytes.size()));
    return RunWriter([&] { dataObject->ExportData(format.ConvertToChar(), &target); });
}

/// Gives the new documents that a save of all reaches their names in the target's folder, and writes every reached
/// document but the saved one. S_FALSE when no file was written.
[[nodiscard]] HRESULT NameAndWrite(QORDocument& document, std::span<const QORRef<QORDocument>> reachable,
                                   std::span<const NewName> named)
{
    for (const auto& [pointed, target] : named)
        pointed->storageName(target.ConvertToChar());
    bool wrote = false;
    for (const QORRef<QORDocument>& pointed : reachable) {
        if (pointed == &document || IsTypingCatalog(*pointed))
            continue;
        const HRESULT saved = QORDocumentServices::Save(*pointed, false);
        QOR_RETURN_IF_FAILED(saved);
        wrote |= saved == S_OK;
    }
    return wrote ? S_OK : S_FALSE;
}

/// Writes the document into the lock bytes through a storage manager of a name that no file has.
[[nodiscard]] HRESULT StreamUnderSaveName(QORDocument& document, QORILockBytes2& lockBytes, const QORHovUrl* target)
{
    const QORUnicodeString saveName = kInMemoryMark
                                      + QORUnicodeString::FromNumber(reinterpret_cast<std::intptr_t>(&document)) + "."
                                      + document.GetType();
    const StorageManagerLease manager(saveName, &lockBytes);
    if (!manager.IsNew())
        return E_FAIL;  // the document is being written into other lock bytes

    static_cast<void>(  // always S_OK
        manager->SetPersistIntegrityFlag(QORTyxPrivatePersistServices::IsGubDocument(&document) != S_OK ? 1 : 0));
    if (target)
        static_cast<void>(manager->PlugTargetUrl(target));  // refuses only a null target
    return QORTyxPrivateSavePersistServices::StreamDocumentToPath(&document, saveName);
}

}  // namespace

HRESULT QORTyxPrivateSavePersistServices::IsStreamingAllowed(QORDocument* document, const QORUnicodeString& path)
{
    if (!document)
        return E_INVALIDARG;
    const HRESULT result = CheckTarget(*document, path);
    if (const QORDocumentPrivateData* data = document->GetPrivateData(); data && !data->Has(Flag::MarkedUnderRemove))
        return result;
    QORTyxErrorContext().LogTyxError("ERR_TYX_0010", kSaveLoadCatalog, QORErrorType::Error,
                                     {.message = {document->StorageName()}});
    return E_FAIL;
}

HRESULT QORTyxPrivateSavePersistServices::IsSavingAllowed(QORDocument* document, const QORUnicodeString& path)
{
    QOR_RETURN_IF_FAILED(IsStreamingAllowed(document, path));
    return document->DocReadOnly() && document->IsNamed(path) ? RefuseToWrite(path) : S_OK;
}

HRESULT QORTyxPrivateSavePersistServices::SavePointedDocuments(QORDocument* document, const QORUnicodeString& path,
                                                               bool writtenAfter)
{
    if (!document)
        return E_INVALIDARG;
    const QORUnicodeString folder = DirectoryOf(path);
    const std::vector<QORRef<QORDocument>> reachable = ListReachableDocuments(*document);
    // Every new one takes its name in the target's folder before any is written, so that each file names the others
    // as they will be found. A target without folder lies in the current one, where the bare name leads already.
    // A file or a document that has the name already stays whole: the new one takes another name that is free there.
    std::vector<NewName> named;
    for (const QORRef<QORDocument>& pointed : reachable) {
        if (pointed == document || !DirectoryOf(pointed->StorageName()).IsEmpty() || folder.IsEmpty())
            continue;
        QORUnicodeString name = NameInFolder(*pointed, folder, path, named);
        named.emplace_back(pointed.Get(), std::move(name));
    }
    // Every refusal comes before the first write, so that a refused save leaves no file that names the saved
    // document, or a new one, by a name that it did not take.
    for (const QORRef<QORDocument>& pointed : reachable) {
        if (pointed != document && !IsTypingCatalog(*pointed))
            QOR_RETURN_IF_FAILED(CheckSaveInPlace(*pointed, named));
    }
    // The saved document itself is written again when a new one that it points at takes a name. One that a save under
    // a new name writes wears that name already, which is no file that it was read from, read-only or not.
    if (!writtenAfter && NamesANewOne(*document, named))
        QOR_RETURN_IF_FAILED(IsSavingAllowed(document, path));
    // A new one that a failed save did not write takes its former name back, so that the next save of all puts it
    // beside the saved document wherever that goes. A rename can run out of memory: never from a destructor.
    std::vector<QORUnicodeString> formerNames;
    formerNames.reserve(named.size());
    for (const NewName& name : named)
        formerNames.push_back(name.first->StorageName());
    const auto giveBack = [&] {
        for (std::size_t i = 0; i < named.size(); ++i) {
            QORDocument& pointed = *named[i].first;
            if (!pointed.IsSaved() && pointed.StorageName() == named[i].second)
                pointed.storageName(formerNames[i].ConvertToChar());
        }
    };
    HRESULT result = E_FAIL;
    try {
        result = NameAndWrite(*document, reachable, named);
    } catch (...) {
        giveBack();
        throw;
    }
    if (FAILED(result))
        giveBack();
    return result;
}

void QORTyxPrivateSavePersistServices::SeekPointedDocuments(QORDocument& document)
{
    static_cast<void>(ListReachableDocuments(document));  // each link table seeks as it is listed
}

HRESULT QORTyxPrivateSavePersistServices::StreamDocumentToPath(QORDocument* document, const QORUnicodeString& path)
{
    QOR_RETURN_IF_FAILED(IsStreamingAllowed(document, path));
    if (!QORSession::GetPtrSession())
        return E_FAIL;
    return RunWriter([&] {
        if (const QORIPersistent_var persistent = document)
            persistent->SaveAs(path.ConvertToChar(), false);
    });
}

HRESULT QORTyxPrivateSavePersistServices::StreamDocumentToILockBytes2(QORDocument* document, QORILockBytes2* lockBytes,
                                                                      const QORHovUrl* target)
{
    if (!lockBytes || !document || document->IsNull())
        return E_INVALIDARG;

    // A writer may rename the document. A rename can run out of memory, so the name is given back on the way out but
    // never from a destructor, and a document that kept its name, as every writer of ours leaves it, is given back
    // nothing.
    const QORUnicodeString name = document->StorageName();
    const auto restoreName = [&] {
        if (document->StorageName() != name)
            document->storageName(name.ConvertToChar());
    };
    HRESULT result = E_FAIL;
    try {
        result = StreamUnderSaveName(*document, *lockBytes, target);
    } catch (...) {
        restoreName();
        throw;
    }
    restoreName();
    return result;
}

HRESULT QORTyxPrivateSavePersistServices::SaveInOlderFormat(QORDocument& document,
                                                            const std::function<HRESULT()>& write)
{
    const QORRef<QORDocumentProperty> linkTable = document.GetDocumentProperty(false);
    if (!linkTable)
        return E_UNEXPECTED;
    linkTable->InitMarshallingParameters()->format = QORDocumentProperty::MarshallingParameters::Tova1;
    const ScopeExit backToCurrentFormat([&] { linkTable->ResetMarshallingParameters(); });

    const QORUnicodeString storageName = document.StorageName();
    QOR_RETURN_IF_FAILED(write());
    return ValidateDocSaveStatus(&document, storageName);
}

HRESULT QORTyxPrivateSavePersistServices::ExportDocumentToNewFormat(QORDocument* document, const QORUnicodeString& path,
                                                                    const QORUnicodeString& format)
{
    QOR_ASSERT_TEXT(!format.IsEmpty(), "iFormat.GetLengthInChar()!=0");
    if (!document)
        return E_INVALIDARG;
    const QORUnicodeString exportClass = document->GetType() + "_" + format;
    if (const QORIExportTypeManager_var exporter = QORQueryLateType(exportClass, QORIExportTypeManager::ClassId()))
        return exporter->ExportData(document, path);
    return ExportThroughDataObject(*document, path, format);
}

HRESULT QORTyxPrivateSavePersistServices::ValidateDocSaveStatus(QORDocument* document, const QORUnicodeString& path)
{
    if (!document)
        return E_INVALIDARG;
    const HRESULT result = QORTyxDocUpdateStampServices::RegisterUpdateStampOnSave(document);
    if (QORDocumentProperty* linkTable = document->GetDocumentProperty(false))
        linkTable->NoteStoredLinks();
    if (document->IsEmbedded())
        document->storageName(path.ConvertToChar());
    document->SetReadOnly(false);
    document->SetSaveFlag(true);
    if (const QORRef<QORTyxNonZYREXDocumentExt> foreign = QORTyxNonZYREXDocumentExt::Get(document))
        foreign->OnSaved();
    return result;
}
