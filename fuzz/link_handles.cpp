// The "Link Handles" stream of a document, and the complete stream of one link. The first byte chooses: with bit 2 the
// rest is the complete stream of a link, which then points from a feature; otherwise it is a "Link Handles" stream,
// read as a duplication with bit 0, into the link table of a component with bit 1. A stream that reads as links must
// be written again and read back.

#include "support/RecordingSource.h"
#include "varnholt/base/support/QORStreamDefinition.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/host/modeler/FeatureContainer.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/links/objects/QORTyxLinkFactory.h"
#include "varnholt/links/universal/QORTyxTarvUniversalLink.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/platform/binary/QORWQuvBinaryStream.h"
#include "varnholt/platform/components/ProductStructure.h"
#include "varnholt/platform/errors/Incidents.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/relations/tables/QORTyxComponentLinkTable.h"

#include <cstdlib>
#include <deque>
#include <span>

namespace {

enum Choice : std::uint8_t { Duplication = 1, InComponent = 2, CompleteStream = 4 };

/// Reads into a link table of its own, which is dropped afterwards with all that it read.
HRESULT Read(QORDocument& document, std::span<const std::uint8_t> bytes, bool duplication,
             QORTyxComponentLinkTable* links, QORWQuvBinaryStream* written = nullptr)
{
    const auto table = QORMakeRef<QORDocumentProperty>(document, true);
    QORTyxLinkFactory& factory = *table->GetLinkFactory(true);
    const auto stream = QORWQuvBinaryStream::CreateMemoryStream(bytes.data(), bytes.size());
    HRESULT result = factory.UnstreamLinkHandles(*stream, duplication, links);
    if (SUCCEEDED(result) && written)
        result = factory.WriteLinkHandles(*written->GetStream());
    table->remove();
    return result;
}

void ReadLinkHandles(QORDocument& document, std::uint8_t choice, std::span<const std::uint8_t> bytes)
{
    const bool duplication = choice & Duplication;
    QORTyxComponentLinkTable* links = nullptr;
    if (choice & InComponent) {
        const QORComponentId component = varnholt::ProductStructure::Authoring().CreateRepresentation("pointing");
        links = QORTyxComponentLinkTable::GetLinkTable(component, true);
    }
    QORWQuvBinaryStream written;
    if (FAILED(Read(document, bytes, duplication, links, &written)))
        return;
    const std::span<const std::uint8_t> again = written.GetMemoryBytes();
    if (!duplication && !again.empty() && FAILED(Read(document, again, false, nullptr)))
        std::abort();
}

/// The source outlives the session, and so the link that points from it.
void ReadCompleteStream(QORDocument& document, std::span<const std::uint8_t> bytes,
                        std::deque<varnholt::test::RecordingSource>& sources)
{
    QORStreamDefinition stream(bytes.data(), bytes.size());
    QORRef<QORITyxUniversalLink> target;
    if (FAILED(QORTyxTarvUniversalLink::GetUniversalLinkFromCompleteStream(stream, target.Out())) || !target)
        return;
    varnholt::host::Feature* const feature = varnholt::host::FeatureContainer::Of(document)->AddFeature("user");
    // Any answer will do: only a crash is a finding.
    static_cast<void>(QORTyxLink::CreateLink(*target, sources.emplace_back(*feature, "input")));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    varnholt::host::StartModeler();
    const varnholt::LogListener quiet([](const varnholt::LogRecord&) {});
    std::deque<varnholt::test::RecordingSource> sources;
    QORSession::Create_Session("fuzz");
    QORDocument* document = nullptr;
    if (FAILED(QORDocumentServices::New("QORPart", document)))
        std::abort();
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    if (data[0] & CompleteStream)
        ReadCompleteStream(*document, rest, sources);
    else
        ReadLinkHandles(*document, data[0], rest);
    QORSession::Delete_Session("fuzz");
    QORRuzIncidentCollectorFactory::GetIncidentCollector()->Clear();
    return 0;
}
