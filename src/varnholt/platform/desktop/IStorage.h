#pragma once

#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/storage/QORStorage.h"

/// A compound file in memory, in which an OLE object keeps itself.
class IStorage : public QORBaseUnknown {
public:
    /// An empty storage.
    static HRESULT Create(QORRef<IStorage>& storage);
    /// A storage over its own copy of a compound file. E_FAIL when the bytes are none.
    static HRESULT Open(std::span<const std::uint8_t> bytes, QORRef<IStorage>& storage);

    QORStorage& Root() { return *m_root; }
    HRESULT Commit() { return m_root->Commit(); }
    /// The whole block of memory, as the last commit left it.
    HRESULT GetBytes(_SEQUENCE_octet& bytes) const;

    HRESULT ReadClassStg(CLSID& classId) const;
    HRESULT WriteClassStg(const CLSID& classId) { return m_root->SetClass(classId); }

    /// The whole content of one stream of the root.
    HRESULT ReadStream(const char* name, std::string& content);
    HRESULT WriteStream(const char* name, std::string_view content);

private:
    static HRESULT OpenOn(std::span<const std::uint8_t> bytes, QORRef<IStorage>& storage);

    QORRef<QORILockBytes2> m_lockBytes;
    QORStoragePtr m_root;
};
