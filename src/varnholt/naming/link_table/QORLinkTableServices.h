#pragma once

// Reading and repairing a link table by index, for tools outside the link code. Unless it says otherwise, a service
// answers E_FAIL for a null manager or document, and for an index that has no symbol.

#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/object/Result.h"

#include <cstdint>
#include <vector>

class QORBaseUnknown;
class QORDocument;
class QORIDocId;
class QORIDocLinkManager;
class QORISymbolProperty;
class QORUnicodeString;

enum class CounterType { Session = 0, Persistent = 1, SessionSave = 2, PersistentSave = 3 };

/// S_FALSE, with the count, when the table is of an older version.
[[nodiscard]] HRESULT QORGetIndexCounter(QORIDocLinkManager* manager, int index, CounterType type, int& count);
/// 0 when there is no symbol.
int GetPersistIndexCount(QORIDocLinkManager* manager, int index);
int GetSessionIndexCount(QORIDocLinkManager* manager, int index);
/// A count of 0 marks the symbol to clean.
[[nodiscard]] HRESULT SetPersistIndexCount(QORIDocLinkManager* manager, int index, int count);
[[nodiscard]] HRESULT IndexToBeStreamed(QORIDocLinkManager* manager, int index, unsigned char& toBeStreamed);
/// With a reference for the caller; null when there is none.
QORISymbolProperty* RetrieveSymbolProperty(QORIDocLinkManager* manager, int index);

/// The marks of one symbol.
using SymbolErrorsForDUA = std::uint16_t;
inline constexpr SymbolErrorsForDUA kGhostSymbolMark = 1;
inline constexpr SymbolErrorsForDUA kCompleteNameCorruptionMark = 2;

/// Sets or clears the two marks and keeps the other bits. E_INVALIDARG for a null manager.
[[nodiscard]] HRESULT QORTyxGetSymbolErrorsForDUA(QORIDocLinkManager* manager, int index, SymbolErrorsForDUA& errors);

/// The persistent count of each index from 1 to the largest, 0 where there is no symbol.
[[nodiscard]] HRESULT QORGetLinksCounters(const QORDocument* document, QORRawCollint& counts);
/// Compares the persistent counts with `wanted` and, unless `checkOnly`, sets those that differ; a wanted 0 always
/// differs. The result is that of the last index.
[[nodiscard]] HRESULT QORSetLinksCounters(const QORDocument* document, const QORRawCollint& wanted,
                                          QORRawCollint* differing, bool checkOnly, QORRawCollint* missing);

struct QORTyxLinksTableEntry {
    std::uint32_t index = 0;
    std::int32_t persistentCount = 0;
    QORRef<QORIDocId> docId;
    /// Empty unless the pointed document is loaded.
    QORRef<QORDocument> document;
    /// 1 when the symbol is to be streamed, else 0.
    std::uint32_t toBeStreamed = 0;
};
using QORTyxLinksTableEntryArray = std::vector<QORTyxLinksTableEntry>;

[[nodiscard]] HRESULT QORTyxGetLinksTableInfo(const QORDocument& document, QORTyxLinksTableEntryArray& entries);

/// Gives `name` that index, with one persistent reference. Success is the symbol's position in the table, from 1.
/// E_FAIL, and nothing changes, while a link object of the document counts on the symbol that has the index.
[[nodiscard]] HRESULT QORRegenerateIndex(const QORDocument* document, int index, const _SEQUENCE_octet& name,
                                         bool pointedToSave);

class QORDocLinkServices {
public:
    /// Installs the link table of the file at `path` in a document that has none yet.
    [[nodiscard]] static HRESULT CopyDocumentPropertyInDoc(QORDocument& document, const QORUnicodeString& path);
    /// Withdrawn: S_OK, and the output is not touched.
    [[nodiscard]] static HRESULT GetNotReroutedDocuments(const QORListPtr<QORDocument>& documents,
                                                         QORListPtr<QORDocument>& notRerouted);
    /// See `QORSymbolicLink::RemoveAssociatedSymbol`, `ResetOnRn` and `ResetOnUUID`.
    [[nodiscard]] static HRESULT RemoveAssociatedSymbol(QORBaseUnknown* object);
    [[nodiscard]] static HRESULT UpdateRnOnLinks(QORBaseUnknown* object);
    [[nodiscard]] static HRESULT UpdateUUIDOnLinks(QORBaseUnknown* object);
};
