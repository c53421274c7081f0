// A stored link table of either generation. The first byte chooses the generation and the way of reading; the rest is
// its stream, and in the newer generation what follows the first "|LH|" is the stream of link objects.

#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/links/objects/QORTyxLinkFactory.h"
#include "varnholt/naming/table_streams/StoredSymbols.h"
#include "varnholt/platform/components/ProductStructure.h"
#include "varnholt/platform/errors/Incidents.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/storage/QORStorage.h"
#include "varnholt/storage/virtual/QORLnkConstants.h"
#include "varnholt/storage/virtual/QORTyxVirtualStorage.h"

#include <cstdlib>
#include <string_view>

namespace {

enum Choice : std::uint8_t { OlderGeneration = 1, InComponent = 2, Injection = 4 };

void Put(QORStorage& storage, const QORUnicodeString& name, std::string_view content)
{
    QORStreamPtr stream;
    if (FAILED(storage.OpenStream(name, STGM_WRITE, stream)))
        std::abort();
    if (FAILED(stream->Write(content.data(), content.size())))
        std::abort();
}

QORStoragePtr MakeStorage(bool older, std::string_view content)
{
    QORRef<QORILockBytes2> memory;
    if (FAILED(QORCreateMemILockBytes(memory)))
        std::abort();
    QORStoragePtr storage;
    if (FAILED(QORStorage::OpenRootStg(memory.Get(), STGM_READWRITE, storage)))
        std::abort();

    constexpr std::string_view kSeparator = "|LH|";
    const std::size_t end = older ? content.npos : content.find(kSeparator);
    Put(*storage, older ? varnholt::kDocumentPropertyStream : QORLnkConstants().complementaryDataStream,
        content.substr(0, end));
    if (end != content.npos)
        Put(*storage, QORLnkConstants().linkHandlesStream, content.substr(end + kSeparator.size()));
    return storage;
}

void ReadAndSave(std::uint8_t choice, QORStorage& storage)
{
    QORDocument* document = nullptr;
    if (FAILED(QORDocumentServices::New("QORPart", document)))
        std::abort();
    const QORComponentId component = choice & InComponent
                                         ? varnholt::ProductStructure::Authoring().CreateRepresentation("pointing")
                                         : QORComponentId();
    if (choice & Injection) {
        QORTyxIDLinkCorrTable links;
        // Any answer will do: only a crash is a finding.
        static_cast<void>(QORDocumentProperty::UnmarshallingAndInjection(
            component, *document, *QORTyxVirtualStorage::CreateOnQORStorage(storage), links));
        return;
    }

    // A document that is being opened has no table yet.
    document->GetDocumentProperty(true)->remove();
    QOR_ASSERT(!document->GetDocumentProperty(false));

    // What was accepted must not stop the next save either.
    QORRef<QORDocumentProperty> table;
    if (FAILED(QORDocumentProperty::Unmarshalling(component, *document, storage, table.Out())))
        return;
    const QORDocumentProperty::MarshallingParameters older{QORDocumentProperty::MarshallingParameters::Tova1};
    static_cast<void>(table->Marshalling(component, storage, &older));
    static_cast<void>(table->Marshalling(component, storage, nullptr));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    varnholt::host::StartModeler();
    QORSession::Create_Session("fuzz");
    ReadAndSave(data[0], *MakeStorage(data[0] & OlderGeneration, varnholt::AsChars({data + 1, size - 1})));
    QORSession::Delete_Session("fuzz");
    QORRuzIncidentCollectorFactory::GetIncidentCollector()->Clear();
    return 0;
}
