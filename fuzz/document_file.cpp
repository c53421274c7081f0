// A whole document file: opened from a path and from memory, asked for its type, described, dumped, searched for its
// lightweight representation, and loaded. Whatever fails must leave nothing in the session.

#include "varnholt/base/diagnostics/QORTyxXmlTraces.h"
#include "varnholt/document/identity/QORDocIdServices.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/storage/QORStorage.h"
#include "varnholt/storage/managers/QORStorageData.h"
#include "varnholt/storage/managers/QORTyxStorageHelper.h"
#include "varnholt/storage/open_save/QORTyxPrivateLoadPersistServices.h"
#include "varnholt/storage/open_save/QORTyxPrivatePersistServices.h"
#include "varnholt/storage/open_save/QORTyxPrivateSavePersistServices.h"
#include "varnholt/storage/services/QORTyxDocPathServices.h"
#include "varnholt/storage/services/QORVMZStreamGetter.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

/// The names of the storages in a storage path after the file, or nothing when one of them cannot be written there.
std::vector<std::string> NamesAfter(const std::string& file, const std::string& storagePath, std::size_t depth)
{
    std::vector<std::string> names;
    for (std::size_t start = file.size() + 1, end = 0; start <= storagePath.size(); start = end + 1) {
        end = std::min(storagePath.find('|', start), storagePath.size());
        names.push_back(storagePath.substr(start, end - start));
    }
    const bool writable = names.size() == depth && std::ranges::none_of(names, &std::string::empty);
    return writable ? names : std::vector<std::string>();
}

/// The tree of the file names each storage that it could read by a path through which the helper finds it again.
void Describe(const std::string& path)
{
    const auto root = QORMakeRef<QORStorageData>(path);
    std::vector<std::pair<QORRef<QORStorageData>, std::size_t>> nodes;
    for (const QORRef<QORStorageData>& node : root->GetSubStorages())
        nodes.emplace_back(node, 1);
    while (!nodes.empty()) {
        const auto [node, depth] = nodes.back();
        nodes.pop_back();
        const std::string storagePath = node->GetStoragePath().ToStdString();
        if (storagePath.empty())
            continue;
        if (!storagePath.starts_with(path + "|") || !storagePath.ends_with("|" + node->GetName().ToStdString()))
            std::abort();
        if (!NamesAfter(path, storagePath, depth).empty() && !QORTyxStorageHelper(storagePath).GetStorage(STGM_READ))
            std::abort();
        for (const QORRef<QORStorageData>& child : node->GetSubStorages())
            nodes.emplace_back(child, depth + 1);
    }

    if (QORStoragePtr root; SUCCEEDED(QORStorage::OpenRootStg(path, STGM_READ, root)))
        static_cast<void>(
            QORTyxXmlTraces::DumpAsZYREXStructure("fuzz", root.get(), "/dev/null"));  // damage may stop it
}

void InSession(const std::function<HRESULT(QORDocument*&)>& open)
{
    QORSession* session = nullptr;
    static_cast<void>(Create_Session("fuzz", session));  // the fuzzer's own session: S_OK, or S_FALSE when it is there
    if (QORDocument* document = nullptr; SUCCEEDED(open(document))) {
        QORVMZStreamGetter(document).GetStreamSize();
        static_cast<void>(
            QORTyxPrivatePersistServices::SwitchToGloballyLoaded(document));  // a damaged document may fail to load
        QORRef<QORILockBytes2> copy;
        if (FAILED(QORCreateMemILockBytes(copy)))
            std::abort();
        static_cast<void>(QORTyxPrivateSavePersistServices::StreamDocumentToILockBytes2(
            document, copy.Get()));  // a damaged document may fail its save
    } else if (!ListDocuments()->IsEmpty()) {
        std::abort();
    }
    static_cast<void>(Delete_Session("fuzz"));  // always S_OK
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
        static_cast<void>(
            QORTyxDocPathServices::RetrieveDocumentType(path, extension, type));  // a damaged file may have no type
        QORTyxStorageHelper(path + "|" + type).GetStorage(STGM_READ);
        Describe(path);
        return QORDocumentServices::Open(path, document);
    });
    InSession([&](QORDocument*& document) {
        QORRef<QORILockBytes2> memory;
        QORRef<QORIDocId> id;
        if (FAILED(QORCreateMemILockBytes(memory, {data, size})))
            std::abort();
        // Any answer will do: only a crash is a finding.
        static_cast<void>(QORTyxDocIdFinder::RecoverDocId("File", "/fuzz.QORPart", "QORPart", &id.Out()));
        return QORTyxPrivateLoadPersistServices::OpenFromILockBytes2(memory.Get(), QORComponentId_Null, *id, document);
    });
    return 0;
}
