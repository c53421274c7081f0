#pragma once

#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/desktop/GlobalMemory.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/storage/QORStorage.h"

/// How a storage of an OLE object is opened: a new one empty, either alone, for reading and writing.
inline constexpr std::uint32_t STGM_SHARE_EXCLUSIVE = 0x10;
inline constexpr std::uint32_t STGM_CREATE = 0x1000;

/// Lock bytes over a block of global memory: the bytes are the block's, which grows zero-filled. With a null block they
/// make a new, empty one, which goes with them; a given block goes with them only with `deleteOnRelease`.
[[nodiscard]] HRESULT CreateILockBytesOnHGlobal(HGLOBAL block, bool deleteOnRelease, QORRef<QORILockBytes2>& lockBytes);
/// The block under lock bytes of CreateILockBytesOnHGlobal; E_INVALIDARG for any other lock bytes.
[[nodiscard]] HRESULT GetHGlobalFromILockBytes(QORILockBytes2& lockBytes, HGLOBAL& block);

/// A new compound file on the lock bytes, whatever they held. `mode` must hold STGM_CREATE.
[[nodiscard]] HRESULT StgCreateDocfileOnILockBytes(QORILockBytes2& lockBytes, std::uint32_t mode, QORStoragePtr& root);
/// The compound file that the lock bytes hold.
[[nodiscard]] HRESULT StgOpenStorageOnILockBytes(QORILockBytes2& lockBytes, std::uint32_t mode, QORStoragePtr& root);

/// A compound file in a block of global memory, in which an OLE object keeps itself.
class IStorage : public QORBaseUnknown {
public:
    /// An empty storage in a new block.
    [[nodiscard]] static HRESULT Create(QORRef<IStorage>& storage);
    /// A storage over a new block that holds a copy of the bytes, committed at once. E_FAIL when the bytes are none or
    /// hold no compound file.
    [[nodiscard]] static HRESULT Open(std::span<const std::uint8_t> bytes, QORRef<IStorage>& storage);

    QORStorage& Root() { return *m_root; }
    [[nodiscard]] HRESULT Commit() { return m_root->Commit(); }
    QORILockBytes2& GetLockBytes() { return *m_lockBytes; }
    /// The whole block of memory, as the last commit left it. E_FAIL when there is no block.
    [[nodiscard]] HRESULT GetBytes(_SEQUENCE_octet& bytes) const;

    /// The class of the root; `classId` is left as it was when that cannot be read.
    [[nodiscard]] HRESULT ReadClassStg(CLSID& classId) const;
    [[nodiscard]] HRESULT WriteClassStg(const CLSID& classId) { return m_root->SetClass(classId); }

    /// The whole content of one stream of the root.
    [[nodiscard]] HRESULT ReadStream(const char* name, std::string& content);
    [[nodiscard]] HRESULT WriteStream(const char* name, std::string_view content);

private:
    QORRef<QORILockBytes2> m_lockBytes;
    QORStoragePtr m_root;
};
