// The input as a link container, whose links are read into a document of a component.

#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/platform/components/ProductStructure.h"
#include "varnholt/platform/errors/Incidents.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/vault/QORHovURLConnection.h"
#include "varnholt/relations/formats/QORTyxCompositeStreamer.h"
#include "varnholt/relations/tables/QORTyxComponentLinkSetStreamer.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const varnholt::LogListener silence([](const varnholt::LogRecord&) {});
    const QORRuzIncidentInhibitor noIncidents;
    QORRef<QORILockBytes2> memory;
    std::unique_ptr<QORTyxCompositeUnstreamer> container;
    if (FAILED(QORCreateMemILockBytes(memory, {data, size})))
        std::abort();
    if (FAILED(QORTyxCompositeUnstreamer::Create(QORHovURLConnection(memory.Get()), container)))
        return 0;

    QORBinary blob;
    // Any answer will do: only a crash is a finding.
    static_cast<void>(container->UnstreamData("first", blob));

    QORSession* session = nullptr;
    QORDocument* document = nullptr;
    varnholt::host::StartModeler();
    static_cast<void>(Create_Session("fuzz", session));  // the fuzzer's own session: S_OK, or S_FALSE when it is there
    static_cast<void>(QORDocumentServices::New("QORPart", document));  // any answer will do: only a crash is a finding
    QORTyxComponentLinkSetUnstreamer links(varnholt::ProductStructure::Authoring().CreateRepresentation("A"),
                                           *document);
    static_cast<void>(container->UnstreamData(links));
    static_cast<void>(Delete_Session("fuzz"));  // always S_OK
    return 0;
}
