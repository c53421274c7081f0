/*
 * Opens, changes, copies and lists the storages of a compound file as handles on a shared tree of
 * elements. A root handle also owns the compound file that the tree came from; a handle on an
 * inner storage has only its element and a writable flag. Lookups and changes work on the
 * element's sorted map of children, keyed so that case does not matter, and reach the lock bytes
 * only when the root commits. Because elements are shared, one that is replaced or destroyed in
 * the tree lives on for the handles still open on it.
 */
#include "varnholt/platform/storage/QORStorage.h"

#include "varnholt/platform/storage/CompoundFile.h"
#include "varnholt/platform/storage/CompoundFileFormat.h"
#include "varnholt/platform/storage/PosixFile.h"
#include "varnholt/platform/storage/StatusRecord.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <algorithm>
#include <array>
#include <optional>
#include <tuple>
#include <unordered_set>
#include <utility>

using varnholt::StorageElement;

namespace {

using KeySet = std::unordered_set<std::u16string>;

/// Runs the owning form of an opening for a caller that wants a plain pointer.
template <class Element, class Open>
[[nodiscard]] HRESULT OpenUnowned(Element*& element, Open open)
{
    // The opening resets its pointer first and fills it only on success, so after a failure
    // `release` gives null. The old value of `element` is overwritten and not closed.
    std::unique_ptr<Element, varnholt::CloseElement> opened;
    const HRESULT result = open(opened);
    element = opened.release();
    return result;
}

/// Fills `copy` from `source`, with every stream in memory.
[[nodiscard]] HRESULT CopyInto(StorageElement& copy, const StorageElement& source, const KeySet& excluded)
{
    // The caller sets `depth` before the call. The copy's top takes the target's depth and each
    // level below adds one: copied into a target at depth 2, direct children get 3 and theirs get
    // 4. Streams count as a level too.
    if (copy.depth > StorageElement::kDeepestNesting)
        return STG_E_INVALIDPARAMETER;
    copy.name = source.name;
    copy.type = source.type;
    copy.classId = source.classId;
    QOR_RETURN_IF_FAILED(copy.content.CopyFrom(source.content));

    for (const auto& [key, child] : source.children) {
        // Testing for an empty set first spares making a string of every key. The recursion passes
        // an empty set, so a name is excluded at the top level only.
        if (!excluded.empty() && excluded.contains(std::u16string(key.View())))
            continue;
        const auto childCopy = std::make_shared<StorageElement>();
        childCopy->depth = copy.depth + 1;
        QOR_RETURN_IF_FAILED(CopyInto(*childCopy, *child, {}));
        // The source is walked in key order, so the end is always the right place for the next
        // key.
        copy.children.emplace_hint(copy.children.end(), key, childCopy);
    }
    return S_OK;
}

// Takes over the children of `addition` by sharing them, not by copying, so `addition` must be a
// private copy that nobody else changes. The class of `target` is overwritten at every level that
// merges.
void MergeInto(StorageElement& target, const StorageElement& addition)
{
    target.classId = addition.classId;
    for (const auto& [key, child] : addition.children) {
        // A missing key gets an empty pointer here, which the last branch fills. That branch also
        // replaces a namesake of the other type, so a stream can take the place of a whole
        // storage.
        std::shared_ptr<StorageElement>& present = target.children[key];
        if (present && present->IsStorage() && child->IsStorage())
            MergeInto(*present, *child);
        else
            present = child;
    }
}

}  // namespace

HRESULT QORBuildSNB(std::span<const QORUnicodeString> names, SNB& block)
{
    // One pointer more than there are names: 3 names take 4 pointers, the last of them the null
    // that ends the block.
    block = static_cast<SNB>(CoTaskMemAlloc((names.size() + 1) * sizeof(char16_t*)));
    if (!block)
        return STG_E_INSUFFICIENTMEMORY;
    // Every slot must be null before the copying starts. If the third copy fails, slots 0 and 1
    // are set and slot 2 is null, so `QORFreeSNB` frees two names and stops there.
    std::fill_n(block, names.size() + 1, nullptr);

    for (std::size_t i = 0; i < names.size(); ++i) {
        block[i] = varnholt::CopyToTaskMemory(names[i].ToUtf16());
        if (!block[i]) {
            // The exchange leaves the caller with null instead of a pointer to freed memory.
            QORFreeSNB(std::exchange(block, nullptr));
            return STG_E_INSUFFICIENTMEMORY;
        }
    }
    return S_OK;
}

void QORFreeSNB(SNB block)
{
    for (SNB name = block; name && *name; ++name)
        CoTaskMemFree(*name);
    CoTaskMemFree(static_cast<void*>(block));
}

HRESULT QORIsStorageFile(const QORUnicodeString& path)
{
    varnholt::PosixFile file;
    QOR_RETURN_IF_FAILED(file.OpenForReading(path.ToStdString()));
    // Starts zeroed because a file shorter than the signature fills only part of it. Such a file
    // answers S_FALSE, not a failure.
    std::array<std::uint8_t, varnholt::cfb::kSignature.size()> start{};
    std::size_t read = 0;
    QOR_RETURN_IF_FAILED(file.ReadAt(0, start.data(), start.size(), read));
    return start == varnholt::cfb::kSignature ? S_OK : S_FALSE;
}

QORStorage::QORStorage(std::shared_ptr<StorageElement> element, bool writable)
    : m_element(std::move(element))
    , m_writable(writable)
{
}

// Defined here because destroying `m_file` needs the full type of `CompoundFile`, which the header
// only declares.
QORStorage::~QORStorage() = default;

HRESULT QORStorage::OpenRootStg(QORILockBytes* lockBytes, QORStorageMode mode, QORStoragePtr& root,
                                QORRootOpenMode openMode)
{
    // Closes what `root` held before, and makes it null for every failure below.
    root.reset();
    if (!lockBytes)
        return STG_E_INVALIDPOINTER;
    auto file = std::make_unique<varnholt::CompoundFile>(*lockBytes);
    QOR_RETURN_IF_FAILED(file->Open(mode, openMode));
    // A root handle is made only once the file has opened. It is the one kind of handle that gets
    // `m_file`, which is what `Commit` and `Close` go by.
    root.reset(new QORStorage(file->Root(), QORIsWriteMode(mode)));
    root->m_file = std::move(file);
    return S_OK;
}

HRESULT QORStorage::OpenRootStg(const QORUnicodeString& path, QORStorageMode mode, QORStoragePtr& root,
                                QORRootOpenMode openMode)
{
    root.reset();
    // This reference ends with the function; the root lives on the one that its opening takes.
    QORRef<QORILockBytes2> lockBytes;
    QOR_RETURN_IF_FAILED(QORCreateFileILockBytes2(path, lockBytes));
    return OpenRootStg(lockBytes.Get(), mode, root, openMode);
}

HRESULT QORStorage::OpenRootStg(QORILockBytes* lockBytes, QORStorageMode mode, QORStorage*& root,
                                QORRootOpenMode openMode)
{
    return OpenUnowned(root, [&](QORStoragePtr& opened) { return OpenRootStg(lockBytes, mode, opened, openMode); });
}

HRESULT QORStorage::OpenRootStg(const QORUnicodeString& path, QORStorageMode mode, QORStorage*& root,
                                QORRootOpenMode openMode)
{
    return OpenUnowned(root, [&](QORStoragePtr& opened) { return OpenRootStg(path, mode, opened, openMode); });
}

// Finds a child by name, or makes one when writing. An existing storage is returned as it is for
// either mode. An existing stream is returned for reading, but for writing a new, empty element
// takes its place in the map. `child` is set only on success.
HRESULT QORStorage::FindOrCreate(const QORUnicodeString& name, QORStorageMode mode, STGTY type,
                                 std::shared_ptr<StorageElement>& child)
{
    const bool writing = QORIsWriteMode(mode);
    if (writing && !m_writable)
        return STG_E_ACCESSDENIED;

    // Nearly every name is plain ASCII, whose key is made in place, and whose characters are its bytes: only an
    // element that is made spells them out.
    std::array<char16_t, varnholt::cfb::kLongestName> room;
    const std::optional<std::u16string_view> plain = StorageElement::PlainKeyOf(name.View(), room);
    std::u16string characters;
    std::u16string key;
    if (!plain) {
        characters = name.ToUtf16();
        key = StorageElement::KeyOf(characters);
    }
    const std::u16string_view sought = plain ? *plain : key;

    StorageElement::Children& children = m_element->children;
    // One search gives both the match and the place to insert. With children A and C, looking for
    // B stops at C; B sorts before C, so it is not found, and C is the right hint for adding it.
    const auto place = children.lower_bound(sought);
    const bool found = place != children.end() && !children.key_comp()(sought, place->first);
    if (found) {
        // A name held by the other type counts as missing to a reader and as taken to a writer.
        if (place->second->type != type)
            return writing ? STG_E_FILEALREADYEXISTS : STG_E_FILENOTFOUND;
        // A stream is emptied by taking its place, so that those who are reading it keep the old content.
        if (!writing || type == STGTY_STORAGE) {
            child = place->second;
            return S_OK;
        }
    } else if (!StorageElement::IsValidName(sought)) {  // which holds of a name as of its key
        // Checked before the mode, so reading an impossible name gives this result and not
        // STG_E_FILENOTFOUND.
        return STG_E_INVALIDNAME;
    } else if (!writing) {
        return STG_E_FILENOTFOUND;
    } else if (m_element->depth >= StorageElement::kDeepestNesting) {
        // Only an added child needs this test; one that replaces a stream stands at a depth
        // already accepted.
        return STG_E_INVALIDPARAMETER;
    }

    auto made = std::make_shared<StorageElement>();
    if (plain)
        made->name.AssignAscii(name.View());
    else
        made->name = characters;
    made->type = type;
    made->depth = m_element->depth + 1;
    // The key stays, but the new element carries the name as this caller spelled it.
    if (found)
        place->second = made;
    else
        children.emplace_hint(place, std::piecewise_construct, std::forward_as_tuple(sought),
                              std::forward_as_tuple(made));
    child = std::move(made);
    return S_OK;
}

HRESULT QORStorage::OpenStorage(const QORUnicodeString& name, QORStorageMode mode, QORStoragePtr& storage)
{
    std::shared_ptr<StorageElement> child;
    const HRESULT result = FindOrCreate(name, mode, STGTY_STORAGE, child);
    // After a failure `child` is null, so the caller's pointer is emptied and what it held is
    // closed.
    storage.reset(child ? new QORStorage(child, QORIsWriteMode(mode)) : nullptr);
    return result;
}

HRESULT QORStorage::OpenStream(const QORUnicodeString& name, QORStorageMode mode, QORStreamPtr& stream)
{
    std::shared_ptr<StorageElement> child;
    const HRESULT result = FindOrCreate(name, mode, STGTY_STREAM, child);
    stream.reset(child ? new QORStream(child, QORIsWriteMode(mode)) : nullptr);
    return result;
}

HRESULT QORStorage::OpenStorage(const QORUnicodeString& name, QORStorageMode mode, QORStorage*& storage)
{
    return OpenUnowned(storage, [&](QORStoragePtr& opened) { return OpenStorage(name, mode, opened); });
}

HRESULT QORStorage::OpenStream(const QORUnicodeString& name, QORStorageMode mode, QORStream*& stream)
{
    return OpenUnowned(stream, [&](QORStreamPtr& opened) { return OpenStream(name, mode, opened); });
}

HRESULT QORStorage::DestroyElement(const QORUnicodeString& name)
{
    if (!m_writable)
        return STG_E_ACCESSDENIED;
    // A save removes the streams that an older version left, which are mostly not there: a plain name is keyed in
    // place.
    StorageElement::Children& children = m_element->children;
    std::array<char16_t, varnholt::cfb::kLongestName> room;
    const std::optional<std::u16string_view> plain = StorageElement::PlainKeyOf(name.View(), room);
    const auto found = plain ? children.find(*plain) : children.find(StorageElement::KeyOf(name.ToUtf16()));
    if (found == children.end())
        return STG_E_FILENOTFOUND;
    // Drops only the tree's share of the element. A storage goes with everything below it, while
    // handles already open on it still work on the detached element.
    children.erase(found);
    return S_OK;
}

HRESULT QORStorage::CopyTo(SNB excluded, QORStorage* target) const
{
    if (!target)
        return STG_E_INVALIDPOINTER;
    if (!target->m_writable)
        return STG_E_ACCESSDENIED;

    // Made into keys, so that the excluded names match without regard to case.
    KeySet excludedKeys;
    for (SNB name = excluded; name && *name; ++name)
        excludedKeys.insert(StorageElement::KeyOf(*name));

    // Copying first leaves the target as it was after a failure, and lets it lie inside the source.
    StorageElement copy;
    copy.depth = target->m_element->depth;
    QOR_RETURN_IF_FAILED(CopyInto(copy, *m_element, excludedKeys));
    MergeInto(*target->m_element, copy);
    return S_OK;
}

HRESULT QORStorage::EnumElements(STATSTG* status, bool restart)
{
    if (!status)
        return STG_E_INVALIDPOINTER;
    *status = {};
    if (restart)
        m_lastEnumerated.reset();

    const StorageElement::Children& children = m_element->children;
    // Remembers the last key rather than an iterator, so elements may come and go between calls.
    // If B was described last and then destroyed, the search still goes on at C. An element added
    // before B is not seen until a restart.
    const auto next = m_lastEnumerated ? children.upper_bound(*m_lastEnumerated) : children.begin();
    if (next == children.end())
        return S_FALSE;
    // Set before describing, so a failure there does not hold the listing at the same element.
    m_lastEnumerated = next->first;
    return next->second->Describe(status, STATFLAG_DEFAULT);
}

HRESULT QORStorage::Stat(STATSTG* status, STATFLAG flag) const
{
    return m_element->Describe(status, flag);
}

HRESULT QORStorage::SetClass(const IID& classId)
{
    if (!m_writable)
        return STG_E_ACCESSDENIED;
    m_element->classId = classId;
    return S_OK;
}

HRESULT QORStorage::Commit()
{
    // A root opened for reading also answers S_OK, with nothing written.
    return m_file && m_writable ? m_file->Commit() : S_OK;
}

std::optional<varnholt::FileStamp> QORStorage::GetFileStamp() const
{
    return m_file ? m_file->GetFileStamp() : std::nullopt;
}

const std::string* QORStorage::GetFilePath() const
{
    return m_file ? m_file->GetFilePath() : nullptr;
}

HRESULT QORStorage::Close(bool abort)
{
    // The result is kept in a local because deleting the object destroys `m_file` with it. No
    // member may be touched afterwards.
    const HRESULT result = m_file ? m_file->Close(abort) : S_OK;
    delete this;
    return result;
}
