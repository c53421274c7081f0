// A whole document file: opened from a path and from memory, asked for its type, searched for its lightweight
// representation, and loaded. Whatever fails must leave nothing in the session.

#include "varnholt/document/identity/QORDocIdServices.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/storage/managers/QORTyxStorageHelper.h"
#include "varnholt/storage/open_save/QORTyxPrivateLoadPersistServices.h"
#include "varnholt/storage/open_save/QORTyxPrivatePersistServices.h"
#include "varnholt/storage/open_save/QORTyxPrivateSavePersistServices.h"
#include "varnholt/storage/services/QORTyxDocPathServices.h"
#include "varnholt/storage/services/QORVMZStreamGetter.h"

#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

void InSession(const std::function<HRESULT(QORDocument*&)>& open)
{
    QORSession* session = nullptr;
    Create_Session("fuzz", session);
    if (QORDocument* document = nullptr; SUCCEEDED(open(document))) {
        QORVMZStreamGetter(document).GetStreamSize();
        QORTyxPrivatePersistServices::SwitchToGloballyLoaded(document);
        QORRef<QORILockBytes2> copy;
        QORCreateMemILockBytes(copy);
        QORTyxPrivateSavePersistServices::StreamDocumentToILockBytes2(document, copy.Get());
    } else if (!ListDocuments()->IsEmpty()) {
        std::abort();
    }
    Delete_Session("fuzz");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    varnholt::host::StartModeler();
    const varnholt::LogListener quiet([](const varnholt::LogRecord&) {});
    std::cout.setstate(std::ios::failbit);

    static const int file = memfd_create("document", 0);
    const std::string path = "/proc/self/fd/" + std::to_string(file);
    if (ftruncate(file, 0) != 0 || pwrite(file, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();

    InSession([&](QORDocument*& document) {
        QORUnicodeString extension;
        QORUnicodeString type;
        QORTyxDocPathServices::RetrieveDocumentType(path, extension, type);
        QORTyxStorageHelper(path + "|" + type).GetStorage(STGM_READ);
        return QORDocumentServices::Open(path, document);
    });
    InSession([&](QORDocument*& document) {
        QORRef<QORILockBytes2> memory;
        QORRef<QORIDocId> id;
        QORCreateMemILockBytes(memory, {data, size});
        QORTyxDocIdFinder::RecoverDocId("File", "/fuzz.QORPart", "QORPart", &id.Out());
        return QORTyxPrivateLoadPersistServices::OpenFromILockBytes2(memory.Get(), QORComponentId_Null, *id, document);
    });
    return 0;
}
