// The complementary data of one link name, through both readers and every use; and the input as a binary link name,
// bound and analysed.

#include "varnholt/document/session/QORSession.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/links/universal/QORTyxUniversalLinkImpl.h"
#include "varnholt/naming/locating/QORBindParameters.h"
#include "varnholt/naming/names/QORLinkSequenceName.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/platform/binary/QORWQuvBinaryStream.h"
#include "varnholt/platform/components/ProductStructure.h"
#include "varnholt/platform/errors/Incidents.h"
#include "varnholt/relations/complementary_data/QORBindInterface.h"
#include "varnholt/relations/complementary_data/QORLinkNameCData.h"

#include <cstdlib>

namespace {

void Analyse(const QORLinkName& name)
{
    using enum QORLinkNameCData::InitMode;
    for (const auto mode : {ComplementaryWithPLMID, ComplementaryWithoutExtractingPLMID, Complete}) {
        // Made anew for each mode, so that nothing one mode read is carried into the next.
        QORLinkNameCData data;
        QORPLMID target;
        QORWQuvBinaryStream stream;
        if (SUCCEEDED(data.InitFromLinkName(name, mode, nullptr, target))) {
            // Any answer will do: only a crash is a finding.
            static_cast<void>(data.Marshalling(stream));
        }
    }
}

void Use(CData_LinkName& holder)
{
    // Made in the session, so that the calls below that take a target have an identifier to work
    // with.
    const QORPLMID target = varnholt::ProductStructure::Authoring().CreateRepresentation("target").GetPLMID();
    QORListValQORUnicodeString lines;
    std::unique_ptr<QORLinkName> name;
    QORRef<QORLinkSolver> solver;
    QORRef<QORTyxUniversalLinkImpl> link;
    // Any answer will do: only a crash is a finding.
    static_cast<void>(holder.Dump(lines));
    // The name built from the holder goes through all three modes too, besides the raw input that
    // Run hands to Analyse.
    if (SUCCEEDED(holder.BuildLinkName(nullptr, target, name)))
        Analyse(*name);
    static_cast<void>(holder.CreateSolver(nullptr, target, solver));
    static_cast<void>(holder.ForwardToCData(link));
    holder.ExtractPrivatePartIntent();

    QORWQuvBinaryStream stream;
    QORRef<CData_LinkName> again;
    // What a holder writes must be readable again: here even S_FALSE aborts, which the fuzzer
    // reports as a crash. Writing leaves the stream at its end, hence the seek to the start.
    if (holder.Write(stream) != S_OK || CData_LinkName::Read(stream.AbsoluteSeek(0), again) != S_OK)
        std::abort();
}

void Run(std::span<const std::uint8_t> input)
{
    QORWQuvBinaryStream stream(QORWQuvBinaryStream::CreateMemoryStream(input.data(), input.size()));
    QORRef<CData_LinkName> holder;
    // Read is tried only when Unstream refuses the input, and from the start again, since the
    // first try may have moved the position.
    if (SUCCEEDED(CData_LinkName::Unstream(stream, holder))
        || SUCCEEDED(CData_LinkName::Read(stream.AbsoluteSeek(0), holder)))
        Use(*holder);

    // The same bytes serve a second time, as a name, whether or not a holder came of them.
    const _SEQUENCE_octet name(input);
    Analyse(QORLinkSequenceName(name));
    if (QORBaseUnknown* object =
            QORBindInterface_B(name, "QORBaseUnknown", QORBindParameters::GetInSessionBindParameters()))
        object->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    varnholt::host::StartModeler();
    QORSession::Create_Session("fuzz");
    Run({data, size});
    // The session lasts for one input, so that what an input opened isn't there for the next.
    QORSession::Delete_Session("fuzz");
    QORRuzIncidentCollectorFactory::GetIncidentCollector()->Clear();
    return 0;
}
