#include "varnholt/platform/desktop/IStorage.h"

#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/text/QORUnicodeString.h"

HRESULT IStorage::OpenOn(std::span<const std::uint8_t> bytes, QORRef<IStorage>& storage)
{
    auto opened = QORMakeRef<IStorage>();
    QOR_RETURN_IF_FAILED(QORCreateMemILockBytes(opened->m_lockBytes, bytes));
    QOR_RETURN_IF_FAILED(QORStorage::OpenRootStg(opened->m_lockBytes.Get(), STGM_READWRITE, opened->m_root));
    storage = std::move(opened);
    return S_OK;
}

HRESULT IStorage::Create(QORRef<IStorage>& storage)
{
    return OpenOn({}, storage);
}

HRESULT IStorage::Open(std::span<const std::uint8_t> bytes, QORRef<IStorage>& storage)
{
    return bytes.empty() || FAILED(OpenOn(bytes, storage)) ? E_FAIL : S_OK;
}

HRESULT IStorage::GetBytes(_SEQUENCE_octet& bytes) const
{
    std::uint64_t size = 0;
    QOR_RETURN_IF_FAILED(QORILockBytes2Services::GetSize(*m_lockBytes, size));
    bytes.length(size);
    return varnholt::ReadExactly(*m_lockBytes, 0, bytes.data(), bytes.size());
}

HRESULT IStorage::ReadClassStg(CLSID& classId) const
{
    STATSTG status;
    const HRESULT result = m_root->Stat(&status, STATFLAG_NONAME);
    classId = status.clsid;
    return result;
}

HRESULT IStorage::ReadStream(const char* name, std::string& content)
{
    QORStreamPtr stream;
    QOR_RETURN_IF_FAILED(m_root->OpenStream(name, STGM_READ, stream));
    content.resize(stream->GetSize());
    std::size_t read = 0;
    QOR_RETURN_IF_FAILED(stream->Read(content.data(), content.size(), &read));
    return read == content.size() ? S_OK : STG_E_READFAULT;
}

HRESULT IStorage::WriteStream(const char* name, std::string_view content)
{
    QORStreamPtr stream;
    QOR_RETURN_IF_FAILED(m_root->OpenStream(name, STGM_READWRITE, stream));
    return stream->Write(content.data(), content.size());
}
