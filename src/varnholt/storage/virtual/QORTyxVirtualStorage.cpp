/*
 * Chooses the kind of virtual storage for a node or for lock bytes, and ties a stream to the
 * storage it came from. Lock bytes are opened here and stay open for a simple storage that opens;
 * otherwise they are closed here again. `VirtualStream` keeps a reference to its storage while a
 * stream is open and gives the stream back to it on `Close`.
 */
#include "varnholt/storage/virtual/QORTyxVirtualStorage.h"

#include "varnholt/storage/virtual/QORTyxQORStorage.h"
#include "varnholt/storage/virtual/QORTyxSimpleStorage.h"

#include <utility>

QORRef<QORTyxVirtualStorage> QORTyxVirtualStorage::CreateOnQORStorage(QORStorage& storage)
{
    return QORMakeRef<QORTyxQORStorage>(storage);
}

HRESULT QORTyxVirtualStorage::CreateSimpleStorage(QORILockBytes2& lockBytes, QORStorageMode mode,
                                                  QORRef<QORTyxVirtualStorage>& storage)
{
    storage.Reset();
    QOR_RETURN_IF_FAILED(lockBytes.Open(mode));
    const HRESULT result = QORTyxSimpleStorage::Open(lockBytes, mode, storage);
    if (FAILED(result))
        static_cast<void>(lockBytes.Close());  // the open's failure is the answer
    return result;
}

HRESULT QORTyxVirtualStorage::OpenForRead(QORILockBytes2& lockBytes, QORRef<QORTyxVirtualStorage>& storage)
{
    storage.Reset();
    QOR_RETURN_IF_FAILED(lockBytes.Open(STGM_READ));
    const HRESULT asSimple = QORTyxSimpleStorage::Open(lockBytes, STGM_READ, storage);
    if (SUCCEEDED(asSimple))
        return asSimple;

    QORStoragePtr root;
    const HRESULT asCompound = QORStorage::OpenRootStg(&lockBytes, STGM_READ, root, QORSTGM_TRANSACTED);
    static_cast<void>(lockBytes.Close());  // only read
    // With a wrong magic the bytes are not in the simple form, so the compound error counts. With
    // the right magic and a broken body, the simple form's error, such as STG_E_DOCFILECORRUPT, is
    // returned.
    if (FAILED(asCompound))
        return asSimple == STG_E_INVALIDHEADER ? asCompound : asSimple;
    storage = QORMakeRef<QORTyxQORStorage>(std::move(root));
    return asCompound;
}

namespace varnholt {

HRESULT VirtualStream::Open(QORTyxVirtualStorage& storage, const QORUnicodeString& name, QORStorageMode mode)
{
    QOR_RETURN_IF_FAILED(Close());
    QORRef<QORIQuvBinaryStream> stream;
    QOR_RETURN_IF_FAILED(storage.OpenStream(name, mode, stream));
    SetStream(std::move(stream));
    m_storage = &storage;
    return S_OK;
}

HRESULT VirtualStream::Close()
{
    if (!m_storage)
        return S_OK;
    // Held past `SetStream`, since `CloseStream` compares the stream's address with the one handed
    // out.
    const QORRef<QORIQuvBinaryStream> stream = GetStream();
    SetStream(nullptr);
    return std::exchange(m_storage, nullptr)->CloseStream(*stream);
}

}  // namespace varnholt
