#include "support/StreamsTest.h"
#include "support/platform/ScopedSwitches.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/platform/collections/CORBAAny.h"
#include "varnholt/platform/components/QORPLMSDProperties.h"
#include "varnholt/platform/errors/Incidents.h"
#include "varnholt/storage/properties/QORIProperty.h"
#include "varnholt/storage/properties/QORTyxPropertyServices.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/streams/representations/QORTyxRepRefSecondaryFormats.h"
#include "varnholt/streams/representations/QORTyxRepRefSessionService.h"
#include "varnholt/streams/representations/QORTyxResultStreamManager.h"
#include "varnholt/streams/representations/RepRefInterfaces.h"

#include <cstdlib>

using namespace varnholt::test;

namespace {

using Manager = QORTyxResultStreamManager;
using Qualifiers = Manager::Qualifiers;

class ResultStreams : public StreamsTest {
protected:
    const ScopedVariable m_batch{"QUV_BATCH", "1"};

    static Manager::Exporters Exporting(const Key& key, const char* lateType, HRESULT answer, int& calls)
    {
        Manager::Exporters exporters;
        exporters.Insert(Qualifiers(key, lateType),
                         [answer, &calls](const Qualifiers&, QORDocument* authoring, QORILockBytes2* stream, auto&) {
                             ++calls;
                             return authoring && stream ? answer : E_POINTER;
                         });
        return exporters;
    }

    static Manager::Updaters Updating(const Key& key, const char* lateType)
    {
        Manager::Updaters updaters;
        updaters.Insert(Qualifiers(key, lateType), [](const Qualifiers&, QORDocument*) { return S_FALSE; });
        return updaters;
    }
};

TEST_F(ResultStreams, RunOnlyInABatchProcess)
{
    const QORComponentId part = NewRepresentation("part");
    Manager manager(part.GetObjectInSession());
    int calls = 0;
    EXPECT_EQ(manager.RefreshVisuStreams({}, {}), S_FALSE) << "nothing to do is no question of the process";

    m_batch.Set(nullptr);
    EXPECT_EQ(manager.RefreshVisuStreams(Exporting(Key::AuthoringVisu(), "vmz", S_OK, calls)), Manager::kNotABatch);
    QORIRuzIncidentCollector_var collector;
    EXPECT_EQ(manager.RefreshVisuStreams(ResultStream::AuthoringVisu, nullptr, collector), Manager::kNotABatch);
    EXPECT_EQ(calls, 0);
}

TEST_F(ResultStreams, RefuseKeysThatAreNoVisualisations)
{
    const QORComponentId part = NewRepresentation("part");
    Manager manager(part.GetObjectInSession());
    int calls = 0;
    const struct {
        const char* what;
        Manager::Exporters exporters;
        Manager::Updaters updaters;
        HRESULT expected;
    } cases[] = {
        {"an extended exporter", Exporting(Visu("EXTENDED", "x"), "vmz", S_OK, calls), {}, E_INVALIDARG},
        {"an unnamed alternative", Exporting(Visu("ALTERNATIVE"), "vmz", S_OK, calls), {}, E_INVALIDARG},
        {"an authoring exporter", Exporting(Key::Authoring(), "QORPart", S_OK, calls), {}, E_INVALIDARG},
        {"an unknown untyped stream", Exporting(Visu("ALTERNATIVE", "x"), "", S_OK, calls), {}, E_UNEXPECTED},
        {"an updater without role", {}, Updating(Key::AuthoringVisu(), "vmz"), E_INVALIDARG},
    };
    for (const auto& one : cases)
        EXPECT_EQ(manager.RefreshVisuStreams(one.exporters, one.updaters), one.expected) << one.what;
    EXPECT_EQ(calls, 0);

    const QORComponentId bare = Keep(Product().CreateRepresentation("bare"));
    EXPECT_EQ(Manager(bare.GetObjectInSession()).RefreshVisuStreams({}, Updating(Visu("EXTENDED", "x"), "txt")),
              E_INVALIDARG)
        << "no main stream";
}

TEST_F(ResultStreams, RefuseTypesWithoutVisualisation)
{
    for (const char* type : {"model", "QORDrawing"}) {
        SCOPED_TRACE(type);
        const QORComponentId representation = Keep(Product().CreateRepresentation(type));
        ASSERT_EQ(Access(representation).InitForCreation({}, {}, nullptr), S_OK);
        ASSERT_EQ(Add(Access(representation), {Key::Authoring(), type}), S_OK);
        Manager manager(representation.GetObjectInSession());
        QORIRuzIncidentCollector_var collector;
        EXPECT_EQ(manager.RefreshVisuStreams(ResultStream::AuthoringVisu, nullptr, collector),
                  QORTyxRepRefSecondaryFormats::kNoVisuForLateType);
        int calls = 0;
        const HRESULT mapped = manager.RefreshVisuStreams(Exporting(Key::AuthoringVisu(), "vmz", S_FALSE, calls));
        EXPECT_EQ(mapped == QORTyxRepRefSecondaryFormats::kNoVisuForLateType, std::string_view(type) == "model");
    }
}

TEST_F(ResultStreams, AStreamThatTheExporterKeepsIsNotSavedAndTheModeComesBack)
{
    const QORComponentId part = Reopen(NewRepresentation("part", 1));
    ASSERT_EQ(ModeOf(part), "PLM_Mode");
    int calls = 0;
    EXPECT_EQ(
        Manager(part.GetObjectInSession()).RefreshVisuStreams(Exporting(Key::AuthoringVisu(), "vmz", S_FALSE, calls)),
        S_OK);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ModeOf(part), "PLM_Mode");
    EXPECT_TRUE(Access(part).GetSDByKey(Key::AuthoringVisu())->IsUnmodified());
}

TEST_F(ResultStreams, AStaleVisualisationIsRegeneratedAndSaved)
{
    const QORComponentId part = Reopen(NewRepresentation("part", 3));
    SD& visu = *Access(part).GetSDByKey(Key::AuthoringVisu());
    visu.SetSynchroStamp(kStamp);
    const QORITyxRepRefLoadingModeAccess_var modes = part.GetObjectInSession();
    ASSERT_FALSE(modes->CanSwitchToMode("AuthoringVisu_Mode"));

    int calls = 0;
    EXPECT_EQ(
        Manager(part.GetObjectInSession()).RefreshVisuStreams(Exporting(Key::AuthoringVisu(), "vmz", S_OK, calls)),
        S_OK);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ModeOf(part), "PLM_Mode");
    EXPECT_TRUE(modes->CanSwitchToMode("AuthoringVisu_Mode"));
}

TEST_F(ResultStreams, AVisualisationThatTheCheckerRefusesIsRegeneratedAndSaved)
{
    const QORComponentId part = Reopen(NewRepresentation("part", 3));
    const int stored = Access(part).GetSDByKey(Key::AuthoringVisu())->GetModificationStatus().lastStream;
    int calls = 0;
    const auto refuse = [&calls](ResultStream::Format format, QORDocument* visualisation, auto&) {
        ++calls;
        return format == ResultStream::AuthoringVisu && visualisation ? E_FAIL : E_POINTER;
    };
    QORIRuzIncidentCollector_var collector;
    EXPECT_EQ(Manager(part.GetObjectInSession()).RefreshVisuStreams(ResultStream::AuthoringVisu, refuse, collector),
              S_OK);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(collector) << "the process's collector was taken";
    EXPECT_EQ(ModeOf(part), "PLM_Mode");
    EXPECT_NE(Access(part).GetSDByKey(Key::AuthoringVisu())->GetModificationStatus().lastStream, stored);
}

TEST_F(ResultStreams, AModifiedRepresentationIsNotRefreshed)
{
    const QORComponentId part = NewRepresentation("part");
    int calls = 0;
    EXPECT_EQ(
        Manager(part.GetObjectInSession()).RefreshVisuStreams(Exporting(Key::AuthoringVisu(), "vmz", S_OK, calls)),
        E_UNEXPECTED);
    EXPECT_EQ(calls, 0);
}

TEST_F(ResultStreams, TheSessionServiceMakesTheDataDocumentOfANewRepresentation)
{
    QORTyxRepRefSessionService service;
    QORPLMSDProperties properties;
    QORDocument* document = nullptr;
    ASSERT_EQ(service.CreateQORDataDocumentAndComputeSDProperties(properties, document), S_OK);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->GetType(), "QORData");
    EXPECT_FALSE(properties.GetBlock().IsEmpty());

    const QORIProperty_var summary = QORTyxPropertyServices::RetrieveQORSummaryInformation(document, false);
    ASSERT_TRUE(summary);
    CORBAAny checker;
    ASSERT_EQ(summary->get_property_value("CreationChecker", checker), S_OK);
    ASSERT_TRUE(checker.Get<QORUnicodeString>());
    const std::string text = checker.Get<QORUnicodeString>()->ToStdString();
    EXPECT_TRUE(text.starts_with("QORData,")) << text;

    QORBaseUnknown* repRef = nullptr;
    EXPECT_EQ(service.GetRepRefForDocument(*document, repRef), E_FAIL) << "no stream holds it yet";
    EXPECT_FALSE(repRef);

    const QORComponentId part = NewRepresentation("part");
    ASSERT_EQ(service.GetRepRefForDocument(DocumentOf(part), repRef), S_OK);
    EXPECT_EQ(repRef, part.GetObjectInSession());
    repRef->Release();
}

}  // namespace
