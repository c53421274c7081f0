/*
 * Writes and reads a container that holds named streams and a nested storage for the link table.
 * The writer builds it in memory or in lock bytes that the caller gives, and takes data until
 * Commit closes the storage and, if a target address is set, copies the bytes there. After Commit
 * the writer has no storage left and accepts no more content. The reader keeps its storage open
 * for its whole lifetime; when a container cannot be opened, a diagnosis goes to the incident
 * collector, if there is one.
 */
#include "varnholt/relations/formats/QORTyxCompositeStreamer.h"

#include "varnholt/platform/cache/QORRuzBepAccess.h"
#include "varnholt/platform/cache/QORRuzSessionRecordServices.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/errors/Incidents.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/vault/QORHovURLConnection.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"
#include "varnholt/relations/tables/QORTyxComponentLinkSetStreamer.h"
#include "varnholt/storage/virtual/QORLnkConstants.h"

#include <algorithm>
#include <sstream>

namespace {

/// The printable characters with which the content begins.
std::string HeaderOf(QORILockBytes& lockBytes)
{
    std::string header(8, '\0');
    // A shorter stream leaves zeros, cut below.
    static_cast<void>(lockBytes.ReadAt(0, header.data(), header.size(), nullptr));
    // Everything from the first unprintable character on is dropped: the bytes 'A', 'B', 0, 'C'
    // give "AB".
    header.erase(std::ranges::find_if(header, [](char c) { return c < ' ' || c > '~'; }), header.end());
    return header;
}

// Opens the bytes once more on their own, so that the text can tell bytes that do not open from
// bytes that open but hold no readable container.
QORUnicodeString Diagnose(HRESULT failure, const QORHovURLConnection& connection, QORILockBytes2& lockBytes)
{
    const char* const nextLine = "\n  ";
    std::ostringstream text;
    // The hex setting stays in force on the stream, so the second error code below is written in
    // hexadecimal too.
    text << std::hex << "  error code: 0x" << static_cast<std::uint32_t>(failure);
    {
        // The block limits the inhibitor and the trial opening, so both have ended before the
        // addresses are looked up.
        const QORRuzIncidentInhibitor inhibitor;
        varnholt::LockBytesOpening opening;
        const HRESULT opened = opening.Open(lockBytes, STGM_READ);
        // A code equal to the one already printed would add nothing.
        if (opened != failure)
            text << nextLine << "ILB.Open error code: 0x" << static_cast<std::uint32_t>(opened);
        if (const std::string header = SUCCEEDED(opened) ? HeaderOf(lockBytes) : ""; !header.empty())
            text << nextLine << "header: " << header;
    }

    QORHovUrl url;
    // A connection without an address is told as such below.
    static_cast<void>(connection.GetUrl(url));
    // The placeholder address leads nowhere, so the source is named in its stead and both URL
    // lines are left out.
    if (url == QORLnkConstants().placeholderUrl) {
        text << nextLine << "source: CLOB";
        return text.str();
    }
    QORHovUrl server;
    // Lock bytes without this interface cannot name a server, and the line is then omitted.
    const QORIRuzPowerIOLockBytes_var inVault(&lockBytes);
    if (inVault && SUCCEEDED(inVault->GetServerUrl(server)) && server.IsSet())
        text << nextLine << "server URL: " << server.ToString();
    if (url.IsSet())
        text << nextLine << "cache URL: " << url.ToString();
    return text.str();
}

}  // namespace

HRESULT QORTyxCompositeStreamer::Create(const QORHovUrl& target, std::unique_ptr<QORTyxCompositeStreamer>& streamer)
{
    QORRef<QORILockBytes2> memory;
    QOR_RETURN_IF_FAILED(QORCreateMemILockBytes(memory));
    QOR_RETURN_IF_FAILED(CreateFromILB2(*memory, streamer));
    // The target is only remembered here. Until Commit, all content stays in memory, so a save
    // given up earlier leaves the target untouched.
    streamer->m_target = target;
    return S_OK;
}

HRESULT QORTyxCompositeStreamer::CreateFromILB2(QORILockBytes2& lockBytes,
                                                std::unique_ptr<QORTyxCompositeStreamer>& streamer)
{
    QORRef<QORTyxVirtualStorage> storage;
    // The storage is made first, so a failure leaves the caller's streamer as it was.
    QOR_RETURN_IF_FAILED(QORTyxVirtualStorage::CreateSimpleStorage(lockBytes, STGM_WRITE, storage));
    streamer.reset(new QORTyxCompositeStreamer);
    // Kept beside the storage because Commit copies from these bytes after the storage is gone.
    streamer->m_lockBytes = &lockBytes;
    streamer->m_storage = std::move(storage);
    return S_OK;
}

QORTyxCompositeStreamer::~QORTyxCompositeStreamer()
{
    // Commit has already emptied this member, so only a streamer that was never committed closes
    // its storage here.
    if (m_storage)
        static_cast<void>(m_storage->Close());  // on the way out
}

HRESULT QORTyxCompositeStreamer::StreamData(const QORUnicodeString& name, std::span<const std::uint8_t> blob)
{
    if (name.IsEmpty())
        return E_INVALIDARG;
    // An empty blob makes no stream at all. The reader answers S_FALSE for a stream that is not
    // found, so the two sides match.
    if (blob.empty())
        return S_FALSE;
    if (!blob.data() || !m_storage)
        return E_UNEXPECTED;

    varnholt::VirtualStream stream;
    QOR_RETURN_IF_FAILED(stream.Open(*m_storage, name, STGM_READWRITE));
    return stream.WriteBytes(blob.data(), blob.size()).GetResult();
}

HRESULT QORTyxCompositeStreamer::StreamLinksTable(QORTyxComponentLinkSetStreamer& links, bool withRelations)
{
    if (!m_storage)
        return E_UNEXPECTED;

    QORRef<QORTyxVirtualStorage> table;
    QOR_RETURN_IF_FAILED(m_storage->OpenStorage(QORLnkConstants().linkTableStorage, STGM_READWRITE, table));
    HRESULT result = links.Save(*table, withRelations);
    // The nested storage is committed only after a complete save, but closed in either case.
    if (SUCCEEDED(result))
        result = table->Commit();
    static_cast<void>(table->Close());  // the save's result is the answer
    return result;
}

HRESULT QORTyxCompositeStreamer::Commit()
{
    if (!m_storage)
        return E_FAIL;

    const HRESULT committed = m_storage->Commit();
    // The exchange empties the member before closing, so the destructor does not close it again
    // and a second Commit gives E_FAIL. This happens even when the commit failed.
    static_cast<void>(std::exchange(m_storage, nullptr)->Close());  // the commit's result is the answer
    // A streamer made on the caller's lock bytes has no target and is finished here, as the
    // content is already in them.
    if (FAILED(committed) || !m_target.IsSet())
        return committed;

    std::unique_ptr<QORHovURLConnection> connection;
    QORRef<QORILockBytes2> target;
    QOR_RETURN_IF_FAILED(QORHovUrlAndStreamManager::OpenConnection(m_target, connection));
    QOR_RETURN_IF_FAILED(connection->GetILockBytes2(target));
    return QORHovUrlAndStreamManager::CopyILB2ToILB2(m_lockBytes.Get(), target.Get());
}

// The storage must not be null, since the destructor and the reading methods use it untested.
// Create meets this by constructing only after a successful opening.
QORTyxCompositeUnstreamer::QORTyxCompositeUnstreamer(QORRef<QORTyxVirtualStorage> storage)
    : m_storage(std::move(storage))
{
}

QORTyxCompositeUnstreamer::~QORTyxCompositeUnstreamer()
{
    static_cast<void>(m_storage->Close());  // on the way out
}

HRESULT QORTyxCompositeUnstreamer::Create(const QORHovURLConnection& connection,
                                          std::unique_ptr<QORTyxCompositeUnstreamer>& unstreamer)
{
    // Cleared first, so that after a failure the caller does not hold an earlier unstreamer.
    unstreamer.reset();
    QORRef<QORILockBytes2> lockBytes;
    if (FAILED(connection.GetILockBytes2(lockBytes))) {
        QORQuv::LogError(2, "TYXCU01", "QORHovURLConnection::GetILockBytes2 failed");
        return E_FAIL;
    }

    QORRef<QORTyxVirtualStorage> storage;
    const HRESULT result = QORTyxVirtualStorage::OpenForRead(*lockBytes, storage);
    // The diagnosis opens the bytes again, so it is made only after a failure and only when a
    // collector can take it.
    if (SUCCEEDED(result))
        unstreamer.reset(new QORTyxCompositeUnstreamer(std::move(storage)));
    else if (const QORIRuzIncidentCollector_var collector = QORRuzIncidentCollectorFactory::GetIncidentCollector())
        collector->AddError(RaiseCannotOpen(Diagnose(result, connection, *lockBytes)));
    return result;
}

HRESULT QORTyxCompositeUnstreamer::Create(const QORHovUrl& url, std::unique_ptr<QORTyxCompositeUnstreamer>& unstreamer)
{
    std::unique_ptr<QORHovURLConnection> connection;
    if (SUCCEEDED(QORHovUrlAndStreamManager::OpenConnection(url, connection)))
        return Create(*connection, unstreamer);

    // A connection to nothing still says where the container was looked for.
    QORHovURLConnection unopened;
    static_cast<void>(unopened.InitWith(url));  // an address that is not set leaves it a connection to nothing
    // This attempt is expected to fail. It is made for the log entry or incident that the other
    // overload produces, and the caller gets its code instead of that of the first opening.
    const HRESULT RC = Create(unopened, unstreamer);
    QOR_ASSERT_TEXT(FAILED(RC), "SUCCEEDED(hrOpenConnection) || FAILED(RC)");
    return RC;
}

HRESULT QORTyxCompositeUnstreamer::OpenConnectionThrowTarvIO(const QORHovUrl& url, int stamp,
                                                             const QORUnicodeString& lateType,
                                                             std::unique_ptr<QORHovURLConnection>& connection)
{
    const auto context = QORMakeRef<QORRuzBepUrlUsageLoadingCtx>(QORRuzResourceReference{url, stamp, lateType});
    // Set before the opening, which takes its options from the context.
    context->EnableLocalVaultCaching();
    const HRESULT result = QORRuzBepAccess::OpenConnection(*context);
    if (FAILED(result)) {
        QORQuv::LogError(1, "TYXCU03", "Failed to download " + url.ToString());
        return result;
    }
    // The context is released on return, so the caller gets a connection of its own.
    connection = context->GetConnection()->Clone();
    return S_OK;
}

QORRef<QORError> QORTyxCompositeUnstreamer::RaiseCannotOpen(const QORUnicodeString& diagnostic)
{
    const QORUnicodeString settings = QORRuzCacheServices::GetInitSettingsForPC();
    QORRef<QORError> error = QORMakeRef<QORInputError>("CannotOpenQORLnk", "QORTyxLinkErrors");
    // The question marks hold the first place when there are no settings, so a diagnostic is
    // always the second parameter.
    QORMessageParameters parameters = {settings.IsEmpty() ? QORUnicodeString("???") : settings};
    if (!diagnostic.IsEmpty())
        parameters.push_back(diagnostic);
    error->SetNLSParameters(std::move(parameters));
    return error;
}

HRESULT QORTyxCompositeUnstreamer::UnstreamData(QORTyxComponentLinkSetUnstreamer& links)
{
    QORRef<QORTyxVirtualStorage> table;
    QOR_RETURN_IF_FAILED(m_storage->OpenStorage(QORLnkConstants().linkTableStorage, STGM_READ, table));
    const HRESULT result = links.Load(*table);
    static_cast<void>(table->Close());  // the load's result is the answer
    return result;
}

HRESULT QORTyxCompositeUnstreamer::UnstreamData(const QORUnicodeString& name, QORBinary& blob)
{
    varnholt::VirtualStream stream;
    const HRESULT opened = stream.Open(*m_storage, name, STGM_READ);
    // A stream that is not there is a normal answer, as empty blobs are never written; the
    // caller's blob is left unchanged.
    if (opened == STG_E_FILENOTFOUND || opened == STG_E_INVALIDFLAG)
        return S_FALSE;
    if (FAILED(opened)) {
        QORQuv::LogError(1, "TYXCU02", "OpenStream failed with RC=" + std::to_string(opened));
        return opened;
    }

    // Taken right after opening, the bytes left are the whole length of the stream. The blob is
    // replaced only after a successful read, so a failure keeps its former content.
    std::vector<std::uint8_t> octets(stream.GetBytesLeft());
    QOR_RETURN_IF_FAILED(stream.ReadBytes(octets.data(), octets.size()).GetResult());
    blob = QORBinary(std::span<const std::uint8_t>(octets));
    return S_OK;
}
