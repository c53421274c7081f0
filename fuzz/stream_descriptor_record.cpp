// The record of one stream descriptor: read, applied to a descriptor of its key, and written again. The input also
// stands for the checker that a stored document carries.

#include "varnholt/base/support/QORStreamDefinition.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/platform/components/ProductStructure.h"
#include "varnholt/platform/errors/Incidents.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/storage/properties/QORTyxPropertyServices.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorSerializer.h"

namespace {

using SD = QORTyxStreamDescriptorObjectImpl;

QORRef<SD> MakeDescriptor(const QORTyxLoadableDataUniqueKey& key)
{
    const QORTyxStreamDescriptorDefinitionQualifiers qualifiers(key, "QORPart");
    const auto definition = QORMakeRef<QORTyxStreamDescriptorDefinition>(qualifiers, false, QORFullLoad);
    const QORTyxStreamDescriptorObjectQualifiers stored({"vault", "streams", "a"}, 7, 7, "", key.GetPersistencyName());
    return QORMakeRef<SD>(varnholt::ProductStructure::Authoring().CreateRepresentation("part"), qualifiers, *definition,
                          stored);
}

void ApplyRecord(std::span<const std::uint8_t> input)
{
    QORStreamDefinition stream(input.data(), input.size());
    QORTyxStreamDescriptorSerializer record;
    if (FAILED(record.Deserialize(stream)))
        return;
    const QORRef<SD> descriptor = MakeDescriptor(record.GetKey());
    record.ApplyTo(*descriptor);

    QORStreamDefinition again;
    QOR_ASSERT(QORTyxStreamDescriptorSerializer::Serialize(*descriptor, again) == S_OK);
    again.Reset();
    QOR_ASSERT(record.Deserialize(again) == S_OK && record.ApplyTo(*descriptor) == S_OK);
}

void AttachWithChecker(std::span<const std::uint8_t> input)
{
    QORDocument* document = nullptr;
    QOR_ASSERT(SUCCEEDED(QORDocumentServices::New("QORPart", document)));
    QORTyxPropertyServices::RetrieveQORSummaryInformation(document, false)
        ->define_property("CreationChecker", CORBAAny(QORUnicodeString(varnholt::AsChars(input))));
    MakeDescriptor(QORTyxLoadableDataUniqueKey::Authoring())->AttachDocument(document, SD::AttachMode::New);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const varnholt::LogListener silence([](const varnholt::LogRecord&) {});
    varnholt::host::StartModeler();
    QORSession::Create_Session("fuzz");
    ApplyRecord({data, size});
    AttachWithChecker({data, size});
    QORSession::Delete_Session("fuzz");
    QORRuzIncidentCollectorFactory::GetIncidentCollector()->Clear();
    return 0;
}
