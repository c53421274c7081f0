// The operations of QORTyxXmlTraces that read a document file.

#include "varnholt/base/diagnostics/QORTyxXmlTraces.h"
#include "varnholt/platform/storage/QORStorage.h"
#include "varnholt/storage/properties/QORStorageProperty.h"

#include <fstream>

namespace {

// Takes the place of both the type and the user id of a storage whose property cannot be loaded.
const char* const kNoProperty = "Not a Feature Document Structure";
constexpr std::size_t kSeparatorLength = 80;
constexpr std::size_t kIndentLength = 3;

/// Calls `visit` with the name of each element of one type, until it fails.
template <class Visit>
[[nodiscard]] HRESULT ForEachElement(QORStorage& storage, STGTY type, Visit visit)
{
    STATSTG element;
    for (bool restart = true; storage.EnumElements(&element, restart) == S_OK; restart = false) {
        // The name is taken before the type is tested, so that a skipped element gives up its name
        // too.
        const QORUnicodeString name = element.TakeName();
        if (element.type == type)
            QOR_RETURN_IF_FAILED(visit(name));
    }
    return S_OK;
}

[[nodiscard]] HRESULT DescribeStreams(QORStorage& storage, const std::string& indent, std::string& text)
{
    // Numbering starts again at 1 in each storage. It counts streams alone, in the order of the
    // enumeration.
    int count = 0;
    return ForEachElement(storage, STGTY_STREAM, [&](const QORUnicodeString& name) {
        QORStreamPtr stream;
        STATSTG status;
        QOR_RETURN_IF_FAILED(storage.OpenStream(name, STGM_READ, stream));
        // The name is already known from the enumeration, so Stat is told to leave it out.
        QOR_RETURN_IF_FAILED(stream->Stat(&status, STATFLAG_NONAME));
        text += "\r\n" + indent + "  -> contains stream no " + std::to_string(++count) + " size "
                + std::to_string(status.cbSize) + "\r\n";
        return S_OK;
    });
}

// Appends one line for the storage, then its streams, then its child storages by recursion. A
// failure at any depth stops the whole walk, and the text gathered so far stays.
[[nodiscard]] HRESULT DescribeStorage(QORStorage& storage, const std::string& indent, std::string& text)
{
    STATSTG status;
    if (const HRESULT result = storage.Stat(&status, STATFLAG_NONAME); FAILED(result)) {
        // An empty indent marks the root. A nested storage that fails adds no message and just
        // passes its error up.
        if (indent.empty())
            text += "No Stat information can be read on storage";
        return result;
    }

    const auto property = QORMakeRef<QORStorageProperty>();
    const bool described = SUCCEEDED(property->Load(&storage));
    // A storage of type T and id U with size 0, one level down, gives "   (T | U | 0)".
    text += "\r\n" + indent + "(" + (described ? property->GetObjectType().ToStdString() : kNoProperty) + " | "
            + (described ? property->GetObjectUserId().ToStdString() : kNoProperty) + " | "
            + std::to_string(status.cbSize) + ")\r\n";
    // Without a property the branch ends here, with its streams and children left out. S_OK lets
    // the storages beside it still be described.
    if (!described)
        return S_OK;

    QOR_RETURN_IF_FAILED(DescribeStreams(storage, indent, text));
    return ForEachElement(storage, STGTY_STORAGE, [&](const QORUnicodeString& name) {
        QORStoragePtr child;
        QOR_RETURN_IF_FAILED(storage.OpenStorage(name, STGM_READ, child));
        // Each level adds three spaces: the root has none, its children 3 and their children 6.
        return DescribeStorage(*child, indent + std::string(kIndentLength, ' '), text);
    });
}

}  // namespace

HRESULT QORTyxXmlTraces::DumpStreamStructure(const char* traceName, QORILockBytes2* lockBytes)
{
    // S_FALSE means that nothing was dumped, here because tracing is off or neither alias was
    // asked for, and below because there are no bytes.
    if (!IsActive() || !(IsAliasRequested("INVALID_STREAM_HEADER") || IsAliasRequested("ALL_STREAM_HEADERS")))
        return S_FALSE;
    if (!lockBytes) {
        GetTyxXmlTracer(traceName, varnholt::trace::kInfo, InfoMessage()) << "No stream to be dumped" << EndXmlMessage;
        return S_FALSE;
    }

    // Passed to the header dump and then used as the file for the structure. If it stays empty,
    // the structure dump writes nothing and succeeds.
    QORUnicodeString dumpPath;
    // The header's dump is a trace of its own; the structure is dumped whatever.
    static_cast<void>(DumpStreamHeader(traceName, lockBytes, dumpPath));

    QORStoragePtr root;
    if (const HRESULT result = QORStorage::OpenRootStg(lockBytes, STGM_READ, root, QORSTGM_TRANSACTED);
        FAILED(result)) {
        GetTyxXmlTracer(traceName, result, InfoMessage())
            << "ILockBytes2 is Not openable as a Storage RC " << result << EndXmlMessage;
        return result;
    }
    GetTyxXmlTracer(traceName, varnholt::trace::kInfo, InfoMessage())
        << "ILockBytes2 is openable as a Storage " << EndXmlMessage;
    // Traces are best effort and never stop the work they describe.
    static_cast<void>(DumpAsZYREXStructure(traceName, root.get(), dumpPath));
    // Ownership is released first, so the smart pointer does not dispose of the storage again
    // after Close. The result is that of closing, not of the dump.
    return root.release()->Close();
}

HRESULT QORTyxXmlTraces::DumpAsZYREXStructure(const char* traceName, QORStorage* storage,
                                              const QORUnicodeString& fileName)
{
    if (!storage) {
        GetTyxXmlTracer(traceName, varnholt::trace::kError, InfoMessage())
            << "No input storage for dump" << EndXmlMessage;
        return E_FAIL;
    }
    if (fileName.IsEmpty())
        return S_OK;
    // Appending keeps what the file already holds. Binary mode keeps "\r\n" as written, where
    // Windows text mode would make "\r\r\n" of it.
    std::ofstream file(fileName.ToStdString(), std::ios::app | std::ios::binary);
    if (!file)
        return E_FAIL;

    // Neither a sum nor a copy: GCC 12 at -O2 takes either for a read out of the separator's bounds.
    std::string separator(kSeparatorLength, '-');
    separator += "\r\n";
    file << "\r\n" << separator << "  Document structure\r\n" << separator;
    std::string text;
    // Gathered in memory and written even after a failure, so a damaged file still shows its
    // structure up to the point where reading stopped.
    const HRESULT result = DescribeStorage(*storage, {}, text);
    file << text << separator;
    // Buffered output may fail as late as the close, so the stream is tested after it. A failure
    // of the description takes precedence over one of writing.
    file.close();
    return SUCCEEDED(result) && !file ? E_FAIL : result;
}
