/*
 * Wraps a node of a compound file as a virtual storage and hands the calls on to that node.
 * Sub-storages come back as wrappers that own their nodes. An opened stream is kept as a pair, the
 * node's stream and the binary stream handed out, until `CloseStream` clears both. That stream has
 * to be closed before `Close` or destruction.
 */
#include "varnholt/storage/virtual/QORTyxQORStorage.h"

#include "varnholt/platform/errors/Assertions.h"

#include <utility>
#include <vector>

QORTyxQORStorage::~QORTyxQORStorage()
{
    QOR_ASSERT(!m_lastStream && !m_lastQuvStream);
    if (m_storage && m_ownsStorage)
        static_cast<void>(m_storage->Close());  // closing never commits, and a destructor answers nobody
}

HRESULT QORTyxQORStorage::OpenStorage(const QORUnicodeString& name, QORStorageMode mode,
                                      QORRef<QORTyxVirtualStorage>& storage)
{
    QORStoragePtr node;
    const HRESULT result = GetQORStorage()->OpenStorage(name, mode, node);
    // The owning constructor is chosen here, so a sub-storage that nobody closes is closed with
    // its wrapper. Without a node the caller's reference becomes null.
    storage = node ? QORMakeRef<QORTyxQORStorage>(std::move(node)) : nullptr;
    return result;
}

HRESULT QORTyxQORStorage::OpenStream(const QORUnicodeString& name, QORStorageMode mode,
                                     QORRef<QORIQuvBinaryStream>& stream)
{
    QOR_ASSERT(m_storage && !m_lastStream && !m_lastQuvStream);
    stream.Reset();
    QORStreamPtr opened;
    QOR_RETURN_IF_FAILED(m_storage->OpenStream(name, mode, opened));
    // Filed only once wrapped: a wrapping that fails closes the stream, and the storage holds none that was not
    // handed out.
    QORRef<QORIQuvBinaryStream> wrapped = QORWQuvBinaryStream::CreateQuvStreamOnQORStream(*opened);
    m_lastStream = std::move(opened);
    m_lastQuvStream = wrapped;
    stream = std::move(wrapped);
    return S_OK;
}

HRESULT QORTyxQORStorage::CloseStream(QORIQuvBinaryStream& stream)
{
    QOR_ASSERT(m_storage);
    QOR_ASSERT_TEXT(m_lastQuvStream == &stream, "m_lastQuvStream == &iStream");
    QOR_ASSERT(m_lastStream);
    // The slot is emptied before the stream closes, so another stream can be opened even when this
    // close fails.
    m_lastQuvStream.Reset();
    return m_lastStream.release()->Close();
}

HRESULT QORTyxQORStorage::Remove(const QORUnicodeString& name)
{
    return GetQORStorage()->DestroyElement(name);
}

HRESULT QORTyxQORStorage::Close()
{
    QOR_ASSERT(m_storage);
    QOR_ASSERT(!m_lastStream);
    // Clearing the pointer keeps the destructor from closing the node a second time.
    return std::exchange(m_storage, nullptr)->Close();
}

HRESULT QORTyxQORStorage::Commit()
{
    return GetQORStorage()->Commit();
}

HRESULT QORTyxQORStorage::ListNames(QORQuvIter<QORTyxVirtualStorageElement>& elements)
{
    std::vector<QORTyxVirtualStorageElement> found;
    for (;;) {
        STATSTG status;
        // The flag is true only until an element was found, which starts the enumeration once.
        // S_FALSE is a success code, so the end needs its own test.
        const HRESULT result = GetQORStorage()->EnumElements(&status, found.empty());
        QOR_RETURN_IF_FAILED(result);
        if (result == S_FALSE)
            break;
        found.push_back({status.TakeName(), status.type, status.cbSize});
    }
    elements = std::move(found);
    return S_OK;
}

QORStorage* QORTyxQORStorage::GetQORStorage()
{
    QOR_ASSERT(m_storage);
    return m_storage;
}
