#include "varnholt/naming/symbolic_links/QORSymbolicLinkNameHashTable.h"

#include "varnholt/base/reporting/LinkContracts.h"
#include "varnholt/document/containers/QORTyxWDoc.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/naming/link_table/QORDocumentId.h"
#include "varnholt/naming/names/QORDocIdSequence.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/names/QORRnParser.h"
#include "varnholt/naming/symbolic_links/QORRootSymbolicLinks.h"
#include "varnholt/platform/object/ScopeExit.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <list>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

using varnholt::AsChars;

namespace {

std::size_t HashOf(std::string_view relativeName)
{
    return std::hash<std::string_view>()(relativeName);
}

/// The children of a family by the hash of their relative names: a power-of-two table of the entries themselves, at
/// most half full and probed linearly, so that filing a child takes no block of its own. Children that share a hash lie
/// along its probe in the order in which they came; an erasure moves the later ones back and keeps that order.
class ChildrenByHash {
public:
    void Insert(std::size_t hash, QORSymbolicLink& child)
    {
        if (2 * (std::size_t{m_count} + 1) > m_size)
            Grow();
        Place({hash, &child});
        ++m_count;
    }

    /// False when the child is not filed under that hash.
    bool Erase(std::size_t hash, const QORSymbolicLink& child)
    {
        if (m_size == 0)
            return false;
        std::size_t hole = hash & Mask();
        while (m_slots[hole].child != &child) {
            if (!m_slots[hole].child)
                return false;
            hole = (hole + 1) & Mask();
        }
        for (std::size_t next = (hole + 1) & Mask(); m_slots[next].child; next = (next + 1) & Mask()) {
            // An entry whose probe starts after the hole, up to itself, would no longer be found from there.
            const std::size_t home = m_slots[next].hash & Mask();
            const bool reachesHole = hole <= next ? (home <= hole || home > next) : (home <= hole && home > next);
            if (reachesHole) {
                m_slots[hole] = m_slots[next];
                hole = next;
            }
        }
        m_slots[hole] = {};
        --m_count;
        return true;
    }

    /// The child that came last of those filed under that hash which `matches` accepts; null when none does.
    template <class Match>
    QORSymbolicLink* FindLast(std::size_t hash, const Match& matches) const
    {
        QORSymbolicLink* found = nullptr;
        if (m_size == 0)
            return found;
        for (std::size_t slot = hash & Mask(); m_slots[slot].child; slot = (slot + 1) & Mask()) {
            if (m_slots[slot].hash == hash && matches(*m_slots[slot].child))
                found = m_slots[slot].child;
        }
        return found;
    }

    /// Visits each child that is still filed at its turn, since a visit may take others out.
    template <class Visitor>
    void Visit(const Visitor& visitor) const
    {
        if (m_count == 0)
            return;
        std::vector<Slot> entries;
        entries.reserve(m_count);
        std::ranges::copy_if(Slots(), std::back_inserter(entries), [](const Slot& slot) { return slot.child; });
        for (const Slot& entry : entries) {
            if (Holds(entry))
                visitor(*entry.child);
        }
    }

    std::size_t size() const { return m_count; }

    /// Appends each child of a table that is being taken out whole.
    void ListLeaving(std::vector<QORSymbolicLink*>& leaving) const
    {
        if (m_count == 0)
            return;
        for (const Slot& slot : Slots()) {
            if (slot.child)
                leaving.push_back(slot.child);
        }
    }

private:
    struct Slot {
        std::size_t hash = 0;
        QORSymbolicLink* child = nullptr;  ///< null in a free slot
    };
    static constexpr std::size_t kSmallest = 8;

    std::size_t Mask() const { return m_size - 1; }
    std::span<const Slot> Slots() const { return {m_slots.get(), m_size}; }

    bool Holds(const Slot& entry) const
    {
        for (std::size_t slot = entry.hash & Mask(); m_slots[slot].child; slot = (slot + 1) & Mask()) {
            if (m_slots[slot].child == entry.child)
                return true;
        }
        return false;
    }

    void Place(const Slot& entry)
    {
        std::size_t slot = entry.hash & Mask();
        while (m_slots[slot].child)
            slot = (slot + 1) & Mask();
        m_slots[slot] = entry;
    }

    // Apart from the insertion, which then keeps few registers for the probe that nearly every child takes alone.
    [[gnu::noinline]] void Grow()
    {
        const std::size_t formerSize = m_size;
        const std::size_t size = std::max(kSmallest, 2 * formerSize);
        // The larger table is made before anything changes, so that a failure leaves this one as it was.
        const std::unique_ptr<Slot[]> former = std::exchange(m_slots, std::make_unique<Slot[]>(size));
        m_size = static_cast<std::uint32_t>(size);
        if (formerSize == 0)
            return;
        // From a free slot on, each run of entries is met in the order of its probes, which the new table keeps.
        const std::span<const Slot> entries(former.get(), formerSize);
        const auto free = std::ranges::find(entries, nullptr, &Slot::child);
        const std::size_t start = static_cast<std::size_t>(free - entries.begin());
        for (std::size_t i = 1; i <= formerSize; ++i) {
            if (const Slot& entry = entries[(start + i) % formerSize]; entry.child)
                Place(entry);
        }
    }

    // A family of most documents' roots has no child: the table costs it no more than these words. Counts of 32 bits
    // are plenty, since 2^31 children would take 32 GiB of slots alone.
    std::unique_ptr<Slot[]> m_slots;
    std::uint32_t m_size = 0;
    std::uint32_t m_count = 0;
};

}  // namespace

/// A root and its children. The children are filed by the hash of their relative names, which never change and which
/// the children hold themselves.
struct QORCoupleForHTOnUUID {
    QORSymbolicLink* root;
    QORCoupleForHTOnDoc* document;
    std::list<QORCoupleForHTOnUUID>::iterator position;
    ChildrenByHash children;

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

/// The families of one document, or of everything that has none.
struct QORCoupleForHTOnDoc {
    const QORBaseUnknown* key;
    QORUnicodeString name;
    std::list<QORCoupleForHTOnUUID> families;
    /// The keys are views into the UUIDs of the roots. A root whose UUID was taken when it came is not here.
    std::unordered_map<std::string_view, QORCoupleForHTOnUUID*> byUuid;

    QORSymbolicLink* FindRoot(_SHAREDSEQUENCE_octet uuid) const
    {
        const auto filed = byUuid.find(AsChars(uuid));
        return filed == byUuid.end() ? nullptr : filed->second->root;
    }

    void FileByUuid(QORCoupleForHTOnUUID& family)
    {
        QORSymbolicLink& root = *family.root;
        root.SetHk(QORLinkPrivateServices::ComputeHashKeyFromSequence(root.GetUUID(), 0));
        const auto [filed, isNew] = byUuid.emplace(AsChars(root.GetUUID()), &family);
        if (isNew)
            return;
        if (filed->second->root->IsNull()) {
            byUuid.erase(filed);
            byUuid.emplace(AsChars(root.GetUUID()), &family);
        } else {
            QORTyxLinkError::QORTyxBrokenContratLow(QORTyxLinkError::Usage,
                                                    "Two SymbolicLinks with the same name in session ", "FALSE",
                                                    QORTyxLinkError::Both(root, *filed->second->root));
        }
    }

    std::size_t LinkCount() const
    {
        std::size_t count = 0;
        for (const QORCoupleForHTOnUUID& family : families)
            count += family.LinkCount();
        return count;
    }

    void ForgetUuid(const QORCoupleForHTOnUUID& family)
    {
        if (FindRoot(family.root->GetUUID()) == family.root)
            byUuid.erase(AsChars(family.root->GetUUID()));
    }
};

namespace {

/// The UUID of a document or of a window is the same for all of them, so these two need the whole identifier to match.
bool IsRootOf(const QORSymbolicLink& root, QORDocumentIdInterfaces& document)
{
    const QORLocatorType locator = root.GetLocatorType();
    if ((locator != QORLocatorType::Generic && locator != QORLocatorType::Window) || root.IsACatalog())
        return true;
    QORUnicodeString wanted, filed;
    document.GetIdentifier(wanted);
    QORLinkPrivateServices::GetCompleteIdentifierFromDocIdSequence(root.GetDocId(), filed);
    return wanted == filed;
}

}  // namespace

QORSymbolicLinkNameHashTable::QORSymbolicLinkNameHashTable() = default;
QORSymbolicLinkNameHashTable::~QORSymbolicLinkNameHashTable() = default;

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
    QORCoupleForHTOnDoc& record = *document;
    m_documents.Reserve(m_documents.size() + 1);  // so that nothing fails once the record is filed by name
    m_documentsByName.emplace(record.name, std::move(document));
    m_documents.Insert({key, &record});
    return record;
}

QORCoupleForHTOnUUID* QORSymbolicLinkNameHashTable::FindFamily(QORSymbolicLink& root) const
{
    if (const QORRootSymbolicLinkBehaviour* behaviour = root.GetRootBehaviour())
        return behaviour->GetCoupleForHTOnUUID();
    QORCoupleForHTOnDoc* window = GetCoupleonDoc(root.GetDocumentKey());
    return window && window->families.front().root == &root ? &window->families.front() : nullptr;
}

HRESULT QORSymbolicLinkNameHashTable::Insert(QORSymbolicLink*& link)
{
    QOR_LINK_REQUIRE(link, Internal, "iSymbolic", "Insert pb: inserting a null element", {});
    if (link->GetClassType() == QORSymbolicLink::ClassType::Child)
        return InsertChild(*link);
    QOR_LINK_REQUIRE(link->GetRn().empty(), Internal, "S.GetRn().length() == 0", "Root symbol with a R name!", *link);

    QORCoupleForHTOnDoc& document = MakeCoupleOnDoc(*link);
    if (QORSymbolicLink* holder = document.FindRoot(link->GetUUID()); holder && holder->IsNull()) {
        link = holder;
        return S_FALSE;
    }
    // When filing fails, the root leaves no family behind, nor a record that has none.
    auto family = document.families.end();
    varnholt::ScopeExit undo([&] {
        if (family != document.families.end())
            document.families.erase(family);
        if (document.families.empty())
            ForgetDocument(document);
    });
    family = document.families.insert(document.families.end(), {link, &document});
    family->position = family;
    document.FileByUuid(*family);
    undo.Dismiss();
    if (QORRootSymbolicLinkBehaviour* behaviour = link->GetRootBehaviour())
        behaviour->SetCoupleForHTOnUUID(&*family);
    return S_OK;
}

HRESULT QORSymbolicLinkNameHashTable::InsertChild(QORSymbolicLink& child)
{
    QORCoupleForHTOnUUID* family = FindFamily(*child.GetRootFather());
    QOR_LINK_DEV_REQUIRE(family, Internal, "SL.GetClassType() != Child", "Child created before Root!", child);
    if (!family)
        return E_FAIL;
    QOR_LINK_DEV_REQUIRE(!child.GetRn().empty() || !child.IsValid(), Usage, "Rn.length() != 0",
                         "A LinkableObject with a naming context should have an identifier", child);

    child.SetHkOfRn();
    family->children.Insert(HashOf(AsChars(child.GetRn())), child);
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
    document.ForgetUuid(*family);
    family->ListLeaving(leaving);
    document.families.erase(family->position);
    if (document.families.empty())
        RemoveDocument(document, leaving);
}

QORSymbolicLinkNameHashTable::NamedDocument
QORSymbolicLinkNameHashTable::ForgetName(const QORCoupleForHTOnDoc& document)
{
    auto filed = m_documentsByName.equal_range(document.name).first;
    while (filed->second.get() != &document)
        ++filed;
    return m_documentsByName.extract(filed);
}

void QORSymbolicLinkNameHashTable::ForgetDocument(const QORCoupleForHTOnDoc& document)
{
    m_documents.Erase(document.key);
    ForgetName(document);  // and the record goes with the node it leaves
}

void QORSymbolicLinkNameHashTable::RemoveDocument(QORCoupleForHTOnDoc& document, std::vector<QORSymbolicLink*>& leaving)
{
    for (const QORCoupleForHTOnUUID& family : document.families)
        family.ListLeaving(leaving);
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
    std::size_t count = 0;
    for (const auto& [name, document] : m_documentsByName)
        count += document->LinkCount();
    leaving.reserve(leaving.size() + count);
    while (!m_documentsByName.empty())
        RemoveDocument(*m_documentsByName.begin()->second, leaving);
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
    for (auto [filed, end] = m_documentsByName.equal_range(document.GetIdentifierKey()); filed != end; ++filed) {
        QORSymbolicLink* root = filed->second->FindRoot(uuid);
        if (root && IsRootOf(*root, document))
            return root;
    }
    return nullptr;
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
    NamedDocument renamed = ForgetName(*record);
    record->name = std::move(name);
    renamed.key() = record->name;
    m_documentsByName.insert(std::move(renamed));
    return S_OK;
}

HRESULT QORSymbolicLinkNameHashTable::UpdateOnUUID(QORSymbolicLink& root, const QORSymbolicLinkVisitor& visitor)
{
    QORCoupleForHTOnUUID* family = FindFamily(root);
    QOR_LINK_REQUIRE(family, Internal, "Found", "QORSymbolicLinkNameHashTable verolee ", root);
    family->document->ForgetUuid(*family);
    family->Visit(visitor);
    family->document->FileByUuid(*family);
    return S_OK;
}

void QORSymbolicLinkNameHashTable::VisitAll(const QORSymbolicLinkVisitor& visitor) const
{
    QOR_LINK_REQUIRE(visitor, Internal, "Visit", "VisitAll pb: null visitor", {});
    for (const auto& [name, document] : m_documentsByName) {
        for (const QORCoupleForHTOnUUID& family : document->families)
            family.Visit(visitor);
    }
}

HRESULT QORSymbolicLinkNameHashTable::VisitOnDoc(QORDocument* document, const QORSymbolicLinkVisitor& visitor) const
{
    const QORCoupleForHTOnDoc* record = GetCoupleonDoc(document);
    if (!record)
        return S_FALSE;
    for (const QORCoupleForHTOnUUID& family : record->families)
        family.Visit(visitor);
    return S_OK;
}
