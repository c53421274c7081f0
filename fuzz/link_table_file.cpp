// A whole document file whose link table is copied into a document that has none. A table that is not read whole must
// leave the document without one; a table that is read must be listed and saved again.

#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/link_table/QORLinkTableServices.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/errors/Incidents.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/storage/QORStorage.h"

#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

void CopyAndSave(const std::string& path)
{
    QORDocument* document = nullptr;
    if (FAILED(QORDocumentServices::New("QORDrawing", document)))
        std::abort();
    document->GetDocumentProperty(true)->remove();
    QOR_ASSERT(!document->GetDocumentProperty(false));

    if (FAILED(QORDocLinkServices::CopyDocumentPropertyInDoc(*document, path))) {
        if (document->GetDocumentProperty(false))
            std::abort();
        return;
    }
    QORDocumentProperty* table = document->GetDocumentProperty(false);
    if (!table)
        std::abort();
    QORRawCollint indexes;
    // Any answer will do: only a crash is a finding.
    static_cast<void>(table->GetIndexList(indexes));
    for (const int index : indexes) {
        _SEQUENCE_octet name;
        static_cast<void>(table->GetRootNameFromIndex(index, name));
    }

    QORRef<QORILockBytes2> memory;
    if (FAILED(QORCreateMemILockBytes(memory)))
        std::abort();
    QORStoragePtr storage;
    if (FAILED(QORStorage::OpenRootStg(memory.Get(), STGM_READWRITE, storage)))
        std::abort();
    const QORDocumentProperty::MarshallingParameters older{QORDocumentProperty::MarshallingParameters::Tova1};
    // Any answer will do: only a crash is a finding.
    static_cast<void>(table->Marshalling(QORComponentId(), *storage, &older));
    static_cast<void>(table->Marshalling(QORComponentId(), *storage, nullptr));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    varnholt::host::StartModeler();
    const varnholt::LogListener quiet([](const varnholt::LogRecord&) {});

    static const int file = memfd_create("document", 0);
    const std::string path = "/proc/self/fd/" + std::to_string(file);
    if (ftruncate(file, 0) != 0 || pwrite(file, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();

    QORSession::Create_Session("fuzz");
    CopyAndSave(path);
    QORSession::Delete_Session("fuzz");
    QORRuzIncidentCollectorFactory::GetIncidentCollector()->Clear();
    return 0;
}
