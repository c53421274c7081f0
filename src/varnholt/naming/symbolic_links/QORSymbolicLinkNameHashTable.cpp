#include "varnholt/naming/symbolic_links/QORSymbolicLinkNameHashTable.h"

#include "varnholt/base/reporting/LinkContracts.h"
#include "varnholt/document/containers/QORTyxWDoc.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/naming/link_table/QORDocumentId.h"
#include "varnholt/naming/names/QORDocIdSequence.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/names/QORRnParser.h"
#include "varnholt/naming/symbolic_links/QORChildSymbolicLink.h"
#include "varnholt/naming/symbolic_links/QORRootSymbolicLinks.h"
#include "varnholt/naming/symbolic_links/SlotsByHash.h"
#include "varnholt/platform/object/ScopeExit.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

using varnholt::AsChars;
using varnholt::SlotsByHash;

// How this table is tuned. It files by the project's own tables: SlotsByHash what is found by a hash, KeyedIndex the
// records by document. Four choices of this file were each measured against the plain choice in its place, counted by
// callgrind over the benchmark symbolic_link_growth (links made in documents of 100 objects, found by object and by
// name, and taken out document by document: 660,000 links in all) and over `profiled_steps link 100` and
// `profiled_steps end 100 100` (10,000 links made through the host; the end of that session):
// - HashOfKey hashes the names of documents and the UUIDs of roots eight octets at a time, in place: against
//   std::hash, 6 instructions less for each link of the benchmark (0.15 % of its program). It hashes the relative
//   names of children too: 30 instructions less for each link made through the host.
// - SameKey compares such keys a word at a time, in place: against operator==, 3 instructions less a link of the
//   benchmark (0.08 %).
// - TagOf tells the few roots of a document apart before their UUIDs are read: 3 instructions less a link of the
//   benchmark (0.06 %).
// - The first three families of a document lie in its record, so that a document whose links have a root or three
//   takes one block here rather than two to four: about 700 instructions less for each document of the benchmark
//   (0.17 %), 600 less for each document whose session ends (0.3 % of that end) and 140 less for each document that a
//   link points into first (0.02 % of making links).
// A record is filed by address in two indexes, and a family beyond three in its record's list and, past four roots, in
// the record's index of UUIDs. The table owns both, and frees each with `delete` where it leaves the last of these, so
// that filing one costs no owner of its own.

namespace {

std::uint64_t WordAt(const char* octets)
{
    std::uint64_t value;
    std::memcpy(&value, octets, sizeof value);
    return value;
}

/// The octets of a key shorter than eight, in one word.
std::uint64_t ShortKey(std::string_view key)
{
    const auto half = [](const char* octets) {
        std::uint32_t value;
        std::memcpy(&value, octets, sizeof value);
        return std::uint64_t{value};
    };
    const std::size_t size = key.size();
    if (size >= 4)
        return half(key.data()) | half(key.data() + size - 4) << 32;
    if (size == 0)
        return 0;
    const auto octet = [&](std::size_t at) { return std::uint64_t{static_cast<unsigned char>(key[at])}; };
    return octet(0) | octet(size / 2) << 8 | octet(size - 1) << 16;
}

constexpr std::uint64_t kFactor = 0x9E3779B97F4A7C15;

/// The hash by which a document's record is filed, and a root by UUID, computed in place eight octets at a time. Keys
/// of equal hashes are still compared whole, so it need only spread them.
[[gnu::always_inline]] inline std::size_t HashOfKey(std::string_view name)
{
    const std::size_t size = name.size();
    std::uint64_t hash = size * kFactor;
    std::uint64_t last = 0;
    if (size >= 8) {
        const char* octets = name.data();
        for (std::size_t left = size; left > 8; left -= 8, octets += 8)
            hash = std::rotl((hash ^ WordAt(octets)) * kFactor, 29);
        // The last eight octets, which may overlap the ones before.
        last = WordAt(name.data() + size - 8);
    } else {
        last = ShortKey(name);
    }
    hash = (hash ^ last) * kFactor;
    hash ^= hash >> 32;
    hash *= kFactor;
    return static_cast<std::size_t>(hash ^ hash >> 29);
}

/// The hash by which a child is filed under its relative name.
[[gnu::always_inline]] inline std::size_t HashOf(std::string_view relativeName)
{
    return HashOfKey(relativeName);
}

/// A word that tells most keys apart for two loads, from their lengths and their first and last eight octets: keys of
/// equal tags are still compared whole.
std::uint64_t TagOf(std::string_view key)
{
    const std::size_t size = key.size();
    if (size < 8)
        return ShortKey(key) ^ size << 56;
    return (WordAt(key.data()) ^ std::rotl(WordAt(key.data() + size - 8), 29)) + size;
}

/// Whether two keys hold the same octets, compared in place a word at a time: the keys compared here have equal hashes
/// or tags, and are nearly always the same.
[[gnu::always_inline]] inline bool SameKey(std::string_view key, std::string_view other)
{
    const std::size_t size = key.size();
    if (size != other.size())
        return false;
    if (size < 8)
        return ShortKey(key) == ShortKey(other);
    for (std::size_t at = 0; at + 8 < size; at += 8) {
        if (WordAt(key.data() + at) != WordAt(other.data() + at))
            return false;
    }
    return WordAt(key.data() + size - 8) == WordAt(other.data() + size - 8);
}

using ChildrenByHash = SlotsByHash<QORSymbolicLink>;

}  // namespace

/// A root and its children. The children are filed by the hash of their relative names, which never change and which
/// the children hold themselves.
struct QORCoupleForHTOnUUID {
    QORSymbolicLink* root = nullptr;  ///< null in a free place of a document's record
    QORCoupleForHTOnDoc* document = nullptr;
    /// The families of the document in the order in which they came.
    QORCoupleForHTOnUUID* previous = nullptr;
    QORCoupleForHTOnUUID* next = nullptr;
    ChildrenByHash children;
    /// The hash and the tag of the root's UUID, while the root is found by it.
    std::size_t uuidHash = 0;
    std::uint64_t uuidTag = 0;
    bool isFiledByUuid = false;

    /// The child filed last under that relative name.
    QORSymbolicLink* FindChild(std::string_view relativeName) const
    {
        return children.FindLast(HashOf(relativeName),
                                 [&](const QORSymbolicLink& child) { return AsChars(child.GetRn()) == relativeName; });
    }

    void VisitChildren(const QORSymbolicLinkVisitor& visitor) const
    {
        children.Visit([&](QORSymbolicLink& child) { visitor(child); });
    }

    void Visit(const QORSymbolicLinkVisitor& visitor) const
    {
        visitor(*root);
        VisitChildren(visitor);
    }

    std::size_t LinkCount() const { return 1 + children.size(); }

    /// Appends each link that leaves, the children first, to a list with room for them, and leaves this family as it
    /// is otherwise.
    void ListLeaving(std::vector<QORSymbolicLink*>& leaving) const
    {
        if (QORRootSymbolicLinkBehaviour* behaviour = root->GetRootBehaviour())
            behaviour->SetCoupleForHTOnUUID(nullptr);
        children.ListLeaving(leaving);
        leaving.push_back(root);
    }
};

/// The families of one document, or of everything that has none. A document has a few roots, whose families lie in
/// the record itself, and whose UUIDs are compared in turn: its record is one block, beside its name and the tables
/// of its children. Further families take a block each, and beyond a few roots they are found by a table of hashes.
struct QORCoupleForHTOnDoc {
    QORCoupleForHTOnDoc(const QORBaseUnknown* key, QORUnicodeString name)
        : key(key)
        , name(std::move(name))
    {
    }
    QORCoupleForHTOnDoc(const QORCoupleForHTOnDoc&) = delete;
    QORCoupleForHTOnDoc& operator=(const QORCoupleForHTOnDoc&) = delete;
    ~QORCoupleForHTOnDoc()
    {
        for (QORCoupleForHTOnUUID* family = first; family;)
            family = Drop(*family);
    }

    const QORBaseUnknown* key;
    QORUnicodeString name;
    QORCoupleForHTOnUUID* first = nullptr;
    QORCoupleForHTOnUUID* last = nullptr;

    bool IsEmpty() const { return !first; }

    template <class Visitor>
    void ForEachFamily(const Visitor& visitor) const
    {
        for (const QORCoupleForHTOnUUID* family = first; family; family = family->next)
            visitor(*family);
    }

    /// A new family of that root, after the others. When memory runs out, it throws and nothing has changed.
    QORCoupleForHTOnUUID& Append(QORSymbolicLink& root)
    {
        const auto free = std::ranges::find(m_inPlace, nullptr, &QORCoupleForHTOnUUID::root);
        QORCoupleForHTOnUUID& family = free != m_inPlace.end() ? *free : *new QORCoupleForHTOnUUID;
        family.root = &root;
        family.document = this;
        family.previous = last;
        (last ? last->next : first) = &family;
        last = &family;
        return family;
    }

    /// Takes the family out, and frees what it holds.
    void Erase(QORCoupleForHTOnUUID& family)
    {
        ForgetUuid(family);
        (family.previous ? family.previous->next : first) = family.next;
        (family.next ? family.next->previous : last) = family.previous;
        Drop(family);
    }

    QORSymbolicLink* FindRoot(_SHAREDSEQUENCE_octet uuid) const
    {
        const std::string_view key = AsChars(uuid);
        // Only the table of many roots is probed by hash.
        const QORCoupleForHTOnUUID* family = FindFiled(key, TagOf(key), m_isIndexed ? HashOfKey(key) : 0);
        return family ? family->root : nullptr;
    }

    void FileByUuid(QORCoupleForHTOnUUID& family)
    {
        QORSymbolicLink& root = *family.root;
        root.SetHk(QORLinkPrivateServices::ComputeHashKeyFromSequence(root.GetUUID(), 0));
        const std::string_view uuid = AsChars(root.GetUUID());
        const std::size_t hash = HashOfKey(uuid);
        const std::uint64_t tag = TagOf(uuid);
        if (QORCoupleForHTOnUUID* filed = FindFiled(uuid, tag, hash)) {
            if (!filed->root->IsNull()) {
                QORTyxLinkError::QORTyxBrokenContratLow(QORTyxLinkError::Usage,
                                                        "Two SymbolicLinks with the same name in session ", "FALSE",
                                                        QORTyxLinkError::Both(root, *filed->root));
                return;
            }
            ForgetUuid(*filed);
        }
        if (m_isIndexed) {
            m_byUuid.Insert(hash, family);
        } else if (m_filed == kScanned) {
            // One more root than are compared in turn: the table is made whole before anything changes.
            SlotsByHash<QORCoupleForHTOnUUID> index;
            for (QORCoupleForHTOnUUID* other = first; other; other = other->next) {
                if (other->isFiledByUuid)
                    index.Insert(other->uuidHash, *other);
            }
            index.Insert(hash, family);
            m_byUuid = std::move(index);
            m_isIndexed = true;
        }
        family.uuidHash = hash;
        family.uuidTag = tag;
        family.isFiledByUuid = true;
        ++m_filed;
    }

    std::size_t LinkCount() const
    {
        std::size_t count = 0;
        ForEachFamily([&](const QORCoupleForHTOnUUID& family) { count += family.LinkCount(); });
        return count;
    }

    /// The root is no longer found by its UUID, when it was.
    void ForgetUuid(QORCoupleForHTOnUUID& family)
    {
        if (!family.isFiledByUuid)
            return;
        if (m_isIndexed)
            m_byUuid.Erase(family.uuidHash, family);
        family.isFiledByUuid = false;
        --m_filed;
    }

private:
    /// The roots that are compared in turn, and the families that the record holds.
    static constexpr std::size_t kScanned = 4;
    static constexpr std::size_t kInPlace = 3;

    /// At most one root is filed under a UUID. A few are compared in turn by the tags that they were filed by, and
    /// only the root of the same tag by its UUID. The hash serves the table of many.
    QORCoupleForHTOnUUID* FindFiled(std::string_view uuid, std::uint64_t tag, std::size_t hash) const
    {
        const auto matches = [&](const QORCoupleForHTOnUUID& family) {
            return SameKey(AsChars(family.root->GetUUID()), uuid);
        };
        if (m_isIndexed)
            return m_byUuid.FindLast(hash, matches);
        for (QORCoupleForHTOnUUID* family = first; family; family = family->next) {
            if (family->isFiledByUuid && family->uuidTag == tag && matches(*family))
                return family;
        }
        return nullptr;
    }

    /// Frees what the family holds, and the family itself unless it lies in the record. Gives the family that came
    /// after it.
    QORCoupleForHTOnUUID* Drop(QORCoupleForHTOnUUID& family)
    {
        QORCoupleForHTOnUUID* const next = family.next;
        // Only std::less orders pointers that may lie in different blocks.
        const std::less<const QORCoupleForHTOnUUID*> before;
        if (!before(&family, m_inPlace.data()) && before(&family, m_inPlace.data() + kInPlace))
            family = QORCoupleForHTOnUUID{};
        else
            delete &family;
        return next;
    }

    std::array<QORCoupleForHTOnUUID, kInPlace> m_inPlace;
    /// The families whose roots are found by their UUIDs, once more than `kScanned` were at a time.
    SlotsByHash<QORCoupleForHTOnUUID> m_byUuid;
    std::size_t m_filed = 0;
    bool m_isIndexed = false;
};

namespace {

/// The UUID of a document or of a window is the same for all of them, so these two need the whole identifier to match.
bool IsRootOf(const QORSymbolicLink& root, QORDocumentIdInterfaces& document)
{
    const QORLocatorType locator = root.GetLocatorType();
    if ((locator != QORLocatorType::Generic && locator != QORLocatorType::Window) || root.IsACatalog())
        return true;
    QORUnicodeString wanted, filed;
    static_cast<void>(document.GetIdentifier(wanted));  // always S_OK
    QORLinkPrivateServices::GetCompleteIdentifierFromDocIdSequence(root.GetDocId(), filed);
    return wanted == filed;
}

}  // namespace

QORSymbolicLinkNameHashTable::QORSymbolicLinkNameHashTable() = default;

QORSymbolicLinkNameHashTable::~QORSymbolicLinkNameHashTable()
{
    m_documentsByName.ForEach([](QORCoupleForHTOnDoc& document) { delete &document; });
}

QORCoupleForHTOnDoc* QORSymbolicLinkNameHashTable::GetCoupleonDoc(const QORBaseUnknown* documentKey) const
{
    const auto* const filed = m_documents.Find(documentKey);
    return filed ? filed->value : nullptr;
}

QORCoupleForHTOnDoc& QORSymbolicLinkNameHashTable::MakeCoupleOnDoc(QORSymbolicLink& root)
{
    const QORBaseUnknown* const key = root.GetDocumentKey();
    if (QORCoupleForHTOnDoc* const filed = GetCoupleonDoc(key))
        return *filed;
    auto document = std::make_unique<QORCoupleForHTOnDoc>(key, root.GetDocumentLinkableId());
    m_documents.Reserve(m_documents.size() + 1);  // so that nothing fails once the record is filed by name
    m_documentsByName.Insert(HashOfKey(document->name), *document);
    m_documents.Insert({key, document.get()});
    return *document.release();
}

[[gnu::always_inline]] inline QORCoupleForHTOnUUID*
QORSymbolicLinkNameHashTable::FindFamily(QORSymbolicLink& root) const
{
    if (const QORRootSymbolicLinkBehaviour* behaviour = root.GetRootBehaviour())
        return behaviour->GetCoupleForHTOnUUID();
    QORCoupleForHTOnDoc* window = GetCoupleonDoc(root.GetDocumentKey());
    return window && window->first && window->first->root == &root ? window->first : nullptr;
}

HRESULT QORSymbolicLinkNameHashTable::Insert(QORSymbolicLink*& link)
{
    QOR_LINK_REQUIRE(link, Internal, "iSymbolic", "Insert pb: inserting a null element", {});
    if (link->IsChild())
        return InsertChild(*link);
    QOR_LINK_REQUIRE(link->GetRn().empty(), Internal, "S.GetRn().length() == 0", "Root symbol with a R name!", *link);

    QORCoupleForHTOnDoc& document = MakeCoupleOnDoc(*link);
    if (QORSymbolicLink* holder = document.FindRoot(link->GetUUID()); holder && holder->IsNull()) {
        link = holder;
        return S_FALSE;
    }
    // When filing fails, the root leaves no family behind, nor a record that has none.
    QORCoupleForHTOnUUID* family = nullptr;
    varnholt::ScopeExit undo([&] {
        if (family)
            document.Erase(*family);
        if (document.IsEmpty())
            ForgetDocument(document);
    });
    family = &document.Append(*link);
    document.FileByUuid(*family);
    undo.Dismiss();
    if (QORRootSymbolicLinkBehaviour* behaviour = link->GetRootBehaviour())
        behaviour->SetCoupleForHTOnUUID(family);
    return S_OK;
}

[[gnu::always_inline]] inline HRESULT QORSymbolicLinkNameHashTable::InsertChild(QORSymbolicLink& child)
{
    // Every child is of that class, whose root and relative name are then read without a call.
    auto& named = static_cast<QORChildSymbolicLink&>(child);
    QORCoupleForHTOnUUID* family = FindFamily(*named.QORChildSymbolicLink::GetRootFather());
    QOR_LINK_DEV_REQUIRE(family, Internal, "SL.GetClassType() != Child", "Child created before Root!", child);
    if (!family)
        return E_FAIL;
    QOR_LINK_DEV_REQUIRE(!child.GetRn().empty() || !child.IsValid(), Usage, "Rn.length() != 0",
                         "A LinkableObject with a naming context should have an identifier", child);

    child.SetHkOfRn();
    family->children.Insert(HashOf(AsChars(named.QORChildSymbolicLink::GetRn())), child);
    return S_OK;
}

void QORSymbolicLinkNameHashTable::Remove(QORSymbolicLink& child)
{
    QORCoupleForHTOnUUID* family = FindFamily(*child.GetRootFather());
    QOR_LINK_REQUIRE(family, Internal, "Found", "QORSymbolicLinkNameHashTable verolee: remove d'un element disparu",
                     child);
    QOR_LINK_REQUIRE(family->root != &child, Internal, "&_RootSymb != &Lnk", "Remove only on child symbol!", child);

    const bool filed = family->children.Erase(HashOf(AsChars(child.GetRn())), child);
    QOR_LINK_REQUIRE(filed, Internal, "_Table", "Should have this child in my table!", child);
}

void QORSymbolicLinkNameHashTable::RemoveSymbolFamily(QORSymbolicLink& root, std::vector<QORSymbolicLink*>& leaving)
{
    QORCoupleForHTOnUUID* family = FindFamily(root);
    QOR_LINK_REQUIRE(family, Internal, "Found", "QORSymbolicLinkNameHashTable verolee", root);
    leaving.reserve(leaving.size() + family->LinkCount());
    QORCoupleForHTOnDoc& document = *family->document;
    family->ListLeaving(leaving);
    document.Erase(*family);
    if (document.IsEmpty())
        RemoveDocument(document, leaving);
}

void QORSymbolicLinkNameHashTable::ForgetName(const QORCoupleForHTOnDoc& document)
{
    const bool filed = m_documentsByName.Erase(HashOfKey(document.name), document);
    QOR_ASSERT_TEXT(filed, "filed by name");
}

void QORSymbolicLinkNameHashTable::ForgetDocument(const QORCoupleForHTOnDoc& document)
{
    m_documents.Erase(document.key);
    ForgetName(document);
    delete &document;
}

void QORSymbolicLinkNameHashTable::RemoveDocument(QORCoupleForHTOnDoc& document, std::vector<QORSymbolicLink*>& leaving)
{
    document.ForEachFamily([&](const QORCoupleForHTOnUUID& family) { family.ListLeaving(leaving); });
    ForgetDocument(document);
}

void QORSymbolicLinkNameHashTable::RemoveDocLinks(QORDocument* document, std::vector<QORSymbolicLink*>& leaving)
{
    if (QORCoupleForHTOnDoc* record = GetCoupleonDoc(document)) {
        leaving.reserve(leaving.size() + record->LinkCount());
        RemoveDocument(*record, leaving);
    }
}

void QORSymbolicLinkNameHashTable::RemoveAll(std::vector<QORSymbolicLink*>& leaving)
{
    std::vector<QORCoupleForHTOnDoc*> documents;
    documents.reserve(m_documentsByName.size());
    std::size_t count = 0;
    m_documentsByName.ForEach([&](QORCoupleForHTOnDoc& document) {
        documents.push_back(&document);
        count += document.LinkCount();
    });
    leaving.reserve(leaving.size() + count);
    for (QORCoupleForHTOnDoc* document : documents)
        RemoveDocument(*document, leaving);
}

QORSymbolicLink* QORSymbolicLinkNameHashTable::Locate(_SHAREDSEQUENCE_octet uuid, _SHAREDSEQUENCE_octet hint) const
{
    _SHAREDSEQUENCE_octet environment, type, identifier;
    if (FAILED(QORGetPtdDocInfosFromHint(environment, type, identifier, hint)))
        return nullptr;
    return LocateFromRawId(uuid, *QORMakeRef<QORDocumentId>(environment, type, identifier));
}

QORSymbolicLink* QORSymbolicLinkNameHashTable::Locate(_SHAREDSEQUENCE_octet uuid,
                                                      QORDocumentIdInterfaces& document) const
{
    const QORDocument* loaded = document.GetDocument();
    if (!loaded)
        return LocateFromRawId(uuid, document);
    const QORCoupleForHTOnDoc* record = GetCoupleonDoc(loaded);
    return record ? record->FindRoot(uuid) : nullptr;
}

QORSymbolicLink* QORSymbolicLinkNameHashTable::LocateFromRawId(_SHAREDSEQUENCE_octet uuid,
                                                               QORDocumentIdInterfaces& document) const
{
    if (uuid.empty())
        return nullptr;
    // Of the records of that name, the one filed by it last answers.
    const std::string_view name = document.GetIdentifierKey();
    QORSymbolicLink* found = nullptr;
    m_documentsByName.FindLast(HashOfKey(name), [&](const QORCoupleForHTOnDoc& record) {
        if (!SameKey(record.name, name))
            return false;
        QORSymbolicLink* root = record.FindRoot(uuid);
        if (!root || !IsRootOf(*root, document))
            return false;
        found = root;
        return true;
    });
    return found;
}

QORSymbolicLink* QORSymbolicLinkNameHashTable::GetSymbolFromContext(QORSymbolicLink& father, QORRnParser& parser) const
{
    const QORRootSymbolicLinkBehaviour* behaviour = father.GetRootBehaviour();
    const QORCoupleForHTOnUUID* family = behaviour ? behaviour->GetCoupleForHTOnUUID() : nullptr;
    if (!family) {
        parser.GoToFirst();
        return nullptr;
    }
    do {
        _SHAREDSEQUENCE_octet prefix;
        parser.GetDebSequence(prefix);
        if (QORSymbolicLink* child = family->FindChild(AsChars(prefix)))
            return child;
    } while (parser--);
    return nullptr;
}

HRESULT QORSymbolicLinkNameHashTable::UpdateOnDoc(QORDocument* document)
{
    QOR_LINK_REQUIRE(document, Internal, "oDoc", " UpdateOnDoc pb: should work on a valid document ", {});
    QORCoupleForHTOnDoc* record = GetCoupleonDoc(document);
    if (!record)
        return E_FAIL;
    // A document that keeps its name keeps its place among the others of that name. A renamed one is filed again in
    // the room it leaves, so that nothing can fail once it is out of the table by name.
    QORUnicodeString name = QORTyxWDoc(*document).GetDocLinkableId();
    if (name == record->name)
        return S_OK;
    ForgetName(*record);
    record->name = std::move(name);
    m_documentsByName.Insert(HashOfKey(record->name), *record);
    return S_OK;
}

HRESULT QORSymbolicLinkNameHashTable::UpdateOnUUID(QORSymbolicLink& root, const QORSymbolicLinkVisitor& visitor)
{
    QORCoupleForHTOnUUID* family = FindFamily(root);
    QOR_LINK_REQUIRE(family, Internal, "Found", "QORSymbolicLinkNameHashTable verolee ", root);
    QORCoupleForHTOnDoc& document = *family->document;
    const bool wasFiled = family->isFiledByUuid;
    document.ForgetUuid(*family);
    try {
        family->Visit(visitor);
    } catch (...) {
        // A root that cannot take its new UUID is found by the one it has. Filing it again takes no memory, since it
        // was filed a moment ago; the report of a twin may, and then its failure is the one that the caller hears.
        if (wasFiled)
            document.FileByUuid(*family);
        throw;
    }
    document.FileByUuid(*family);
    return S_OK;
}

void QORSymbolicLinkNameHashTable::VisitAll(const QORSymbolicLinkVisitor& visitor) const
{
    QOR_LINK_REQUIRE(visitor, Internal, "Visit", "VisitAll pb: null visitor", {});
    m_documentsByName.ForEach([&](const QORCoupleForHTOnDoc& document) {
        document.ForEachFamily([&](const QORCoupleForHTOnUUID& family) { family.Visit(visitor); });
    });
}

HRESULT QORSymbolicLinkNameHashTable::VisitOnDoc(QORDocument* document, const QORSymbolicLinkVisitor& visitor) const
{
    const QORCoupleForHTOnDoc* record = GetCoupleonDoc(document);
    if (!record)
        return S_FALSE;
    record->ForEachFamily([&](const QORCoupleForHTOnUUID& family) { family.Visit(visitor); });
    return S_OK;
}
