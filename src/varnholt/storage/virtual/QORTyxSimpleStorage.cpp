/*
 * Keeps a tree of named streams and sub-storages in memory and turns it into one block of bytes or
 * back. Reading parses the whole block when the root opens; writing starts from an empty tree. A
 * written stream gets its bytes when it closes, a sub-storage counts only once it is committed,
 * and the root's `Commit` then writes the block in one go. So the order is streams closed,
 * sub-storages committed, root committed, root closed. Only the root touches the lock bytes.
 */
#include "varnholt/storage/virtual/QORTyxSimpleStorage.h"

#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/storage/LockBytes.h"

#include <array>
#include <new>
#include <utility>
#include <vector>

namespace {

constexpr std::array<char, 6> kMagic = {'T', 'Y', 'X', 'S', 'S', '1'};
// With a stream A and an empty committed sub-storage B the block is the magic, `-` with A, its
// size and bytes, `+` with B, `!` for the end of B and `!` for the end of the root.
constexpr std::uint8_t kStreamTag = '-';
constexpr std::uint8_t kStorageTag = '+';
constexpr std::uint8_t kEndTag = '!';
// The root has depth 0, so storages exist down to depth 64. Reading and writing keep the same
// limit, which bounds the recursion of `ReadBody` and `WriteBody`.
constexpr unsigned kDeepestNesting = 64;

[[nodiscard]] HRESULT CheckMagic(QORILockBytes2& lockBytes)
{
    std::array<char, kMagic.size()> start{};
    std::size_t read = 0;
    QOR_RETURN_IF_FAILED(lockBytes.ReadAt(0, start.data(), start.size(), &read));
    // Too short is E_FAIL, a different start is STG_E_INVALIDHEADER. `OpenForRead` picks the error
    // it returns by that difference.
    if (read < start.size())
        return E_FAIL;
    return start == kMagic ? S_OK : STG_E_INVALIDHEADER;
}

}  // namespace

HRESULT QORTyxSimpleStorage::Open(QORILockBytes2& lockBytes, QORStorageMode mode, QORRef<QORTyxVirtualStorage>& storage)
{
    const auto root = QORRef<QORTyxSimpleStorage>::Adopt(new QORTyxSimpleStorage(!QORIsWriteMode(mode), 0));
    if (root->m_readMode) {
        QOR_RETURN_IF_FAILED(CheckMagic(lockBytes));
        QORWQuvBinaryStream stream(QORWQuvBinaryStream::CreateQuvStreamOnLockBytes(lockBytes));
        QOR_RETURN_IF_FAILED(root->ReadBody(stream.AbsoluteSeek(kMagic.size())));
    }
    // Set only after the body was read: the destructor closes the lock bytes of a root that has
    // them, and after a failure that is left to the caller.
    root->m_lockBytes = &lockBytes;
    root->m_opened = true;
    storage = root;
    return S_OK;
}

QORTyxSimpleStorage::~QORTyxSimpleStorage()
{
    if (m_lockBytes)
        static_cast<void>(m_lockBytes->Close(!m_readMode && !m_commited));  // on the way out
}

QORRef<QORTyxSimpleStorage> QORTyxSimpleStorage::NewChild() const
{
    return QORRef<QORTyxSimpleStorage>::Adopt(new QORTyxSimpleStorage(m_readMode, m_depth + 1));
}

// Reads entries up to the end tag of this storage. A sub-storage is read by recursion and leaves
// the stream just behind its own end tag, where the parent goes on.
HRESULT QORTyxSimpleStorage::ReadBody(QORWQuvBinaryStream& stream)
{
    for (;;) {
        std::uint8_t tag = 0;
        QOR_RETURN_IF_FAILED(stream.ReadByte(tag).GetResult());
        if (tag == kEndTag)
            return S_OK;
        if (tag != kStreamTag && tag != kStorageTag)
            return STG_E_DOCFILECORRUPT;

        QORUnicodeString name;
        QOR_RETURN_IF_FAILED(stream.ReadString(name).GetResult());
        if (name.IsEmpty())
            return STG_E_DOCFILECORRUPT;
        QOR_RETURN_IF_FAILED(tag == kStreamTag ? ReadStreamEntry(stream, name) : ReadStorageEntry(stream, name));
    }
}

HRESULT QORTyxSimpleStorage::ReadStreamEntry(QORWQuvBinaryStream& stream, const QORUnicodeString& name)
{
    std::size_t size = 0;
    QOR_RETURN_IF_FAILED(stream.ReadSize(size).GetResult());
    // The size is checked before memory is taken for it: a size of 1000 with 20 bytes left is
    // corrupt, not an allocation.
    if (m_streams.Find(name) || size > stream.GetBytesLeft())
        return STG_E_DOCFILECORRUPT;

    std::string content(size, '\0');
    QOR_RETURN_IF_FAILED(stream.ReadBytes(content.data(), size).GetResult());
    m_streams.Add(name, std::move(content));
    return S_OK;
}

HRESULT QORTyxSimpleStorage::ReadStorageEntry(QORWQuvBinaryStream& stream, const QORUnicodeString& name)
{
    if (m_storages.Find(name) || m_depth == kDeepestNesting)
        return STG_E_DOCFILECORRUPT;
    const QORRef<QORTyxSimpleStorage> child = NewChild();
    QOR_RETURN_IF_FAILED(child->ReadBody(stream));
    m_storages.Add(name, child);
    return S_OK;
}

// An uncommitted sub-storage is left out with all that is in it, committed or not. Entries go out
// newest first and reading puts each in front again, so streams added as A, B are written B, A and
// listed A, B after reading.
void QORTyxSimpleStorage::WriteBody(QORWQuvBinaryStream& stream)
{
    for (const auto& [name, content] : m_streams)
        stream.WriteByte(kStreamTag).WriteString(name).WriteCounted(content);
    for (const auto& [name, child] : m_storages) {
        // A sub-storage is written once for each of its commits.
        if (std::exchange(child->m_commited, false))
            child->WriteBody(stream.WriteByte(kStorageTag).WriteString(name));
    }
    stream.WriteByte(kEndTag);
}

HRESULT QORTyxSimpleStorage::WriteFile()
{
    // The block is complete in memory before the old content is cut off, so a failure to build it
    // leaves the lock bytes as they were.
    QORWQuvBinaryStream block;
    WriteBody(block.WriteBytes(kMagic.data(), kMagic.size()));
    QOR_RETURN_IF_FAILED(block.GetResult());

    const std::span<const std::uint8_t> bytes = block.GetMemoryBytes();
    QOR_RETURN_IF_FAILED(m_lockBytes->SetSize(0));
    QOR_RETURN_IF_FAILED(varnholt::WriteExactly(*m_lockBytes, 0, bytes.data(), bytes.size()));
    // A file is replaced only by a flush, whose failure `Close` would not return.
    return m_lockBytes->Flush();
}

void QORTyxSimpleStorage::CheckOpenedFor(QORStorageMode mode) const
{
    QOR_ASSERT(m_opened);
    QOR_ASSERT_TEXT(QORIsWriteMode(mode) != m_readMode, "IsReadMode(iMode) == m_readMode");
}

HRESULT QORTyxSimpleStorage::OpenStorage(const QORUnicodeString& name, QORStorageMode mode,
                                         QORRef<QORTyxVirtualStorage>& storage)
{
    CheckOpenedFor(mode);
    // Writing adds the child first and then finds it below, as reading does. The child stays out
    // of the file until its own `Commit`.
    if (!m_readMode) {
        if (m_storages.Find(name))
            return STG_E_FILEALREADYEXISTS;
        QOR_ASSERT_TEXT(!name.IsNull(), "!iName.IsNull()");
        if (m_depth == kDeepestNesting)
            return STG_E_INVALIDPARAMETER;
        m_storages.Add(name, NewChild());
    }

    const QORRef<QORTyxSimpleStorage>* child = m_storages.Find(name);
    if (!child)
        return STG_E_FILENOTFOUND;
    QOR_ASSERT_TEXT(!(*child)->m_opened, "!storage->m_opened");
    (*child)->m_opened = true;
    storage = *child;
    return S_OK;
}

HRESULT QORTyxSimpleStorage::OpenStream(const QORUnicodeString& name, QORStorageMode mode,
                                        QORRef<QORIQuvBinaryStream>& stream)
{
    CheckOpenedFor(mode);
    QOR_ASSERT(!m_lastOpenedStream);
    const std::string* content = m_streams.Find(name);
    if (m_readMode && !content)
        return STG_E_FILENOTFOUND;
    if (!m_readMode && content)
        return STG_E_FILEALREADYEXISTS;
    QOR_ASSERT_TEXT(m_readMode || !name.IsNull(), "!iName.IsNull()");

    // What can fail comes before anything is filed: a stream that was not handed out is neither open nor added.
    QORRef<QORIQuvBinaryStream> opened = m_readMode
                                             ? QORWQuvBinaryStream::CreateMemoryStream(content->data(), content->size())
                                             : QORWQuvBinaryStream::CreateMemoryStream();
    QORUnicodeString openName = name;
    // The name is taken at once, with empty content; `CloseStream` looks it up again and fills in
    // the bytes.
    if (!m_readMode)
        m_streams.Add(name, {});
    m_openStreamName = std::move(openName);
    m_lastOpenedStream = opened;
    stream = std::move(opened);
    return S_OK;
}

HRESULT QORTyxSimpleStorage::CloseStream(QORIQuvBinaryStream& stream)
{
    QOR_ASSERT(m_opened);
    QOR_ASSERT_TEXT(m_lastOpenedStream == &stream, "m_lastOpenedStream == &iStream");
    const QORWQuvBinaryStream closed(std::exchange(m_lastOpenedStream, nullptr));
    std::string* content = m_readMode ? nullptr : m_streams.Find(m_openStreamName);
    QOR_ASSERT_TEXT(m_readMode || content, "stream");
    m_openStreamName.Clear();
    if (!content)
        return S_OK;
    // A stream is often closed as it ends, where memory that runs out cannot be thrown: the storage, which would
    // hold the stream without its bytes, refuses to commit instead.
    try {
        content->assign(closed.GetMemoryBytes().begin(), closed.GetMemoryBytes().end());
    } catch (const std::bad_alloc&) {
        m_lostStream = true;
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT QORTyxSimpleStorage::Remove(const QORUnicodeString& name)
{
    QOR_ASSERT(m_opened && !m_commited);
    // Streams and sub-storages are named apart, so one name can stand for both. The sub-storage
    // goes first, and a second call removes the stream.
    return m_storages.Remove(name) || m_streams.Remove(name) ? S_OK : STG_E_FILENOTFOUND;
}

// For a sub-storage this only sets the flag that the parent's `WriteBody` looks at, so it has to
// come before the root's commit. A storage commits once.
HRESULT QORTyxSimpleStorage::Commit()
{
    QOR_ASSERT(m_opened && !m_commited);
    QOR_ASSERT(!m_readMode);
    if (m_lostStream)
        return E_OUTOFMEMORY;
    if (m_lockBytes)
        QOR_RETURN_IF_FAILED(WriteFile());
    m_commited = true;
    return S_OK;
}

HRESULT QORTyxSimpleStorage::Close()
{
    QOR_ASSERT(m_opened);
    m_opened = false;
    // A sub-storage keeps its content on closing, because the root still has to write it.
    if (!m_lockBytes)
        return S_OK;

    m_storages = {};
    m_streams = {};
    const HRESULT hrClose = std::exchange(m_lockBytes, nullptr)->Close(!m_readMode && !m_commited);
    QOR_CHECK(SUCCEEDED(hrClose));
    return S_OK;
}

HRESULT QORTyxSimpleStorage::ListNames(QORQuvIter<QORTyxVirtualStorageElement>& elements)
{
    QOR_ASSERT(m_opened);
    std::vector<QORTyxVirtualStorageElement> found;
    for (const auto& [name, content] : m_streams)
        found.push_back({name, STGTY_STREAM, content.size()});
    for (const auto& [name, child] : m_storages)
        found.push_back({name, STGTY_STORAGE, 0});
    elements = std::move(found);
    return S_OK;
}
