#include "varnholt/platform/desktop/IStorage.h"

#include "varnholt/platform/storage/LockBytesBase.h"
#include "varnholt/platform/storage/StatusRecord.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

class GlobalLockBytes final : public varnholt::LockBytesBase {
public:
    GlobalLockBytes(HGLOBAL block, bool deleteOnRelease)
        : m_block(block)
        , m_deleteOnRelease(deleteOnRelease)
    {
    }
    GlobalLockBytes(const GlobalLockBytes&) = delete;
    ~GlobalLockBytes() override
    {
        if (m_deleteOnRelease)
            GlobalFree(m_block);
    }

    HGLOBAL GetBlock() const { return m_block; }

    [[nodiscard]] HRESULT ReadAt(std::uint64_t offset, void* buffer, std::size_t count, std::size_t* read) override
    {
        const std::span<const std::uint8_t> bytes = GlobalLock(m_block);
        const std::size_t start = std::min<std::uint64_t>(offset, bytes.size());
        const std::size_t copied = std::min(count, bytes.size() - start);
        std::memcpy(buffer, bytes.data() + start, copied);
        if (read)
            *read = copied;
        return S_OK;
    }

    [[nodiscard]] HRESULT WriteAt(std::uint64_t offset, const void* buffer, std::size_t count,
                                  std::size_t* written) override
    {
        if (written)
            *written = 0;
        if (offset > std::numeric_limits<std::size_t>::max() - count)
            return STG_E_MEDIUMFULL;
        if (offset + count > GlobalSize(m_block))
            QOR_RETURN_IF_FAILED(SetSize(offset + count));
        std::memcpy(GlobalLock(m_block).data() + offset, buffer, count);
        if (written)
            *written = count;
        return S_OK;
    }

    [[nodiscard]] HRESULT SetSize(std::uint64_t size) override
    {
        if (size > std::numeric_limits<std::size_t>::max())
            return STG_E_MEDIUMFULL;
        return GlobalReAlloc(m_block, size) ? S_OK : STG_E_MEDIUMFULL;
    }

    [[nodiscard]] HRESULT Stat(STATSTG* status, STATFLAG flag) override
    {
        return varnholt::FillStatus(status, flag, {}, STGTY_LOCKBYTES, GlobalSize(m_block));
    }

private:
    HGLOBAL m_block;
    bool m_deleteOnRelease;
};

}  // namespace

HRESULT CreateILockBytesOnHGlobal(HGLOBAL block, bool deleteOnRelease, QORRef<QORILockBytes2>& lockBytes)
{
    lockBytes = QORMakeRef<GlobalLockBytes>(block ? block : GlobalAlloc(0), deleteOnRelease || !block);
    return S_OK;
}

HRESULT GetHGlobalFromILockBytes(QORILockBytes2& lockBytes, HGLOBAL& block)
{
    const auto* const global = dynamic_cast<const GlobalLockBytes*>(&lockBytes);
    block = global ? global->GetBlock() : nullptr;
    return block ? S_OK : E_INVALIDARG;
}

HRESULT StgCreateDocfileOnILockBytes(QORILockBytes2& lockBytes, std::uint32_t mode, QORStoragePtr& root)
{
    if ((mode & STGM_CREATE) == 0)
        return STG_E_INVALIDFLAG;
    return QORStorage::OpenRootStg(&lockBytes, STGM_READWRITE, root, QORSTGM_FULLSAVE);
}

HRESULT StgOpenStorageOnILockBytes(QORILockBytes2& lockBytes, std::uint32_t mode, QORStoragePtr& root)
{
    const bool writes = (mode & (STGM_WRITE | STGM_READWRITE)) != 0;
    return QORStorage::OpenRootStg(&lockBytes, writes ? STGM_READWRITE : STGM_READ, root);
}

HRESULT IStorage::Create(QORRef<IStorage>& storage)
{
    auto created = QORMakeRef<IStorage>();
    QOR_RETURN_IF_FAILED(CreateILockBytesOnHGlobal(nullptr, /*deleteOnRelease=*/true, created->m_lockBytes));
    QOR_RETURN_IF_FAILED(StgCreateDocfileOnILockBytes(
        *created->m_lockBytes, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, created->m_root));
    storage = std::move(created);
    return S_OK;
}

HRESULT IStorage::Open(std::span<const std::uint8_t> bytes, QORRef<IStorage>& storage)
{
    if (bytes.empty())
        return E_FAIL;
    auto opened = QORMakeRef<IStorage>();
    varnholt::GlobalPtr block = varnholt::CopyToGlobal(std::as_bytes(bytes));
    QOR_RETURN_IF_FAILED(CreateILockBytesOnHGlobal(block.release(), /*deleteOnRelease=*/true, opened->m_lockBytes));
    if (FAILED(StgOpenStorageOnILockBytes(*opened->m_lockBytes, STGM_SHARE_EXCLUSIVE | STGM_READWRITE, opened->m_root))
        || FAILED(opened->Commit()))
        return E_FAIL;
    storage = std::move(opened);
    return S_OK;
}

HRESULT IStorage::GetBytes(_SEQUENCE_octet& bytes) const
{
    HGLOBAL block = nullptr;
    if (FAILED(GetHGlobalFromILockBytes(*m_lockBytes, block)))
        return E_FAIL;
    bytes = _SEQUENCE_octet(GlobalLock(block));
    return S_OK;
}

HRESULT IStorage::ReadClassStg(CLSID& classId) const
{
    STATSTG status;
    QOR_RETURN_IF_FAILED(m_root->Stat(&status, STATFLAG_NONAME));
    classId = status.clsid;
    return S_OK;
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
