#include "support/StreamsTest.h"
#include "support/platform/FreshProcess.h"
#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/clipboard/transfer/QORFormat.h"
#include "varnholt/document/containers/QORTyxObjectNavigation.h"
#include "varnholt/document/object/QORTyxDocumentSD.h"
#include "varnholt/platform/errors/QORError.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/streams/older_generation/GubINZilCheckers.h"
#include "varnholt/streams/older_generation/GubINZilData.h"
#include "varnholt/streams/older_generation/QORTyxSdsInitialisationServicesForNORBI.h"

#include <functional>

namespace varnholt::test {
namespace {

class OlderDataAccess : public StreamsTest {
protected:
    /// Keeps the value of the feature that it sees, then does what it was given.
    class Reader : public QORTyxGubINZilDataVisitor {
    public:
        explicit Reader(std::function<HRESULT()> then = [] { return E_FAIL; })
            : m_then(std::move(then))
        {
        }

        HRESULT Visit(QORBaseUnknown*, QORDocument* document) override
        {
            seen.push_back(document ? GetFeature(*document, "feature").GetValue() : -1);
            return m_then();
        }

        std::vector<double> seen;

    private:
        std::function<HRESULT()> m_then;
    };

    /// A stored representation in "PLM_Mode" whose data is a part of the older generation.
    QORComponentId Holder(const char* alias = "holder", double value = 6)
    {
        QORDocument& older = NewDocument();
        AddFeature(older, "feature", value);
        const std::string file = std::string(alias) + ".QORPart";
        SaveAs(older, file);
        Require(QORDocumentServices::Remove(older), "Remove");
        const QORComponentId holder = Keep(Product().CreateRepresentation(alias));
        Require(QORTyxSdsInitialisationServicesForNORBI::InitRepRefWithGubDocument(
                    holder, Key::AuthoringZYREXGubINZil(), Open(file)),
                "InitRepRefWithGubDocument");
        SaveProduct(holder);
        SwitchTo(holder, "PLM_Mode");
        return holder;
    }

    static QORBaseUnknown* RepRefOf(const QORComponentId& component) { return Access(component).GetRepRef(); }
};

TEST_F(OlderDataAccess, TheVisitorSeesTheOlderDocumentAndTheRepresentationGoesBackToItsMode)
{
    const QORComponentId holder = Holder();
    EXPECT_EQ(QORTyxIsGubINZilData(RepRefOf(holder)), S_OK);
    Reader reader;
    EXPECT_EQ(QORTyxAccessGubINZilData(RepRefOf(holder), "AuthoringFullEdit_Mode", &reader), S_OK);
    EXPECT_THAT(reader.seen, testing::ElementsAre(6));
    EXPECT_EQ(ModeOf(holder), "PLM_Mode");
    EXPECT_THAT(LoadedKeys(holder), testing::IsEmpty());

    EXPECT_EQ(QORTyxAccessGubINZilData(RepRefOf(holder), "AuthoringFullEdit_Mode", nullptr), E_INVALIDARG);
    const QORComponentId part = NewRepresentation("part");
    EXPECT_EQ(QORTyxIsGubINZilData(RepRefOf(part)), S_FALSE);
    EXPECT_EQ(QORTyxAccessGubINZilData(RepRefOf(part), "AuthoringFullEdit_Mode", &reader), E_INVALIDARG);
    EXPECT_THAT(reader.seen, testing::ElementsAre(6));
}

TEST_F(OlderDataAccess, AnErrorOfTheVisitorComesOutOnceTheModeIsBack)
{
    const QORComponentId holder = Holder();
    Reader reader([]() -> HRESULT { throw QORError("Broken", "Test"); });
    const LogCapture log;
    try {
        static_cast<void>(QORTyxAccessGubINZilData(RepRefOf(holder), "AuthoringFullEdit_Mode", &reader));  // it throws
        ADD_FAILURE() << "the error is kept";
    } catch (const QORError& error) {
        EXPECT_EQ(std::string_view(error.GetMsgId()), "Broken");
    }
    EXPECT_THAT(reader.seen, testing::ElementsAre(6));
    EXPECT_TRUE(log.Contains("An exception has been raised during GubINZil data access: "));
    EXPECT_EQ(ModeOf(holder), "PLM_Mode");
}

TEST_F(OlderDataAccess, WithoutFullAccessOnlyAVisualisationModeGivesTheOlderDocument)
{
    const QORComponentId holder = Holder();
    TYX_GubINZilFullAccess = 0;
    Reader reader;
    EXPECT_EQ(QORTyxAccessGubINZilData(RepRefOf(holder), "AuthoringFullEdit_Mode", &reader), E_ACCESSDENIED);
    EXPECT_THAT(reader.seen, testing::IsEmpty());
    EXPECT_EQ(ModeOf(holder), "PLM_Mode");

    SwitchTo(holder, "AuthoringVisu_Mode");
    const std::vector<std::string> visualised = LoadedKeys(holder);
    EXPECT_EQ(QORTyxAccessGubINZilData(RepRefOf(holder), "AuthoringFullEdit_Mode", &reader), S_OK);
    EXPECT_THAT(reader.seen, testing::ElementsAre(6));
    EXPECT_EQ(ModeOf(holder), "AuthoringVisu_Mode");
    EXPECT_EQ(LoadedKeys(holder), visualised);
}

TEST_F(OlderDataAccess, TheFormerLoadSequenceCompletesTheOlderDocumentBeforeTheVisit)
{
    EXPECT_IN_A_FRESH_PROCESS({
        setenv("TYX_OLD_GubINZil_LOAD_SEQUENCE", "1", 1);
        const QORComponentId holder = Holder();
        TYX_GubINZilFullAccess = 0;
        SwitchTo(holder, "AuthoringVisu_Mode");
        Reader reader([] { return E_FAIL; });
        EXPECT_EQ(QORTyxAccessGubINZilData(RepRefOf(holder), "AuthoringFullEdit_Mode", &reader), S_OK);
        EXPECT_THAT(reader.seen, testing::ElementsAre(6));
        EXPECT_EQ(ModeOf(holder), "AuthoringVisu_Mode");
    });
}

TEST_F(OlderDataAccess, ACertificationIsGivenOnceAndNotWhileTheDataIsEdited)
{
    EXPECT_IN_A_FRESH_PROCESS({
        setenv("QUV_ADMIT_FEA", "1", 1);
        const QORComponentId holder = Holder();
        QORTyxGubINZilCertificationChecker checker;
        EXPECT_EQ(GetGubInZilCertificationStatus(RepRefOf(holder)), QORTyxGubINZilCertification::NoVerdict);
        ASSERT_EQ(checker.RunCheck(RepRefOf(holder)), S_OK);
        EXPECT_EQ(GetGubInZilCertificationStatus(RepRefOf(holder)), QORTyxGubINZilCertification::Accepted);
        EXPECT_EQ(ModeOf(holder), "PLM_Mode");
        EXPECT_THAT(LoadedKeys(holder), testing::IsEmpty());
        EXPECT_FALSE(QORTyxGubINZilCertificationChecker::s_CheckInProgress);

        // Once given, the verdict stands without a load.
        Access(holder).SetGubINZilCertificationStatus(QORTyxGubINZilCertification::Refused);
        EXPECT_EQ(checker.RunCheck(RepRefOf(holder)), S_FALSE);

        const QORComponentId edited = Holder("edited", 2);
        SwitchTo(edited);
        EXPECT_EQ(checker.RunCheck(RepRefOf(edited)), S_OK);
        EXPECT_EQ(GetGubInZilCertificationStatus(RepRefOf(edited)), QORTyxGubINZilCertification::NoVerdict);
        EXPECT_EQ(checker.RunCheck(RepRefOf(NewRepresentation("part"))), S_FALSE);
    });
}

TEST_F(OlderDataAccess, AnObjectOfOlderDataMayBeEditedAndCopiedOnlyAsItsOwnerAllows)
{
    const QORComponentId holder = Holder();
    SwitchTo(holder);
    Feature& older = GetFeature(*Access(holder).GetDocumentByKey(Key::AuthoringZYREXGubINZil()), "feature");
    const QORComponentId part = NewRepresentation("part");
    Feature& newer = FeatureOf(part);
    Feature& unstreamed = AddFeature(NewDocument(), "feature");
    EXPECT_EQ(QORTyxIsInGubINZilStream(&older), S_OK);
    EXPECT_EQ(QORTyxIsInGubINZilStream(&newer), S_FALSE);
    EXPECT_EQ(QORTyxIsInGubINZilStream(&unstreamed), E_FAIL);
    EXPECT_TRUE(QORTyxIsInGubINZilReadOnlyStream(&older, false));
    EXPECT_FALSE(QORTyxIsInGubINZilReadOnlyStream(&newer, false));

    Access(holder).SetGubInZilSaveAllowed(false);
    EXPECT_TRUE(QORTyxIsGubInZilSaveForbidden(RepRefOf(holder)));
    EXPECT_FALSE(QORTyxIsGubInZilSaveForbidden(RepRefOf(part)));
    Access(holder).SetGubInZilSaveAllowed(true);
    EXPECT_FALSE(QORTyxIsGubInZilSaveForbidden(RepRefOf(holder)));
    Access(holder).SetGubInZilSaveAllowed(false);

    // The format of the object's own container is refused, another one is not.
    const char* const own = QORTyxObjectNavigation(&older).GetContainer()->GetImpl()->IsA();
    QORFormat ownFormat(own);
    QORFormat otherFormat("OtherFormat");
    EXPECT_EQ(IsFormatAuthorizedForCopyFromStream(&ownFormat, &older), S_FALSE);
    EXPECT_EQ(IsFormatAuthorizedForCopyFromStream(&otherFormat, &older), S_OK);
    EXPECT_EQ(IsFormatAuthorizedForCopyFromStream(&ownFormat, &newer), S_OK);

    TYX_GubINZilFullAccess = 0;
    EXPECT_FALSE(QORTyxIsInGubINZilReadOnlyStream(&older, false));
    EXPECT_FALSE(QORTyxIsGubInZilSaveForbidden(RepRefOf(holder)));
    EXPECT_EQ(IsFormatAuthorizedForCopyFromStream(&ownFormat, &older), S_OK);
}

}  // namespace
}  // namespace varnholt::test
