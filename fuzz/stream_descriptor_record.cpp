// The record of one stream descriptor: read, applied to a descriptor of its key, and written again. The input also
// stands for the values that a stored document carries in its summary: the checkers that say for which stream it was
// written, which must attach it to that stream alone, and the states of a converted document, which a save that
// fails must leave as they were.

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/base/support/QORStreamDefinition.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/platform/cache/QORRuzTarvIOTransactionsManager.h"
#include "varnholt/platform/collections/QORUuid.h"
#include "varnholt/platform/components/ProductStructure.h"
#include "varnholt/platform/errors/Incidents.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/system/Process.h"
#include "varnholt/platform/vault/QORHovURLConnection.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"
#include "varnholt/storage/properties/QORTyxPropertyServices.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorSerializer.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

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
    static_cast<void>(record.ApplyTo(*descriptor));  // only a crash is a finding

    QORStreamDefinition again;
    if (QORTyxStreamDescriptorSerializer::Serialize(*descriptor, again) != S_OK)
        std::abort();
    again.Reset();
    if (record.Deserialize(again) != S_OK || record.ApplyTo(*descriptor) != S_OK)
        std::abort();
}

/// The input as the text of a property, and its first four bytes as a number.
std::vector<CORBAAny> ValuesOf(std::span<const std::uint8_t> input)
{
    std::vector<CORBAAny> values{CORBAAny(QORUnicodeString(varnholt::AsChars(input)))};
    if (input.size() >= sizeof(std::int32_t)) {
        std::int32_t number = 0;
        std::memcpy(&number, input.data(), sizeof number);
        values.emplace_back(number);
    }
    return values;
}

QORDocument* NewDocumentWith(const QORUnicodeString& property, const CORBAAny& value)
{
    QORDocument* document = nullptr;
    if (FAILED(QORDocumentServices::New("QORPart", document)))
        std::abort();
    QORTyxPropertyServices::RetrieveQORSummaryInformation(document, false)->define_property(property, value);
    return document;
}

void AttachWithChecker(std::span<const std::uint8_t> input)
{
    for (const CORBAAny& value : ValuesOf(input)) {
        for (const QORUnicodeString& checker : {tyx_cst().CreationChecker, tyx_cst().IterationChecker}) {
            QORDocument* const document = NewDocumentWith(checker, value);
            const QORRef<SD> descriptor = MakeDescriptor(QORTyxLoadableDataUniqueKey::Authoring());
            const HRESULT result = descriptor->AttachDocument(document, SD::AttachMode::New);
            QOR_ASSERT((descriptor->GetDocument() == document) == SUCCEEDED(result));
            static_cast<void>(descriptor->DetachDocument(true));  // only a crash is a finding
        }
    }
}

/// The content that the stream of older-generation data is copied from.
const QORHovURLConnection& OlderGenerationContent()
{
    static const std::unique_ptr<QORHovURLConnection> connection = [] {
        const std::filesystem::path file = std::filesystem::temp_directory_path()
                                           / ("older_generation_" + std::to_string(varnholt::GetProcessId()) + ".bin");
        std::ofstream(file) << "older";
        QORHovUrl url;
        std::unique_ptr<QORHovURLConnection> opened;
        if (FAILED(QORHovUrlUtils::FromNativeFilePathToUrl(file.string(), url))
            || FAILED(QORHovUrlAndStreamManager::OpenConnection(url, opened)))
            std::abort();
        return opened;
    }();
    return *connection;
}

/// Streams the document of a converted stream in a transaction that is then dropped.
void StreamConvertedState(const QORTyxLoadableDataUniqueKey& key, const QORUnicodeString& property,
                          const CORBAAny& value)
{
    QORDocument* const document = NewDocumentWith(property, value);
    const QORRef<SD> descriptor = MakeDescriptor(key);
    if (FAILED(descriptor->AttachDocument(document, SD::AttachMode::New)))
        return;
    static_cast<void>(descriptor->SetCurrentSDStreamAccess(OlderGenerationContent()));  // always S_OK
    const int before = property == tyx_cst().ZYREXGubINZil ? QORTyxGetGubINZilDocumentState(document)
                                                           : QORTyxGetDerivedFromCollaborativeDocumentState(document);

    auto& manager = QORRuzTarvIOTransactionsManager::GetTarvIoTransactionManager();
    const QORUuid transaction;
    if (FAILED(manager.NewStreamMgtContext(QORRuzStreamMgtKind::Vault, transaction)))
        return;
    descriptor->MarkSDAsModifiedSinceLastStreamOperation(false);
    // Only a crash is a finding.
    static_cast<void>(
        descriptor->StreamToUrlConnection(descriptor->GetIndexUrl(), descriptor->GetSessionStamp(), "", transaction));
    static_cast<void>(manager.EndStreamMgtContext(transaction));  // only the document's state is held below
    static_cast<void>(descriptor->Stream(false));                 // only a crash is a finding

    const int after = property == tyx_cst().ZYREXGubINZil ? QORTyxGetGubINZilDocumentState(document)
                                                          : QORTyxGetDerivedFromCollaborativeDocumentState(document);
    QOR_ASSERT(before == after);
    static_cast<void>(descriptor->DetachDocument(true));  // only a crash is a finding
}

void StreamConvertedStates(std::span<const std::uint8_t> input)
{
    using Key = QORTyxLoadableDataUniqueKey;
    for (const CORBAAny& value : ValuesOf(input)) {
        StreamConvertedState(Key::AuthoringZYREXGubINZil(), tyx_cst().ZYREXGubINZil, value);
        StreamConvertedState(Key::AuthoringZYREXGub(), tyx_cst().ZYREXGubINZil, value);
        StreamConvertedState(Key::AuthoringDerivedFromCollaborative(), tyx_cst().DerivedFromCollaborative, value);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const varnholt::LogListener silence([](const varnholt::LogRecord&) {});
    varnholt::host::StartModeler();
    QORSession::Create_Session("fuzz");
    ApplyRecord({data, size});
    AttachWithChecker({data, size});
    StreamConvertedStates({data, size});
    QORSession::Delete_Session("fuzz");
    QORRuzIncidentCollectorFactory::GetIncidentCollector()->Clear();
    return 0;
}
