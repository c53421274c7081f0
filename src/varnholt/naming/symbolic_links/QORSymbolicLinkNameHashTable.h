#pragma once

#include "varnholt/base/support/PointerIndex.h"
#include "varnholt/naming/symbolic_links/SlotsByHash.h"
#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/object/Result.h"

#include <functional>
#include <vector>

class QORBaseUnknown;
class QORDocument;
class QORDocumentIdInterfaces;
class QORRnParser;
class QORSymbolicLink;
struct QORCoupleForHTOnDoc;
struct QORCoupleForHTOnUUID;

using QORSymbolicLinkVisitor = std::function<void(QORSymbolicLink& link)>;

/// Finds a symbolic link by name: its document, then its root by UUID, then a child by relative name. It only files
/// the links, and lists them when they leave: the children first, then their root. A visit goes the other way round.
class QORSymbolicLinkNameHashTable {
public:
    QORSymbolicLinkNameHashTable();
    QORSymbolicLinkNameHashTable(const QORSymbolicLinkNameHashTable&) = delete;
    QORSymbolicLinkNameHashTable& operator=(const QORSymbolicLinkNameHashTable&) = delete;
    ~QORSymbolicLinkNameHashTable();

    /// S_FALSE when a root whose object is gone holds the name: `link` is then that root. When a live one does, that
    /// is reported, and the newcomer is kept with its document but never found by name.
    [[nodiscard]] HRESULT Insert(QORSymbolicLink*& link);

    void Remove(QORSymbolicLink& child);
    /// Each removal appends the links that leave to the list. It makes room there for all of them before any leaves:
    /// when that fails, nothing has changed.
    void RemoveSymbolFamily(QORSymbolicLink& root, std::vector<QORSymbolicLink*>& leaving);
    void RemoveDocLinks(QORDocument* document, std::vector<QORSymbolicLink*>& leaving);
    void RemoveAll(std::vector<QORSymbolicLink*>& leaving);

    /// The root of that UUID in the document of a hint, or of an identity.
    QORSymbolicLink* Locate(_SHAREDSEQUENCE_octet uuid, _SHAREDSEQUENCE_octet hint) const;
    QORSymbolicLink* Locate(_SHAREDSEQUENCE_octet uuid, QORDocumentIdInterfaces& document) const;
    /// See `QORSymbolicLink::GetSymbolFromContext`.
    QORSymbolicLink* GetSymbolFromContext(QORSymbolicLink& father, QORRnParser& parser) const;

    /// Files a document under its new identifier. E_FAIL when it has no links.
    [[nodiscard]] HRESULT UpdateOnDoc(QORDocument* document);
    /// Visits a family, and files it under the UUID that its root has afterwards.
    [[nodiscard]] HRESULT UpdateOnUUID(QORSymbolicLink& root, const QORSymbolicLinkVisitor& visitor);

    void VisitAll(const QORSymbolicLinkVisitor& visitor) const;
    /// S_FALSE when the document has no links.
    [[nodiscard]] HRESULT VisitOnDoc(QORDocument* document, const QORSymbolicLinkVisitor& visitor) const;

private:
    QORCoupleForHTOnDoc* GetCoupleonDoc(const QORBaseUnknown* documentKey) const;
    QORCoupleForHTOnDoc& MakeCoupleOnDoc(QORSymbolicLink& root);
    QORCoupleForHTOnUUID* FindFamily(QORSymbolicLink& root) const;
    QORSymbolicLink* LocateFromRawId(_SHAREDSEQUENCE_octet uuid, QORDocumentIdInterfaces& document) const;
    [[nodiscard]] HRESULT InsertChild(QORSymbolicLink& child);
    /// Takes the record out of the table by name.
    void ForgetName(const QORCoupleForHTOnDoc& document);
    /// Takes the record out of both tables, and frees it.
    void ForgetDocument(const QORCoupleForHTOnDoc& document);
    /// The list has room for the document's links.
    void RemoveDocument(QORCoupleForHTOnDoc& document, std::vector<QORSymbolicLink*>& leaving);

    /// Each record is in both, and owned by this table. The first keeps the key of a document beside its record, the
    /// second the hash of its name, so that finding one and taking it out read no record of another document; the key
    /// of what has no document is null. Records of one name are found in the order in which they were filed by it.
    varnholt::KeyedIndex<QORCoupleForHTOnDoc> m_documents;
    varnholt::SlotsByHash<QORCoupleForHTOnDoc> m_documentsByName;
};
