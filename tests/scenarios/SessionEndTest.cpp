// What an application may still hold when its session ends: counted references, which keep their objects in memory,
// dead, until they are released, even while a later session works.

#include "support/SessionTest.h"
#include "varnholt/base/reporting/QORIReporter.h"
#include "varnholt/document/object/QORIUnload.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/modeler/Feature.h"

using namespace varnholt::test;

namespace {

class SessionEnd : public SessionTest {};

TEST_F(SessionEnd, LeavesWhatACallerCountsDeadInMemoryUntilItIsReleased)
{
    QORDocument& part = NewDocument();
    QORDocument& assembly = NewDocument();
    Feature& bolt = AddFeature(part, "bolt", 8);
    Feature& joint = AddFeature(assembly, "joint");
    Require(joint.SetLink("bolt", &bolt), "SetLink");
    AddData(assembly, "Notes", "tight");
    SaveAs(part, "part.QORPart");
    const std::string path = SaveAs(assembly, "assembly.QORPart");

    QORRef<QORSession> session = QORSession::GetPtrSession();
    QORIReporter_var reporter = session.Get();
    QORRef<QORDocument> document = &assembly;
    QORIUnload_var unload = &assembly;
    QORRef<DataContainer> container = DataContainer::Open(assembly, "Notes");
    QORRef<Feature> feature = &joint;
    QORRef<Feature> pointed = &bolt;
    ASSERT_TRUE(container);

    Require(Delete_Session(kSessionName), "Delete_Session");
    EXPECT_EQ(QORSession::GetPtrSession(), nullptr);
    for (const QORBaseUnknown* held :
         std::initializer_list<const QORBaseUnknown*>{session.Get(), reporter.Get(), document.Get(), unload.Get(),
                                                      container.Get(), feature.Get(), pointed.Get()})
        EXPECT_TRUE(held->IsNull()) << held->IsA();
    EXPECT_EQ(document->GetPrivateData(), nullptr);
    EXPECT_EQ(session->SessionToDocuments()->Size(), 0);
    EXPECT_EQ(reporter->ListReportedInfos()->Size(), 0);
    EXPECT_EQ(unload->Unload(), S_FALSE);
    EXPECT_TRUE(FAILED(feature->SetValue(3)));
    EXPECT_TRUE(FAILED(container->SetData(QORBinary(varnholt::AsOctets("loose")))));
    EXPECT_TRUE(FAILED(feature->SetLink("bolt", pointed.Get())));
    QORBaseUnknown_var target;
    EXPECT_TRUE(FAILED(feature->FollowLink("bolt", target)));
    EXPECT_FALSE(target);
    EXPECT_EQ(document->StorageName(), path);

    SetUp();
    QORDocument& again = Open("assembly.QORPart");
    EXPECT_EQ(again.storageName(), path);
    session = nullptr;
    reporter = nullptr;
    document = nullptr;
    unload = nullptr;
    container = nullptr;
    feature = nullptr;
    pointed = nullptr;

    EXPECT_EQ(GetData(again, "Notes"), "tight");
    const Feature* followed = Follow(GetFeature(again, "joint"), "bolt");
    ASSERT_NE(followed, nullptr);
    EXPECT_EQ(followed->GetValue(), 8);
    EXPECT_EQ(DocumentCount(), 2);
}

}  // namespace
