#pragma once

#include "varnholt/platform/storage/FileStamp.h"
#include "varnholt/platform/storage/QORILockBytes.h"
#include "varnholt/platform/storage/QORStream.h"
#include "varnholt/platform/storage/StorageTypes.h"

#include <memory>
#include <optional>
#include <span>
#include <string>

class QORStorage;
class QORUnicodeString;

namespace varnholt {
class CompoundFile;
}

/// Closes its storage when it goes.
using QORStoragePtr = std::unique_ptr<QORStorage, varnholt::CloseElement>;

/// A block of element names, ended by a null pointer.
using SNB = char16_t**;
[[nodiscard]] HRESULT QORBuildSNB(std::span<const QORUnicodeString> names, SNB& block);
void QORFreeSNB(SNB block);

/// S_OK when the file starts like a compound file, even a damaged one; S_FALSE for another file; a failure when it
/// cannot be read.
[[nodiscard]] HRESULT QORIsStorageFile(const QORUnicodeString& path);

/// An open storage of a compound file: a folder of named streams and storages. It is ended by `Close`.
///
/// Changes gather in memory, and only the root's `Commit` writes. Names compare without case, may be longer than the
/// format's 31 characters, and hold none of `/ \ : !`. Every opening comes in two forms: into an owning pointer, and
/// into a plain one that the caller closes. Either is null after a failure.
class QORStorage {
public:
    /// Opens the root of a compound file, taking a reference and an opening of the lock bytes. The writing modes accept
    /// a missing or empty file. STG_E_INVALIDHEADER for another kind of file, STG_E_DOCFILECORRUPT for a damaged one.
    [[nodiscard]] static HRESULT OpenRootStg(QORILockBytes* lockBytes, QORStorageMode mode, QORStorage*& root,
                                             QORRootOpenMode openMode = QORSTGM_DEFAULT);
    [[nodiscard]] static HRESULT OpenRootStg(QORILockBytes* lockBytes, QORStorageMode mode, QORStoragePtr& root,
                                             QORRootOpenMode openMode = QORSTGM_DEFAULT);
    [[nodiscard]] static HRESULT OpenRootStg(const QORUnicodeString& path, QORStorageMode mode, QORStorage*& root,
                                             QORRootOpenMode openMode = QORSTGM_DEFAULT);
    [[nodiscard]] static HRESULT OpenRootStg(const QORUnicodeString& path, QORStorageMode mode, QORStoragePtr& root,
                                             QORRootOpenMode openMode = QORSTGM_DEFAULT);

    /// Reading a missing name gives STG_E_FILENOTFOUND; writing creates it, and keeps what an existing one holds.
    [[nodiscard]] HRESULT OpenStorage(const QORUnicodeString& name, QORStorageMode mode, QORStorage*& storage);
    [[nodiscard]] HRESULT OpenStorage(const QORUnicodeString& name, QORStorageMode mode, QORStoragePtr& storage);
    /// Reading a missing name gives STG_E_FILENOTFOUND; writing creates it, and empties an existing one.
    [[nodiscard]] HRESULT OpenStream(const QORUnicodeString& name, QORStorageMode mode, QORStream*& stream);
    [[nodiscard]] HRESULT OpenStream(const QORUnicodeString& name, QORStorageMode mode, QORStreamPtr& stream);

    [[nodiscard]] HRESULT DestroyElement(const QORUnicodeString& name);

    /// Copies everything but the top-level names of `excluded` (may be null) into `target`: streams replace their
    /// namesakes, storages merge with theirs. The source may be closed before the target is committed.
    [[nodiscard]] HRESULT CopyTo(SNB excluded, QORStorage* target) const;

    /// Describes the next element (the first, with `restart`): S_OK, or S_FALSE at the end.
    [[nodiscard]] HRESULT EnumElements(STATSTG* status, bool restart);
    /// The name of a root is that of its lock bytes.
    [[nodiscard]] HRESULT Stat(STATSTG* status, STATFLAG flag) const;
    [[nodiscard]] HRESULT SetClass(const IID& classId);

    /// On the root, writes the whole file. On another storage there is nothing to do.
    [[nodiscard]] HRESULT Commit();

    /// On a root read from a file, the version of the file that it reads; nothing otherwise.
    std::optional<varnholt::FileStamp> GetFileStamp() const;
    /// The name under which that file was opened or last published by a commit; null where there is none.
    const std::string* GetFilePath() const;

    /// Ends this object, and never commits. Children may be closed after their parent; once the root is closed, reading
    /// from the file through them gives STG_E_REVERTED.
    [[nodiscard]] HRESULT Close(bool abort = false);

private:
    QORStorage(std::shared_ptr<varnholt::StorageElement> element, bool writable);
    ~QORStorage();

    [[nodiscard]] HRESULT FindOrCreate(const QORUnicodeString& name, QORStorageMode mode, STGTY type,
                                       std::shared_ptr<varnholt::StorageElement>& child);

    std::shared_ptr<varnholt::StorageElement> m_element;
    std::unique_ptr<varnholt::CompoundFile> m_file;  ///< Only a root has one.
    bool m_writable;
    std::optional<std::u16string> m_lastEnumerated;
};
