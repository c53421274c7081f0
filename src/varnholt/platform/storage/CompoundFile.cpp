/*
 * Opens a tree of storages and streams from lock bytes, and writes it back on commit. Reading
 * leaves stream contents in the lock bytes, to be fetched through a shared source, so a registry
 * of the files open on each content lets a commit first make all of them load what they still
 * need. Close and the destructor cut the source off, since elements may outlive the file, and
 * Close counts as an abort unless the last write succeeded.
 */
#include "varnholt/platform/storage/CompoundFile.h"

#include "varnholt/platform/object/NeverFreed.h"
#include "varnholt/platform/storage/CompoundFileReader.h"
#include "varnholt/platform/storage/CompoundFileWriter.h"
#include "varnholt/platform/storage/PosixFile.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace varnholt {
namespace {

/// The compound files open on each content: a commit of one writes over what the others read.
class OpenFiles {
public:
    static OpenFiles& Instance()
    {
        static auto* const instance = varnholt::NeverFreed<OpenFiles>();  // a storage may be closed during exit
        return *instance;
    }

    void Add(const void* content, CompoundFile* file)
    {
        const std::scoped_lock lock(m_mutex);
        m_files[content].push_back(file);
    }

    void Remove(const void* content, CompoundFile* file)
    {
        const std::scoped_lock lock(m_mutex);
        std::vector<CompoundFile*>& files = m_files[content];
        std::erase(files, file);
        if (files.empty())
            m_files.erase(content);
    }

    // Returns a copy, so that the mutex is free while Commit loads the streams. The caller must
    // itself be registered on the content, for `at` throws on an unknown one.
    std::vector<CompoundFile*> On(const void* content)
    {
        const std::scoped_lock lock(m_mutex);
        return m_files.at(content);
    }

private:
    std::mutex m_mutex;
    std::unordered_map<const void*, std::vector<CompoundFile*>> m_files;
};

QORILockBytes2* WithOpenings(QORILockBytes* lockBytes)
{
    return dynamic_cast<QORILockBytes2*>(lockBytes);
}

}  // namespace

CompoundFile::CompoundFile(QORILockBytes& lockBytes)
    : CompoundFile(lockBytes, ContentOwnerOf(lockBytes))
{
}

CompoundFile::CompoundFile(QORILockBytes& lockBytes, const QORILockBytes& owner)
    : m_lockBytes(&lockBytes)
    , m_content(ContentIdentityOf(owner))
    , m_file(FileReadBy(owner))
    , m_source(std::make_shared<ContentSource>())
    , m_root(std::make_shared<StorageElement>())
{
    // A plain pointer, shared by the contents read from here: setting it to null detaches them all
    // at once.
    m_source->lockBytes = &lockBytes;
    OpenFiles::Instance().Add(m_content, this);
}

std::optional<FileStamp> CompoundFile::GetFileStamp() const
{
    return m_file ? m_file->GetStamp() : std::nullopt;
}

const std::string* CompoundFile::GetFilePath() const
{
    return m_file && m_file->IsOpen() ? &m_file->Path() : nullptr;
}

CompoundFile::~CompoundFile()
{
    m_source->lockBytes = nullptr;
    OpenFiles::Instance().Remove(m_content, this);
}

HRESULT CompoundFile::Open(QORStorageMode mode, QORRootOpenMode openMode)
{
    // A full save writes everything anew, and reads nothing of what it replaces.
    const bool replacing = QORIsWriteMode(mode) && (openMode & QORSTGM_FULLSAVE);
    if (QORILockBytes2* lockBytes = WithOpenings(m_lockBytes.Get()))
        QOR_RETURN_IF_FAILED(replacing ? m_opening.OpenToReplace(*lockBytes, mode, m_file)
                                       : m_opening.Open(*lockBytes, mode));

    // One look at the lock bytes gives the root its name and the size of what there is to read.
    std::uint64_t size = 0;
    STATSTG status;
    if (SUCCEEDED(m_lockBytes->Stat(&status, STATFLAG_DEFAULT))) {
        // The name was allocated by Stat and is the caller's to free, whichever way this block is
        // left.
        const std::unique_ptr<char16_t, void (*)(void*)> name(std::exchange(status.pwcsName, nullptr), CoTaskMemFree);
        m_root->name = name && *name ? name.get() : cfb::kRootName;
        size = status.cbSize;
    } else {
        m_root->name = cfb::kRootName;
        QOR_RETURN_IF_FAILED(QORILockBytes2Services::GetSize(*m_lockBytes, size));
    }
    // The tree stays empty here. In a read-only mode, empty lock bytes go on to the reader, which
    // refuses them as too short for a header.
    if (QORIsWriteMode(mode) && (size == 0 || (openMode & QORSTGM_FULLSAVE)))
        return S_OK;
    return ReadCompoundFile(m_source, size, *m_root, m_streamsInFile);
}

HRESULT CompoundFile::Commit()
{
    // This file is in the list too. Should a load fail, nothing has been written yet.
    for (CompoundFile* file : OpenFiles::Instance().On(m_content))
        QOR_RETURN_IF_FAILED(file->LeaveSource());

    const HRESULT result = WriteAndFlush();
    if (QORILockBytes2* lockBytes = WithOpenings(m_lockBytes.Get()); lockBytes && FAILED(result))
        static_cast<void>(lockBytes->Purge());  // the write's failure is the answer
    m_committed = SUCCEEDED(result);
    return result;
}

HRESULT CompoundFile::LeaveSource()
{
    for (const std::weak_ptr<StorageElement>& entry : m_streamsInFile) {
        if (const std::shared_ptr<StorageElement> stream = entry.lock())
            QOR_RETURN_IF_FAILED(stream->content.Load());
    }
    // Cleared only when all are loaded, so that a commit after a failure tries them again.
    m_streamsInFile.clear();
    return S_OK;
}

HRESULT CompoundFile::WriteAndFlush()
{
    QOR_RETURN_IF_FAILED(WriteCompoundFile(*m_root, *m_lockBytes));
    return m_lockBytes->Flush();
}

HRESULT CompoundFile::Close(bool abort)
{
    m_source->lockBytes = nullptr;
    // Without a successful write even Close(false) aborts, as does closing a file that was only
    // read.
    return m_opening.Close(abort || !m_committed);
}

}  // namespace varnholt
