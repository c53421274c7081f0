// The text of the identifier of a PLM document, through every reader; and the input as the octets behind one.

#include "varnholt/document/identity/QORIDocEnvironment.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/identity/QORPLMDocEnvToolBox.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/host/repository/Repository.h"
#include "varnholt/platform/errors/Log.h"

namespace {

using ToolBox = QORPLMDocEnvToolBox;

constexpr const char* kProvider = "Dovrin";

void Run(std::span<const std::uint8_t> input)
{
    const QORUnicodeString text(std::string(input.begin(), input.end()));
    // Any answer will do: only a crash is a finding.
    static_cast<void>(ToolBox::IsAssociatedToAuthoringStreamDescriptor(text));
    ToolBox::GetSeqFromHexa(text, input.empty() ? 0 : static_cast<std::int8_t>(input.back()));

    QORPLMID identifier;
    // Any answer will do: only a crash is a finding.
    static_cast<void>(ToolBox::GenerateInvalidPLMIDForSearchFromUUID(_SEQUENCE_octet(input), kProvider, identifier));

    // Any answer will do: only a crash is a finding.
    static_cast<void>(varnholt::ProductStructure::Authoring().CreateRepresentation("representation"));
    QORRef<QORIDocEnvironment> environment;
    // Any answer will do: only a crash is a finding.
    static_cast<void>(ToolBox::GetDocEnvFromProvider(kProvider, &environment.Out()));
    QORRef<QORIDocId> id;
    if (SUCCEEDED(environment->RecoverDocId(text, "fea", &id.Out())))
        // Any answer will do: only a crash is a finding.
        static_cast<void>(ToolBox::GetPLMIdFromDocId(id.Get(), identifier));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    varnholt::host::StartModeler();
    static const varnholt::host::Repository repository("never written");
    const varnholt::LogListener silence([](const varnholt::LogRecord&) {});
    QORSession::Create_Session("fuzz");
    Run({data, size});
    QORSession::Delete_Session("fuzz");
    return 0;
}
