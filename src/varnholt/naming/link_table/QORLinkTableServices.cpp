/*
 * Reads and repairs link tables by index on behalf of tools. Services that take a manager reach
 * one symbol through `SymbolOf`, while those that list, compare or regenerate entries start from a
 * document through `TableOf`. Counts are set outright, without a counter transaction, and the
 * symbol passes the difference on to the sums of its document entity. A table can also be read
 * from another file and installed in a document.
 */
#include "varnholt/naming/link_table/QORLinkTableServices.h"

#include "varnholt/base/settings/QORTyxKey.h"
#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORDocumentPrivateData.h"

#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/link_table/QORSymbolProperty.h"
#include "varnholt/naming/names/QORDocIdSequence.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/storage/QORStorage.h"
#include "varnholt/storage/properties/QORStorageProperty.h"

using enum QORLinkCountKind;

namespace {

/// Indexes come from files, and a list of counters has a place for each number up to the largest.
constexpr int kMostCounters = 1 << 24;

QORDocumentProperty* TableOf(const QORDocument* document, bool create)
{
    if (!document || document->IsNull())
        return nullptr;
    // Even with `create`, a document under removal is asked only for a table that it has already.
    // The cast lets services that hold a const document have its table made.
    return const_cast<QORDocument*>(document)->GetDocumentProperty(create && !document->IsUnderRemove());
}

QORSymbolProperty* SymbolOf(QORIDocLinkManager* manager, int index)
{
    // The manager may be the table itself or a document, whose table is then looked up without
    // making one. Null stands alike for a missing manager, table or symbol, so a caller that must
    // tell them apart tests the manager itself.
    const QORDocumentProperty* table = QORSysDynamicCast<QORDocumentProperty>(manager);
    if (!table)
        table = TableOf(QORSysDynamicCast<QORDocument>(manager), false);
    return table ? table->GetSymbolFromIndex(index) : nullptr;
}

[[nodiscard]] HRESULT ReadStoredTable(QORDocument& document, const QORUnicodeString& path, QORDocumentProperty*& table)
{
    // The product storage lies inside the root storage, so the root is opened first. If either
    // fails to open, `table` is left as it was.
    QORStoragePtr root, product;
    QOR_RETURN_IF_FAILED(QORStorage::OpenRootStg(path, STGM_READ, root));
    QOR_RETURN_IF_FAILED(root->OpenStorage(theQORTyxKey._ProductStorage, STGM_READ, product));
    return QORDocumentProperty::Unmarshalling(QORComponentId(), document, *product, table);
}

}  // namespace

HRESULT QORGetIndexCounter(QORIDocLinkManager* manager, int index, CounterType type, int& count)
{
    const QORSymbolProperty* symbol = SymbolOf(manager, index);
    if (!symbol || type < CounterType::Session || type > CounterType::PersistentSave)
        return E_FAIL;
    // This relies on the order of `CounterType`, where the save kinds come last: `SessionSave` (2)
    // asks for the session count with save, `Persistent` (1) for the persistent count without.
    const bool isSession = type == CounterType::Session || type == CounterType::SessionSave;
    return symbol->GetLinkCounter(count, isSession ? Session : Persistent, type >= CounterType::SessionSave);
}

int GetPersistIndexCount(QORIDocLinkManager* manager, int index)
{
    const QORSymbolProperty* symbol = SymbolOf(manager, index);
    // The answer 0 does not tell an absent symbol from one without persistent links;
    // `QORGetIndexCounter` does.
    return symbol ? symbol->GetCount(Persistent) : 0;
}

int GetSessionIndexCount(QORIDocLinkManager* manager, int index)
{
    const QORSymbolProperty* symbol = SymbolOf(manager, index);
    return symbol ? symbol->GetCount(Session) : 0;
}

HRESULT SetPersistIndexCount(QORIDocLinkManager* manager, int index, int count)
{
    QORSymbolProperty* symbol = SymbolOf(manager, index);
    return symbol ? symbol->SetLinkCounter(count, Persistent, false) : E_FAIL;
}

HRESULT IndexToBeStreamed(QORIDocLinkManager* manager, int index, unsigned char& toBeStreamed)
{
    const QORSymbolProperty* symbol = SymbolOf(manager, index);
    if (!symbol)
        return E_FAIL;
    // This is not the same as a persistent count above 0: a symbol whose count is 0 may still be
    // streamed while it is not marked to clean.
    toBeStreamed = symbol->ToBeStreamed() ? 1 : 0;
    return S_OK;
}

QORISymbolProperty* RetrieveSymbolProperty(QORIDocLinkManager* manager, int index)
{
    return QORAddRefed(SymbolOf(manager, index));
}

HRESULT QORTyxGetSymbolErrorsForDUA(QORIDocLinkManager* manager, int index, SymbolErrorsForDUA& errors)
{
    const QORSymbolProperty* symbol = SymbolOf(manager, index);
    if (!symbol)
        return manager ? E_FAIL : E_INVALIDARG;
    // Marks from an earlier call must not survive. With `errors` at 7 and only the ghost status
    // set, clearing leaves 4 and the result is 5.
    errors &= ~(kGhostSymbolMark | kCompleteNameCorruptionMark);
    if (symbol->GetGhostSymbolStatus())
        errors |= kGhostSymbolMark;
    // The corruption mark also depends on a setting: while that is off, the mark stays cleared
    // whatever the symbol's status.
    if (symbol->GetStreamToPLMStatus()
        && QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::TreatCompleteNameCorruptionWithDOC5))
        errors |= kCompleteNameCorruptionMark;
    return S_OK;
}

HRESULT QORGetLinksCounters(const QORDocument* document, QORRawCollint& counts)
{
    const QORDocumentProperty* table = TableOf(document, true);
    if (!table)
        return E_FAIL;
    counts.RemoveAll();
    // Symbols stand in index order, so the last one has the largest index. An empty table has no
    // last symbol and gives 0, hence an empty list.
    const int largest = table->GetNbRoot() == 0 ? 0 : table->GetSymbols().back()->GetIndex();
    if (largest > kMostCounters)
        return E_FAIL;

    counts.Items().resize(largest);
    for (const QORSymbolProperty* symbol : table->GetSymbols()) {
        constexpr int kUncounted = -1;
        // The list counts its places from 1. With symbols 1 and 3 holding counts 2 and -1, it
        // becomes 2, 0, 1: the gap stays 0, and the count -1 is given as 1.
        if (const int index = symbol->GetIndex(); index >= 1 && index <= largest)
            counts[index] = symbol->GetCount(Persistent) == kUncounted ? 1 : symbol->GetCount(Persistent);
    }
    return S_OK;
}

HRESULT QORSetLinksCounters(const QORDocument* document, const QORRawCollint& wanted, QORRawCollint* differing,
                            bool checkOnly, QORRawCollint* missing)
{
    const QORDocumentProperty* table = TableOf(document, true);
    // This stays the answer when there is no table or `wanted` is empty, as the loop then never
    // runs.
    HRESULT result = E_FAIL;
    for (int index = 1; table && index <= wanted.Size(); ++index) {
        QORSymbolProperty* symbol = table->GetSymbolFromIndex(index);
        result = symbol ? S_OK : E_FAIL;
        if (!symbol && missing)
            missing->Append(index);
        // With `wanted` 2, 0, 5 against counts 2, 0, 4, index 1 is passed over, while 2 and 3 are
        // listed and set. Setting the 0 again is not idle, since it marks the symbol to clean.
        if (!symbol || (wanted[index] != 0 && wanted[index] == symbol->GetCount(Persistent)))
            continue;
        if (differing)
            differing->Append(index);
        // A failure here ends the loop at once, and the counts set for earlier indexes stay.
        if (!checkOnly)
            QOR_RETURN_IF_FAILED(symbol->SetLinkCounter(wanted[index], Persistent, false));
    }
    // As a later index overrides an earlier failure, a caller that must know of every absent
    // symbol passes `missing`.
    return result;
}

HRESULT QORTyxGetLinksTableInfo(const QORDocument& document, QORTyxLinksTableEntryArray& entries)
{
    const QORDocumentProperty* table = TableOf(&document, true);
    if (!table)
        return E_FAIL;
    entries.clear();
    for (QORSymbolProperty* symbol : table->GetSymbols()) {
        // The reference holds only until the next `emplace_back`, which may move the entries.
        QORTyxLinksTableEntry& entry = entries.emplace_back();
        entry.index = symbol->GetIndex();
        entry.persistentCount = symbol->GetCount(Persistent);
        entry.document = symbol->GetDocument();
        entry.toBeStreamed = symbol->ToBeStreamed() ? 1 : 0;
        // An entry whose name gives no identifier has none.
        static_cast<void>(QORCreateDocIdFromNameB(&entry.docId.Out(), symbol->GetName_B()));
    }
    return S_OK;
}

HRESULT QORRegenerateIndex(const QORDocument* document, int index, const _SEQUENCE_octet& name, bool pointedToSave)
{
    QORDocumentProperty* table = TableOf(document, false);
    // One int carries both outcomes: a failed HRESULT is negative and a position starts at 1, so
    // `SUCCEEDED` tells them apart.
    const int position = table ? table->CreateRootSymbolProperty(name, index, pointedToSave) : E_FAIL;
    // Cannot fail: the symbol of that index was just made.
    if (SUCCEEDED(position))
        static_cast<void>(table->AddRefForLink(index, QORLinkRefMode::Persistent, false));
    return position;
}

HRESULT QORDocLinkServices::CopyDocumentPropertyInDoc(QORDocument& document, const QORUnicodeString& path)
{
    QORRef<QORDocumentProperty> table;
    if (document.IsNull() || FAILED(ReadStoredTable(document, path, table.Out())) || !table)
        return E_FAIL;
    // Fetched before the table is handed to either holder, so that a failure here installs it in
    // neither.
    QORStorageProperty* storageProperty = document.GetPrivateData()->GetStorageProperty(true);
    if (!storageProperty)
        return E_FAIL;
    // The storage property and the private data receive the same table, so that both refer to the
    // same symbols.
    storageProperty->SetDocumentProperty(table.Get());
    document.GetPrivateData()->ForceDocumentProperty(table.Get());
    return S_OK;
}

HRESULT QORDocLinkServices::GetNotReroutedDocuments(const QORListPtr<QORDocument>&, QORListPtr<QORDocument>&)
{
    return S_OK;
}

// This service and the two below add no check of their own: the object goes on as it came, and the
// result is that of `QORSymbolicLink`.
HRESULT QORDocLinkServices::RemoveAssociatedSymbol(QORBaseUnknown* object)
{
    return QORSymbolicLink::RemoveAssociatedSymbol(object);
}

HRESULT QORDocLinkServices::UpdateRnOnLinks(QORBaseUnknown* object)
{
    return QORSymbolicLink::ResetOnRn(object);
}

HRESULT QORDocLinkServices::UpdateUUIDOnLinks(QORBaseUnknown* object)
{
    return QORSymbolicLink::ResetOnUUID(object);
}
