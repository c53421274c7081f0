// A document file, asked everything that can be known of it without loading it: by its path and by a vault address.

#include "varnholt/document/files/DocumentLookup.h"
#include "varnholt/document/files/QORIFileDescriptor.h"
#include "varnholt/document/identity/QORDocEnvManager.h"
#include "varnholt/document/identity/QORDocIdServices.h"
#include "varnholt/document/object/QORListPtrQORDocument.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/platform/collections/QORUuid.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/vault/QORHovUrl.h"

#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

template <class Source>
void Question(Source&& source)
{
    QORRef<QORIFileDescriptor> descriptor;
    if (FAILED(QORQuillonInternalDescriptor::CreateFileDescriptor(source, &descriptor.Out())))
        return;

    QORUnicodeString text;
    QORListValQORUnicodeString names;
    QORListPtr<QORIDocId> docIds;
    static_cast<void>(descriptor->GetObjectType(text));         // any answer will do: only a crash is a finding
    static_cast<void>(descriptor->GetLastStorageName(text));    // any answer will do: only a crash is a finding
    static_cast<void>(descriptor->GetPointedFileNames(names));  // any answer will do: only a crash is a finding
    static_cast<void>(descriptor->GetPointedDocIds(docIds));    // any answer will do: only a crash is a finding
    for (QORIDocId* docId : docIds) {
        QORRef<QORIDocId> found;
        // Any answer will do: only a crash is a finding.
        static_cast<void>(descriptor->RetrievePointedDocument(QORRef<QORIDocId>::Adopt(docId).Get(), &found.Out()));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    varnholt::host::StartModeler();
    const varnholt::LogListener quiet([](const varnholt::LogRecord&) {});
    static const int file = memfd_create("document", 0);
    const QORUnicodeString path = "/proc/self/fd/" + std::to_string(file);
    QORSession* session = nullptr;
    QORHovUrl url;
    if (ftruncate(file, 0) != 0 || pwrite(file, data, size, 0) != static_cast<ssize_t>(size)
        || FAILED(Create_Session("fuzz", session)) || FAILED(QORHovUrlUtils::FromNativeFilePathToUrl(path, url)))
        std::abort();

    QORUuid uuid;
    static_cast<void>(QORGetIdentifierFromPath(path, uuid));  // any answer will do: only a crash is a finding
    Question(path);
    Question(*QORDocIdServices::CreateDocIdFromUrl(QORTyxGetFileDocEnvironment(), url, "QORPart"));
    if (!ListDocuments()->IsEmpty())
        std::abort();

    static_cast<void>(Delete_Session("fuzz"));  // always S_OK
    return 0;
}
