/*
 * Finds and reads the graphical data in a document's file through its storages, without loading
 * the document's containers. The constructor opens the file, a search picks the first child
 * storage whose property record names the representation, and the data stream found there is kept
 * for reading. The call mode ties the public calls to one of two orders: size first and then a
 * caller's buffer, or a single call that allocates.
 */
#include "varnholt/storage/services/QORVMZStreamGetter.h"

#include "varnholt/document/containers/QORTyxWDoc.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/storage/QORILockBytes.h"
#include "varnholt/platform/system/Files.h"
#include "varnholt/platform/system/Paths.h"
#include "varnholt/platform/vault/QORHovURLConnection.h"
#include "varnholt/storage/managers/DocumentFileNames.h"
#include "varnholt/storage/properties/PropertyStreams.h"

#include <utility>
#include <vector>

using namespace varnholt;

namespace {

// The storage's own name follows the prefix: for a storage "A" the stream is "ContainerStream,A"
// or "Cont_A".
constexpr const char* kDataStreamPrefixes[] = {"ContainerStream,", "Cont_"};

// Tries the connection's bytes first, then the document's own, and last the file on disk, which
// needs an absolute path.
QORStoragePtr OpenFileOf(const QORDocument& document)
{
    // Each failure leaves no root, and the next place is tried.
    QORStoragePtr root;
    QORRef<QORILockBytes2> connected;
    if (const auto connection = QORTyxWDocStreamAccess(document).GetURLConnection();
        connection && SUCCEEDED(connection->GetILockBytes2(connected)))
        static_cast<void>(QORStorage::OpenRootStg(connected.Get(), STGM_READ, root));
    if (QORRef<QORILockBytes> own; !root && SUCCEEDED(document.GetILockBytes(&own.Out())))
        static_cast<void>(QORStorage::OpenRootStg(own.Get(), STGM_READ, root));
    if (!root && QORIsAbsolutePath(document.StorageName()) == S_OK)
        static_cast<void>(QORStorage::OpenRootStg(document.StorageName(), STGM_READ, root));
    return root;
}

/// S_OK or S_FALSE, from the raw record: that is quicker than decoding it, and the same for every version.
[[nodiscard]] HRESULT HoldsRepresentation(QORStorage& storage)
{
    QORStreamPtr stream;
    std::vector<std::uint8_t> record;
    QOR_RETURN_IF_FAILED(storage.OpenStream(kStoragePropertyStreamName, STGM_READ, stream));
    QOR_RETURN_IF_FAILED(ReadPropertyStream(*stream, record));
    // The name may stand anywhere in the record. A record that cannot be read is a failure, not a
    // no.
    return AsChars(record).find("QORVMZCont") == std::string_view::npos ? S_FALSE : S_OK;
}

[[nodiscard]] HRESULT OpenDataStream(QORStorage& storage, const QORUnicodeString& storageName, QORStreamPtr& stream)
{
    STATSTG element;
    for (bool restart = true; storage.EnumElements(&element, restart) == S_OK; restart = false) {
        const QORUnicodeString name = element.TakeName();
        for (const char* prefix : kDataStreamPrefixes) {
            // Sizes are handed out in 32 bits, so a stream of 4294967296 bytes is refused here
            // instead of being cut to 0 later.
            if (element.type == STGTY_STREAM && name == prefix + storageName)
                return std::in_range<std::uint32_t>(element.cbSize) ? storage.OpenStream(name, STGM_READ, stream)
                                                                    : E_FAIL;
        }
    }
    return E_FAIL;
}

}  // namespace

QORVMZStreamGetter::QORVMZStreamGetter(const QORDocument* document)
{
    QOR_ASSERT_TEXT(document, "iDoc != NULL");
    // The root is a member because the storage and stream below it are used by later calls.
    m_root = OpenFileOf(*document);
    // A failure leaves no storage, which every search answers.
    if (m_root)
        static_cast<void>(m_root->OpenStorage(kDocumentStorageName, STGM_READ, m_documentStorage));
}

HRESULT QORVMZStreamGetter::FindStream()
{
    // Tells a document without readable storage from one without representation, which ends in
    // S_OK with no stream.
    if (!m_documentStorage)
        return E_UNEXPECTED;

    STATSTG element;
    for (bool restart = true; m_documentStorage->EnumElements(&element, restart) == S_OK; restart = false) {
        const QORUnicodeString name = element.TakeName();
        if (element.type != STGTY_STORAGE)
            continue;
        QORStoragePtr storage;
        QOR_RETURN_IF_FAILED(m_documentStorage->OpenStorage(name, STGM_READ, storage));
        const HRESULT holds = HoldsRepresentation(*storage);
        // Just S_FALSE goes on to the next storage. A read failure ends the search, and so does a
        // match, even when its data stream is missing and E_FAIL results.
        if (holds != S_FALSE)
            return FAILED(holds) ? holds : OpenDataStream(*storage, name, m_stream);
    }
    return S_OK;
}

std::uint32_t QORVMZStreamGetter::Size() const
{
    return m_stream ? static_cast<std::uint32_t>(m_stream->GetSize()) : 0;
}

// Needs a found stream and a buffer of at least Size() bytes. The seek makes the reading start at
// the first byte wherever the stream stood.
HRESULT QORVMZStreamGetter::ReadStream(void* buffer, std::uint32_t& realSize)
{
    std::size_t read = 0;
    QOR_RETURN_IF_FAILED(m_stream->Seek(0, STREAM_SEEK_SET));
    const HRESULT result = m_stream->Read(buffer, Size(), &read);
    realSize = static_cast<std::uint32_t>(read);
    return result;
}

std::uint32_t QORVMZStreamGetter::GetStreamSize()
{
    QOR_ASSERT_TEXT(m_callMode == NOT_CALLED_YET, "_cm == NOT_CALLED_YET");
    m_callMode = CALLED_GetStreamSize;
    // This method can return just a size, so the search result is kept for GetStream. A size of 0
    // may mean no representation, an empty one or a failure.
    m_search = FindStream();
    return Size();
}

HRESULT QORVMZStreamGetter::GetStream(std::uint32_t allocatedSize, void* buffer, std::uint32_t* realSize)
{
    QOR_ASSERT_TEXT(m_callMode == CALLED_GetStreamSize, "_cm == CALLED_GetStreamSize");
    QOR_ASSERT_TEXT(realSize, "oRealSize != 0");
    // For a stream of 500 bytes, a buffer of 500 is filled, while one of 400 or a null one is
    // passed over.
    if (m_stream)
        return buffer && allocatedSize >= Size() ? ReadStream(buffer, *realSize) : S_OK;

    QOR_ASSERT_TEXT(buffer || allocatedSize == 0 || !m_documentStorage, "iAllocatedBuffer != 0");
    *realSize = 0;
    return m_search;
}

HRESULT QORVMZStreamGetter::GetStream(void** allocatedBuffer, std::uint32_t* realSize)
{
    QOR_ASSERT_TEXT(m_callMode == NOT_CALLED_YET, "_cm == NOT_CALLED_YET");
    QOR_ASSERT_TEXT(realSize, "oRealSize != 0");
    QOR_ASSERT_TEXT(*realSize == 0, "*oRealSize == 0");
    QOR_ASSERT_TEXT(allocatedBuffer, "oAllocatedBuffer != 0");
    QOR_ASSERT_TEXT(!*allocatedBuffer, "*oAllocatedBuffer == 0");
    m_callMode = CALLED_GetStream;

    QOR_RETURN_IF_FAILED(FindStream());
    // Covers a missing stream and an empty one; nothing is allocated for either.
    if (Size() == 0)
        return S_OK;
    *allocatedBuffer = QORMemAlloc(Size());
    // The buffer is already in the caller's hands when the reading starts, so it must be freed
    // even if the reading fails.
    return *allocatedBuffer ? ReadStream(*allocatedBuffer, *realSize) : E_FAIL;
}

HRESULT QORGetVmzStream(const QORDocument*, void**, std::uint32_t*)
{
    return E_NOTIMPL;
}

HRESULT QORGetVmzStreamSize(const QORDocument*, std::uint32_t*)
{
    return E_NOTIMPL;
}
