// Any answer will do: only a crash is a finding.
// A binary link name given where a link takes its target: to make a link from it alone or with a symbol index, to
// reroute a link to it, and to move it to another PLM identifier or below another name.

#include "support/RecordingSource.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/host/modeler/FeatureContainer.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/links/services/QORTyxLinkPrivateServicesForNORBI.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/platform/components/ProductStructure.h"
#include "varnholt/platform/errors/Incidents.h"
#include "varnholt/platform/errors/Log.h"

#include <cstdlib>
#include <deque>

namespace {

using varnholt::host::Feature;
using varnholt::test::RecordingSource;
using Services = QORTyxLinkPrivateServicesForNORBI;

/// The sources outlive the session, and so every link that points from them.
void UseAsTarget(QORDocument& document, const _SEQUENCE_octet& name, std::deque<RecordingSource>& sources)
{
    auto& features = *varnholt::host::FeatureContainer::Of(document);
    Feature& user = *features.AddFeature("user");
    Feature& target = *features.AddFeature("target");

    // Any answer will do: only a crash is a finding.
    static_cast<void>(QORTyxLink::CreateLink(name, sources.emplace_back(user, "made")));
    static_cast<void>(QORTyxLink::CreateLink(1, name, sources.emplace_back(user, "indexed")));
    RecordingSource& rerouted = sources.emplace_back(user, "rerouted");
    if (QORTyxLink::CreateLink(QORILinkableObject_var(&target).Get(), rerouted) != S_OK || !rerouted.link)
        std::abort();
    _SEQUENCE_octet valid;
    static_cast<void>(rerouted.link->GetCompleteName(valid));
    static_cast<void>(QORTyxLink::ChangeTarget(*rerouted.link, name));

    const QORPLMID moved = varnholt::ProductStructure::Authoring().CreateRepresentation("moved").GetPLMID();
    const _SEQUENCE_octet uuid = {'u', 'u', 'i', 'd'};
    _SEQUENCE_octet made;
    // Any answer will do: only a crash is a finding.
    static_cast<void>(Services::GetNewName(name, moved, made));
    static_cast<void>(Services::GetNewName(name, &uuid, moved, made));
    static_cast<void>(Services::GetNewSequenceFromAbsoluteAndRelativeName(name, uuid, made));
    static_cast<void>(Services::GetNewSequenceFromAbsoluteAndRelativeName(valid, name, made));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    varnholt::host::StartModeler();
    const varnholt::LogListener quiet([](const varnholt::LogRecord&) {});
    std::deque<RecordingSource> sources;
    QORSession::Create_Session("fuzz");
    QORDocument* document = nullptr;
    if (FAILED(QORDocumentServices::New("QORPart", document)))
        std::abort();
    UseAsTarget(*document, _SEQUENCE_octet(std::span<const std::uint8_t>(data, size)), sources);
    QORSession::Delete_Session("fuzz");
    QORRuzIncidentCollectorFactory::GetIncidentCollector()->Clear();
    return 0;
}
