// What is read of a document without loading it. The input is taken as a document file, as a compound file inside a
// stream, as the level of the last save and as a binary link name.

#include "varnholt/base/support/QORStreamArea.h"
#include "varnholt/document/containers/ApplicativeContainers.h"
#include "varnholt/document/containers/QORWTyxContainer.h"
#include "varnholt/document/identity/QORDocIdServices.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/services/QORDocumentIntrospectionServices.h"
#include "varnholt/document/services/QORDocumentPersistancyServices.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/services/QORTyxDocServices.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/storage/QORStorage.h"
#include "varnholt/storage/properties/QORTyxPropertyServices.h"

#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using Bytes = std::span<const std::uint8_t>;
using Introspection = QORDocumentIntrospectionServices;

std::string AsFile(Bytes bytes)
{
    static const int file = memfd_create("document", 0);
    if (ftruncate(file, 0) != 0 || pwrite(file, bytes.data(), bytes.size(), 0) != std::ssize(bytes))
        std::abort();
    return "/proc/self/fd/" + std::to_string(file);
}

void ReadSummary(const std::string& path)
{
    QORIDocId_var id;
    // Any answer will do: only a crash is a finding.
    static_cast<void>(QORTyxDocIdFinder::RecoverDocId("File", path, "QORPart", id.Out()));
    QORUnicodeString version;
    std::int64_t time = 0;
    // Any answer will do: only a crash is a finding.
    static_cast<void>(QORDocumentServices::GetDocumentLastSaveVersion(id.Get(), version));
    // Any answer will do: only a crash is a finding.
    static_cast<void>(Introspection::GetPropertyByKeyAstime_t(id.Get(), Introspection::kLastApplicationSaveTime, time));
    if (!ListDocuments()->IsEmpty())
        std::abort();
}

void ReadContainerStreams(const std::string& path)
{
    QORDocument* document = nullptr;
    if (FAILED(QORDocumentServices::Open(path, document)))
        return;
    for (const QORWTyxContainer& container : QORWTyxContainer::GetApplicativeContainers(document)) {
        if (QORStreamArea* area = nullptr; SUCCEEDED(GetStreamFromContainer(container.GetImpl(), area))) {
            delete[] static_cast<std::uint8_t*>(area->Get());
            delete area;
        }
    }
}

void ReadAsStorageInAStream(Bytes bytes)
{
    QORRef<QORILockBytes2> memory;
    QORStoragePtr outer;
    QORStreamPtr stream;
    if (FAILED(QORCreateMemILockBytes(memory)))
        std::abort();
    if (FAILED(QORStorage::OpenRootStg(memory.Get(), STGM_READWRITE, outer)))
        std::abort();
    if (FAILED(outer->OpenStream("inner", STGM_READWRITE, stream)))
        std::abort();
    if (FAILED(stream->Write(bytes.data(), bytes.size())))
        std::abort();

    QORStorage* root = nullptr;
    // Any answer will do: only a crash is a finding.
    static_cast<void>(QORDocumentPersistancyServices::UseStreamAsAStorageWithModeAndCopyMode(*stream, root, STGM_READ,
                                                                                             QORSTGM_DEFAULT));
    if (const QORStoragePtr inner{root})
        static_cast<void>(inner->CopyTo(nullptr, outer.get()));  // a damaged inner storage may fail its copy
}

void ReadAsSaveLevel(Bytes bytes)
{
    QORDocument* document = nullptr;
    static_cast<void>(QORDocumentServices::New("QORPart", document));  // any answer will do: only a crash is a finding
    QORTyxPropertyServices::RetrieveQORSummaryInformation(document, false)
        ->define_property("LastSaveVersion", CORBAAny(QORUnicodeString(varnholt::AsChars(bytes))));
    unsigned char resave = 0;
    // Any answer will do: only a crash is a finding.
    static_cast<void>(QORTyxDocServices::QORTyxGetDocumentReleaseSet(*document, resave));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    varnholt::host::StartModeler();
    const varnholt::LogListener quiet([](const varnholt::LogRecord&) {});
    QORSession* session = nullptr;
    static_cast<void>(Create_Session("fuzz", session));  // the fuzzer's own session: S_OK, or S_FALSE when it is there

    const Bytes bytes(data, size);
    const std::string path = AsFile(bytes);
    std::int64_t time = 0;
    ReadSummary(path);
    ReadContainerStreams(path);
    ReadAsStorageInAStream(bytes);
    ReadAsSaveLevel(bytes);
    // Any answer will do: only a crash is a finding.
    static_cast<void>(
        Introspection::GetPropertyByKeyAstime_t(_SEQUENCE_octet(bytes), Introspection::kLastApplicationSaveTime, time));

    static_cast<void>(Delete_Session("fuzz"));  // always S_OK
    return 0;
}
