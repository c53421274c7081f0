// The record of a representation, as a mediator reads it back from a local save and applies it to its streams.

#include "varnholt/base/support/QORStreamDefinition.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/platform/components/ProductStructure.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/errors/Incidents.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/access/QORTyxStreamDescriptorsMediator.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorQualifiers.h"
#include "varnholt/streams/representations/QORTyxRepRefSerializer.h"

#include <cstdlib>

namespace {

using Key = QORTyxLoadableDataUniqueKey;

/// A representation in "PLM_Mode" with an authoring stream and its visualisation, which the seeds describe.
QORTyxComponentStreamsAccess Described()
{
    const QORTyxComponentStreamsAccess access(varnholt::ProductStructure::Authoring().CreateRepresentation("part"));
    if (access.InitForCreation({}, {}, nullptr) != S_OK)
        std::abort();
    const QORHovUrl nowhere("vault", "", "no content");
    for (const auto& [key, lateType] : {std::pair(Key::Authoring(), "QORPart"), {Key::AuthoringVisu(), "vmz"}}) {
        QORRef<QORTyxStreamDescriptorObjectImpl> added;
        if (access.PrivAddStreamDescriptor({key, lateType, nowhere, 7, 7, {}}, added) != S_OK)
            std::abort();
    }
    return access;
}

void ReadAndApply(std::span<const std::uint8_t> input)
{
    QORTyxStreamDescriptorsMediator& mediator = *Described().GetMediator();
    QORUnicodeString mode;
    if (FAILED(mediator.UnserializeRepRef(QORBinary(input), mode))) {
        // A record that cannot be read leaves nothing to apply, and the mediator can be written as it is.
        if (QORBinary written; mediator.SerializeRepRef(written) != S_OK)
            std::abort();
        return;
    }
    static_cast<void>(mediator.ApplyRepRef(true));  // only a crash is a finding

    // Whatever was applied is written, and reads and applies again in full.
    QORBinary written;
    if (mediator.SerializeRepRef(written) != S_OK || mediator.UnserializeRepRef(written, mode) != S_OK
        || mediator.ApplyRepRef(true) != S_OK)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const varnholt::LogListener silence([](const varnholt::LogRecord&) {});
    varnholt::host::StartModeler();
    QORSession::Create_Session("fuzz");
    ReadAndApply({data, size});
    QORSession::Delete_Session("fuzz");
    QOR_ASSERT(QORTyxRepRefSerializer::GetPendingRepRefs().empty());
    QORRuzIncidentCollectorFactory::GetIncidentCollector()->Clear();
    return 0;
}
