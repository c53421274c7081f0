/*
 * Answers questions about a document's state, such as whether it is modified, fully loaded or due
 * to be saved again, and maintains its links and its access to its file. Property sets and save
 * levels are looked up from an identifier, so the document need not be loaded. Relations between
 * documents are dropped by comparing them with the link counters: a relation goes when no symbol
 * with a nonzero counter leads to the target. ProcessAfterOperation chooses the side from which
 * this is done, the documents pointing at the given one or those it points at.
 */
#include "varnholt/document/services/QORTyxDocServices.h"

#include "varnholt/base/settings/QORIQORBack.h"
#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/document/containers/QORIPersistStorage.h"
#include "varnholt/document/containers/QORTyxWDoc.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/identity/QORTyxHovUrlDocId.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORILinksManager.h"
#include "varnholt/document/object/QORIModifiedBySynchro.h"
#include "varnholt/document/object/QORIPersistent.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/link_table/QORIPointedSymbols.h"
#include "varnholt/naming/link_table/QORLinkTableServices.h"
#include "varnholt/naming/link_table/QORSymbolProperty.h"
#include "varnholt/platform/collections/QORSysSimpleHashTable.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"
#include "varnholt/storage/managers/QORTyxStorageHelper.h"
#include "varnholt/storage/properties/QORPropertySet.h"
#include "varnholt/storage/properties/QORTyxPropertyServices.h"

#include <functional>
#include <optional>
#include <ranges>

namespace {

constexpr int kOlderGenerationVersion = 5;
constexpr int kNewerGenerationVersion = 6;
/// The releases of the older generation whose documents must be saved again.
constexpr int kFirstResavedRelease = 201;
constexpr int kLastResavedRelease = 205;

/// The text between an opening and a closing mark, each the first in the level, which is how a save records its
/// software: "<Version>6/<Version><Release>...".
QORUnicodeString FieldOf(const QORUnicodeString& level, const char* opening, const char* closing)
{
    // For the version in "<Version>6/<Version>", the opening mark is at 0 and 9 characters long,
    // so the text starts at 9; the closing mark is at 10, which leaves "6".
    const int mark = level.SearchSubString(opening);
    const int start = mark + QORUnicodeString(opening).GetLengthInChar();
    const int end = level.SearchSubString(closing);
    // A missing mark, an empty field and a closing mark that comes before the opening one all give
    // an empty string.
    return mark >= 0 && end > start ? level.SubString(start, end - start) : QORUnicodeString();
}

/// Nothing when the level cannot be read, or is of an unknown generation.
std::optional<bool> MustBeSavedAgain(const QORUnicodeString& level)
{
    // A version that is not a number stays without a value, equals neither generation below and so
    // ends as unknown.
    const std::optional<int> version = FieldOf(level, "<Version>", "/<Version>").Strip().ToInt();
    const QORUnicodeString releaseText = FieldOf(level, "<Release>", "/<Release>");
    if (releaseText.IsEmpty())
        return std::nullopt;
    // The newer generation needs a release field to be present, but its value does not matter.
    if (version == kNewerGenerationVersion)
        return true;
    if (version != kOlderGenerationVersion)
        return std::nullopt;
    // A release that is not a number counts as 0, which is outside the range and means no new
    // save. Both bounds belong to the range: 205 must be saved again, 206 not.
    const int release = releaseText.Strip().ToInt().value_or(0);
    return release >= kFirstResavedRelease && release <= kLastResavedRelease;
}

[[nodiscard]] HRESULT ReadPropertySetOfFile(QORTyxStorageHelper file, const QORUnicodeString& name,
                                            QORIProperty_var& set)
{
    // The sets are loaded on demand, so the helper that gives the storage is held by value and
    // lives until the set has been located.
    QORStorage* storage = file.GetStorage(STGM_READ);
    QORPropertySet sets;
    if (!storage || FAILED(sets.load(storage, QORPropertySet::LoadMode::OnDemand)))
        return E_FAIL;
    return sets.locate(name, set);
}

[[nodiscard]] HRESULT FindPropertySet(QORIDocId& id, const QORUnicodeString& name, QORIProperty_var& set)
{
    // An identifier in the vault is read through its lock bytes at once, without a search of the
    // session.
    if (const auto* inVault = QORTyxHovUrlDocId::CastExactly(&id)) {
        QORRef<QORILockBytes2> lockBytes;
        QOR_RETURN_IF_FAILED(inVault->OpenLockBytes(lockBytes));
        return ReadPropertySetOfFile(QORTyxStorageHelper::ForFile({}, lockBytes.Get()), name, set);
    }
    // A document in session answers for itself, since its properties may differ from those in the
    // file. If it lacks the set, that failure is final and the file is not tried.
    if (QORDocument* document = nullptr;
        SUCCEEDED(QORDocumentServices::GetDocumentInSession(&id, document)) && document)
        return QORTyxPropertyServices::GetPropertySet(document, name, set);

    QORUnicodeString path;
    QOR_RETURN_IF_FAILED(id.GetIdentifier(path));
    return ReadPropertySetOfFile(QORTyxStorageHelper::ForFile(path), name, set);
}

/// Whether a symbol of the pointing document that leads into the target has a counter. The counter of index i stands
/// at position i. True when that cannot be known, so that the relation is kept.
bool QORTyxLinksStillCounted(QORDocument& pointing, const QORDocument& target, const QORRawCollint& counters)
{
    const QORDocumentProperty* linkTable = pointing.GetDocumentProperty(false);
    if (!linkTable)
        return true;
    // Indexes start at 1. With counters 0 and 2, the symbol of index 1 is not even looked up, and
    // that of index 2 decides.
    for (int index = 1; index <= counters.Size(); ++index) {
        const QORSymbolProperty* symbol = counters[index] != 0 ? linkTable->GetSymbolFromIndex(index) : nullptr;
        if (symbol && symbol->GetDocument() == &target)
            return true;
    }
    return false;
}

[[nodiscard]] HRESULT DropRelationsTo(QORDocument& document)
{
    const QORListPtrQORDocument* shared = document.IsPointedBy();
    if (!shared || shared->IsEmpty())
        return S_OK;

    // Works on a copy, because dropping a relation can change the list that the document holds.
    const QORListPtrQORDocument pointingDocuments = *shared;
    // Remains E_FAIL when none of the pointing documents has a links manager. Otherwise it ends as
    // the result of the last one visited that has one, which, going backwards, is the nearest to
    // the head of the list.
    HRESULT result = E_FAIL;
    for (QORDocument* pointing : std::views::reverse(pointingDocuments)) {
        const QORILinksManager_var manager = pointing;
        if (!manager)
            continue;
        QORRawCollint counters;
        result = manager->ListLinksCounters(counters, true);
        // When the counters cannot be listed, the relation is kept and the loop goes on to the
        // next document.
        if (SUCCEEDED(result) && !QORTyxLinksStillCounted(*pointing, document, counters))
            RemoveDocLinkRelation(pointing, &document, false);
    }
    return result;
}

[[nodiscard]] HRESULT DropRelationsFrom(QORDocument& document)
{
    if (document.IsNull() || !document.GetDocumentProperty(true))
        return E_UNEXPECTED;
    // Copied for the same reason as in DropRelationsTo.
    const QORListPtrQORDocument pointedDocuments = *document.IsPointingAt();
    if (pointedDocuments.IsEmpty())
        return S_OK;
    const QORILinksManager_var manager = &document;
    if (!manager)
        return E_FAIL;

    // One listing serves every target, since the counters belong to this document's own link
    // table. If it fails, no relation has been dropped yet.
    QORRawCollint counters;
    QOR_RETURN_IF_FAILED(manager->ListLinksCounters(counters, false));
    for (QORDocument* pointed : std::views::reverse(pointedDocuments)) {
        if (!QORTyxLinksStillCounted(document, *pointed, counters))
            RemoveDocLinkRelation(&document, pointed, false);
    }
    // The counters just listed are stored on the document once the relations have been sorted out;
    // with nothing pointed at, this step is not reached.
    return QORSetLinksCounters(&document, counters, nullptr, false, nullptr);
}

}  // namespace

int QORTyxDocServices::CompareOnAddr(const QORDocument* first, const QORDocument* second)
{
    // std::less orders pointers to unrelated objects consistently, which the built-in operator
    // does not promise.
    return first == second ? 0 : std::less<>()(first, second) ? -1 : 1;
}

unsigned QORTyxDocServices::ComputeHashKeyOnAddr(const QORDocument* document)
{
    return QORSimpleHashIt(document);
}

HRESULT QORTyxDocServices::IsDocInRemoveTransaction(QORDocument& document, unsigned char& underRemove)
{
    // On this failure underRemove is not written, so the caller must test the result before
    // reading it.
    if (document.IsNull())
        return E_FAIL;
    underRemove = QORTyxWDoc(document).IsUnderRemove() ? 1 : 0;
    return S_OK;
}

HRESULT QORTyxDocServices::QORTyxGetDocumentReleaseSet(QORDocument& document, unsigned char& releaseSet)
{
    releaseSet = 0;
    if (document.IsNull())
        return E_FAIL;
    QORIDocId_var id;
    QOR_RETURN_IF_FAILED(document.GetDocId(id.Out()));

    QORUnicodeString level;
    // Without a readable level, a document that was never saved counts as due and a saved one as
    // not due. A level that was read but not understood gives no value, and the call fails.
    const std::optional<bool> resave = QORDocumentServices::GetDocumentLastSaveVersion(id.Get(), level) == S_OK
                                           ? MustBeSavedAgain(level)
                                           : !document.IsSaved();
    if (!resave)
        return E_FAIL;

    bool savedBack = false;
    // The saved-back property is asked for only when a new save is due, and it cancels that. A
    // failed query cancels nothing: release 203 of the older generation gives 1, unless the
    // document is known to be saved back.
    releaseSet = *resave && !(SUCCEEDED(QORTyxGetDwcProperty()->IsSavedBack(id.Get(), savedBack)) && savedBack) ? 1 : 0;
    return S_OK;
}

HRESULT QORTyxDocServices::PlugUrlAndILockBytesOnDocument(QORDocument& document)
{
    // Nothing is needed when the document already has a connection, or when no container is left
    // to read from the file.
    if (QORTyxWDocStreamAccess(document).GetURLConnection() || QORIsDocumentGloballyLoaded(&document) == S_OK)
        return S_OK;

    QORHovUrl url;
    const HRESULT addressed = QORHovUrlUtils::FromNativeFilePathToUrl(document.StorageName(), url);
    if (!QOR_CHECK_TEXT(SUCCEEDED(addressed), "SUCCEEDED(HR)"))
        return addressed;

    std::unique_ptr<QORHovURLConnection> connection;
    QOR_RETURN_IF_FAILED(QORHovUrlAndStreamManager::OpenConnection(url, connection));
    QORRef<QORILockBytes2> lockBytes;
    // A failure leaves no lock bytes, which is answered below.
    static_cast<void>(connection->GetILockBytes2(lockBytes));
    // Having no lock bytes is not an error: the document is left as it was and the result is S_OK.
    if (!lockBytes)
        return S_OK;

    static_cast<void>(document.SetILockBytes(lockBytes.Get()));  // fails only for a document with no data left
    QORTyxWDoc WDoc(document);
    const HRESULT unplugged = WDoc.UnPlugURLConnection();
    QOR_ASSERT(SUCCEEDED(unplugged));
    return WDoc.PlugURLConnection(*connection);
}

HRESULT QORGetDocumentDirtyStatus(QORDocument& document, QORTyxDocDirtyStatus& status)
{
    status = QORTyxDocDirtyStatus::NotModified;
    if (document.IsNull())
        return E_FAIL;
    // A modification of the document itself takes precedence, so ModifiedBySynchro is reported
    // only for a document that is not dirty. The synchro query says yes by succeeding.
    if (QORIPersistent_var(&document)->Dirty())
        status = QORTyxDocDirtyStatus::Modified;
    else if (SUCCEEDED(QORIModifiedBySynchro_var(&document)->IsModifiedBySynchro()))
        status = QORTyxDocDirtyStatus::ModifiedBySynchro;
    return S_OK;
}

HRESULT QORIsDocumentGloballyLoaded(QORDocument* document)
{
    if (!document)
        return E_INVALIDARG;
    // A document without a compound container has nothing to load separately and counts as loaded.
    const QORIContainer_var compound = document->GetCompoundContainer();
    if (!compound)
        return S_OK;

    for (const QORBaseUnknown_var& container : compound->ListMembers(QORIContainer::ClassName())) {
        if (QORIPersistStorage_var(container)->IsLoaded() == S_OK)
            continue;
        // When the setting keeps QORVMZCont containers from being loaded, an unloaded one is
        // expected and does not count. Any other unloaded container settles the answer.
        if (!QORTyxVariables::NoVMZContLoad() || !container->GetImpl()->IsAKindOf("QORVMZCont"))
            return E_FAIL;
    }
    return S_OK;
}

HRESULT QORGetDocumentPropertySet(QORIDocId* id, const QORUnicodeString& name, QORIProperty** set)
{
    if (!id || !set)
        return E_INVALIDARG;
    // Detach hands the reference to the caller, who must release it. On failure the caller's
    // pointer becomes null, and the particular error is replaced by E_FAIL.
    QORIProperty_var found;
    *set = SUCCEEDED(FindPropertySet(*id, name, found)) ? found.Detach() : nullptr;
    return *set ? S_OK : E_FAIL;
}

HRESULT QORCheckLinksToClipBoard(const QORDocument* document)
{
    if (!document)
        return E_INVALIDARG;
    const QORIPointedSymbols_var symbols = document;
    if (!symbols)
        return E_ABORT;
    QORListPtr<QORIDocId> listed;
    const HRESULT result = symbols->GetPointedDocIds(listed);
    // Each listed identifier carries a reference. They are adopted before the result is tested, so
    // that those listed by a failed call are released too.
    std::vector<QORIDocId_var> ids;
    for (QORIDocId* id : listed)
        ids.push_back(QORIDocId_var::Adopt(id));
    if (FAILED(result))
        return E_UNEXPECTED;

    for (const QORIDocId_var& id : std::views::reverse(ids)) {
        QORUnicodeString type;
        // An identifier whose type cannot be read ends the search with its error, even if others
        // are still to be looked at.
        QOR_RETURN_IF_FAILED(id->GetType(type));
        if (type == "QORSpecClip")
            return S_OK;
    }
    return E_FAIL;
}

HRESULT QORResetDocumentBrokenLinks(QORDocument* document)
{
    if (!document)
        return E_INVALIDARG;
    const QORIPointedSymbols_var pointed = document;
    if (!pointed)
        return E_FAIL;
    QORListValQORBaseUnknown_var symbols;
    const HRESULT listed = pointed->GetSymbols(symbols);
    if (FAILED(listed))
        return listed;
    for (const QORBaseUnknown_var& symbol : symbols) {
        // Entries that are not QORSymbolProperty objects are passed over. Clearing the mark does
        // not resolve the link; it only stops it from counting as broken.
        if (auto* property = QORSysDynamicCast<QORSymbolProperty>(symbol.Get()))
            property->SetBrokenLink(false);
    }
    return listed;
}

HRESULT ProcessAfterOperation(QORDocument* document, QORDocumentOperation operation)
{
    if (!document)
        return E_UNEXPECTED;
    switch (operation) {
    case QORDocumentOperation::GoesAway:
        // The counters of each pointing document are consulted here, whereas LinksChanged uses
        // those of the document itself.
        return DropRelationsTo(*document);
    case QORDocumentOperation::LinksChanged:
        return DropRelationsFrom(*document);
    }
    // Reached only by a value outside the enumeration, such as one cast from an integer.
    return E_FAIL;
}
