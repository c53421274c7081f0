#include "support/RepositoryTest.h"
#include "support/platform/FreshProcess.h"
#include "support/platform/Reports.h"
#include "varnholt/base/settings/QORIQORBack.h"
#include "varnholt/document/session/QORTyxSessionPrivateData.h"
#include "varnholt/exchange/downgrade/QORITyxDownwardData.h"
#include "varnholt/exchange/downgrade/QORTyxComponentDownwardServices.h"
#include "varnholt/links/objects/QORTyxLink.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/platform/collections/QORQuvKeyValueBlock.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/storage/properties/QORTyxPropertyServices.h"
#include "varnholt/storage/services/QORTyxZerkBindingService.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/streams/older_generation/QORTyxSdsInitialisationServicesForNORBI.h"
#include "varnholt/virtual_objects/descriptors/QORTyxVOServices.h"

namespace varnholt::test {
namespace {

using Services = QORTyxComponentDownwardServices;
using DocType = DowngradeTo::DocType;
using Key = QORTyxLoadableDataUniqueKey;

/// A binder whose catalogs do not allow two things.
class StrictBinder : public QORITyxZerkBinder {
    QOR_CLASS(StrictBinder, QORITyxZerkBinder);

public:
    bool CanRemoveCatalog(QORDocument*) override { return true; }
    HRESULT BindDocument(QORDocument*) override { return S_OK; }
    HRESULT BeforeLinkIsolation(QORDocument*) override { return S_OK; }
    HRESULT AfterContainerRemoval(QORDocument*) override { return S_OK; }
    HRESULT CheckCatalogsCompliance(QORDocument*, std::vector<NonCompliantItem>& items, bool& compliant) override
    {
        items = {{2, "thread M3"}, {3, "material Oak"}};
        compliant = false;
        return S_OK;
    }
    HRESULT GetCatalogsComplianceReport(QORDocument*, QORUnicodeString& report, bool& compliant) override
    {
        report = "thread M3, material Oak";
        compliant = false;
        return S_OK;
    }
};

class Downgrade : public RepositoryTest {
protected:
    static constexpr const char* kRelease = "ZYREXV5R21";

    void SetUp() override
    {
        RepositoryTest::SetUp();
        QORTyxGetDwcProperty()->SetActive(true);
        EXPECT_EQ(QORTyxGetDwcProperty()->SetTargetRelease(kRelease), S_OK);
    }

    void TearDown() override
    {
        QORTyxGetDwcProperty()->SetActive(false);
        RepositoryTest::TearDown();
    }

    /// The binder is found once per process and stays registered, so the tests that use this one run in a fresh one.
    static void UseStrictBinder()
    {
        QORFillDictionary::RegisterExtension<StrictBinder, QORITyxZerkBinder>("QORTyxZerkBinder");
    }

    /// Only what is stored as it is in session can be downgraded, so this marks the representation saved.
    static HRESULT Run(const QORComponentId& representation, QORDocument*& document, DocType type = DocType::Part)
    {
        if (representation)
            Require(Product().MarkSaved(representation), "MarkSaved");
        QORIRuzIncidentCollector_var collector;
        return Services::GetGubAuthoringDocumentFromRepresentation(representation.GetObjectInSession(), type, document,
                                                                   collector);
    }

    static std::string MarksOf(QORDocument& document)
    {
        std::uint8_t marked = 0;
        QORUnicodeString check;
        QORUnicodeString release;
        QORUnicodeString mode;
        // An unmarked document reads as none.
        static_cast<void>(Services::IsDocumentMarkedAsZilToGubDowngraded(document, marked, check, release, mode));
        return marked ? (check + "|" + release + "|" + mode).ToStdString() : "none";
    }

    static bool IsBound(const Feature& feature)
    {
        QORTyxLink* link = feature.GetLink("ref");
        QORBaseUnknown_var target;
        return link && SUCCEEDED(link->GetLoadedTarget(target.Out())) && target;
    }

    static DowngradeRunning::Action Action() { return QORTyxSessionPrivateData::GetRef().GetDowngradeAction(); }

    static int CountIncidents(std::string_view key)
    {
        return static_cast<int>(std::ranges::count(IncidentKeys(), std::string(key)));
    }
};

TEST_F(Downgrade, ARepresentationBecomesAFileDocumentOfTheOlderGenerationAndTheSourceStays)
{
    const QORComponentId source = NewRepresentation("source", 3);
    QORDocument& original = DocumentOf(source);
    Feature& pointing = AddFeature(original, "pointing");
    Require(pointing.SetLink("ref", &FeatureOf(source)), "SetLink");
    DataContainer* camera = DataContainer::Create(original, "CameraStartupContainer", "camera");
    ASSERT_NE(camera, nullptr);
    Require(camera->SetData(QORBinary(AsOctets("view"))), "SetData");
    const int documents = DocumentCount();

    QORDocument* downgraded = nullptr;
    ASSERT_EQ(Run(source, downgraded), S_OK);
    ASSERT_NE(downgraded, nullptr);
    EXPECT_NE(downgraded, &original);
    EXPECT_EQ(downgraded->IsA(), std::string("QORPart"));
    EXPECT_EQ(Action(), DowngradeRunning::Action::None);
    EXPECT_EQ(DocumentCount(), documents + 1);  // the duplicate has left with its bag

    EXPECT_EQ(GetFeature(*downgraded, "feature").GetValue(), 3);
    EXPECT_FALSE(IsBound(GetFeature(*downgraded, "pointing")));
    EXPECT_EQ(DataContainer::Open(*downgraded, "camera"), nullptr);
    EXPECT_TRUE(IsBound(GetFeature(original, "pointing")));
    EXPECT_EQ(GetData(original, "camera"), "view");
    EXPECT_EQ(MarksOf(original), "none");

    SaveAs(*downgraded, "back/part.QORPart");
    RestartSession();
    EXPECT_EQ(MarksOf(Open("back/part.QORPart")), std::string("CatalogCheck|") + kRelease + "|asSpec");
}

TEST_F(Downgrade, AnObjectOfTheRepresentationIsFoundInTheDowngradedDocument)
{
    const QORComponentId source = NewRepresentation("source", 3);
    QORDocument* downgraded = nullptr;
    ASSERT_EQ(Run(source, downgraded), S_OK);

    PLMITyxVirtualObjectDescriptor_var descriptor;
    Require(QORTyxVOServices::GetVODescriptor(&FeatureOf(source), descriptor, {}), "GetVODescriptor");
    QORQuvKeyValueBlock description;
    QORILinkableObject_var found;
    ASSERT_EQ(Services::GetCorrespondingGubObject(descriptor, *downgraded, description, found), S_OK);
    EXPECT_EQ(QORSysDynamicCast<Feature>(found.Get()), &GetFeature(*downgraded, "feature"));
    EXPECT_EQ(Services::GetCorrespondingGubObject({}, *downgraded, description, found), E_INVALIDARG);
}

TEST_F(Downgrade, NothingIsDoneUnlessSavingBackIsActive)
{
    const QORComponentId source = NewRepresentation("source");
    QORTyxGetDwcProperty()->SetActive(false);
    QORDocument* downgraded = nullptr;
    EXPECT_EQ(Run(source, downgraded), E_ACCESSDENIED);
    EXPECT_EQ(downgraded, nullptr);
    EXPECT_EQ(Action(), DowngradeRunning::Action::None);
    EXPECT_EQ(Run(QORComponentId_Null, downgraded), E_INVALIDARG);
}

TEST_F(Downgrade, ADocumentOfAnotherTypeIsRefused)
{
    const QORComponentId source = NewRepresentation("shape", 0, "QORShape");
    const int documents = DocumentCount();
    QORDocument* downgraded = nullptr;
    EXPECT_EQ(Run(source, downgraded, DocType::Part), E_UNEXPECTED);
    EXPECT_EQ(downgraded, nullptr);
    EXPECT_EQ(DocumentCount(), documents);
    EXPECT_EQ(Action(), DowngradeRunning::Action::None);
}

TEST_F(Downgrade, ANonCompliantCatalogFailsWithAnIncidentForEachItem)
{
    EXPECT_IN_A_FRESH_PROCESS({
        UseStrictBinder();
        const QORComponentId source = NewRepresentation("source");
        const int documents = DocumentCount();
        QORDocument* downgraded = nullptr;
        EXPECT_EQ(Run(source, downgraded), E_FAIL);
        EXPECT_EQ(downgraded, nullptr);
        EXPECT_EQ(DocumentCount(), documents);

        std::vector<std::string> texts;
        for (const QORRef<QORError>& incident : Incidents()) {
            if (incident->GetMsgId() == std::string("TYX_CATALOG_COMPLIANCE_ERROR"))
                texts.push_back(incident->GetNLSParametersArray(QORErrorText::Diagnostic).at(0).ToStdString());
        }
        EXPECT_EQ(texts, (std::vector<std::string>{"thread M3", "material Oak"}));

        QORUnicodeString report;
        EXPECT_EQ(Services::GetZilToGubCatalogsComplianceReport(source.GetObjectInSession(), report), S_OK);
        EXPECT_EQ(report, "thread M3, material Oak");
    });
}

TEST_F(Downgrade, WithoutTheComplianceCheckTheDocumentIsMarkedAsUnchecked)
{
    EXPECT_IN_A_FRESH_PROCESS({
        setenv("TYX_ZilTOGub_NO_CHECK_COMPLIANCE", "1", 1);
        UseStrictBinder();
        const QORComponentId source = NewRepresentation("source");
        QORDocument* downgraded = nullptr;
        ASSERT_EQ(Run(source, downgraded), S_OK);
        EXPECT_EQ(MarksOf(*downgraded), std::string("NoCheck|") + kRelease + "|asSpec");
        EXPECT_EQ(CountIncidents("TYX_CATALOG_COMPLIANCE_ERROR"), 2);
    });
}

TEST_F(Downgrade, TheComplianceReportOfSomethingThatCannotBeLoadedIsAFailure)
{
    QORUnicodeString report = "stale";
    EXPECT_TRUE(
        FAILED(Services::GetZilToGubCatalogsComplianceReport(NewReference("reference").GetObjectInSession(), report)));
    EXPECT_TRUE(report.IsEmpty());
    EXPECT_EQ(Services::GetZilToGubCatalogsComplianceReport(nullptr, report), E_INVALIDARG);
    EXPECT_EQ(Services::GetZilToGubCatalogsComplianceReport(NewRepresentation("source").GetObjectInSession(), report),
              S_OK);
}

class StoredOlderGeneration : public Downgrade {
protected:
    /// A saved representation whose data is a part of the older generation.
    QORComponentId NewHolder(bool alreadyOpenedForDowngrade = false)
    {
        QORDocument& older = NewDocument();
        AddFeature(older, "older", 5);
        if (alreadyOpenedForDowngrade) {
            QORTyxPropertyServices::RetrieveQORSummaryInformation(&older, false)
                ->define_property("ZYREXGubINZil", CORBAAny(3));
        }
        QORHovUrl url;
        Require(QORHovUrlUtils::FromNativeFilePathToUrl(SaveAs(older, "older.QORPart"), url),
                "FromNativeFilePathToUrl");
        Require(QORDocumentServices::Remove(older), "Remove");

        const QORComponentId holder = Keep(Product().CreateRepresentation("holder"));
        Require(QORTyxSdsInitialisationServicesForNORBI().InitComponentFromUrl(
                    *holder.GetObjectInSession(), Key::AuthoringZYREXGubINZil(), "QORPart", url),
                "InitComponentFromUrl");
        // As the repository would have it after a save.
        QORTyxStreamDescriptorObjectImpl& stream =
            *QORTyxComponentStreamsAccess(holder).GetSDByKey(Key::AuthoringZYREXGubINZil());
        QORTyxSDModificationStatus stamps = stream.GetModificationStatus();
        stamps.lastSave = stamps.lastStream = stamps.session;
        stream.SetModificationStatus(stamps);
        return holder;
    }
};

TEST_F(StoredOlderGeneration, ItsDocumentIsOpenedAsItIsAndLockedAgainstSaving)
{
    const QORComponentId holder = NewHolder();
    QORDocument* opened = nullptr;
    ASSERT_EQ(Run(holder, opened), S_OK);
    EXPECT_EQ(GetFeature(*opened, "older").GetValue(), 5);
    EXPECT_NE(opened->GetLockSaveState(), 0);
    const QORIProperty_var summary = QORTyxPropertyServices::RetrieveQORSummaryInformation(opened, true);
    EXPECT_EQ(summary->get_property_value("ZYREXGubINZil").Get<std::int32_t>() != nullptr, true);

    QORUnicodeString report = "stale";
    EXPECT_EQ(Services::GetZilToGubCatalogsComplianceReport(holder.GetObjectInSession(), report), S_OK);
    EXPECT_TRUE(report.IsEmpty());
}

TEST_F(StoredOlderGeneration, AStreamThatWasOpenedForADowngradeBeforeIsRefused)
{
    const QORComponentId holder = NewHolder(true);
    const int documents = DocumentCount();
    QORDocument* opened = nullptr;
    EXPECT_EQ(Run(holder, opened), E_FAIL);
    EXPECT_EQ(opened, nullptr);
    EXPECT_EQ(DocumentCount(), documents);
}

TEST_F(Downgrade, AResultDocumentIsMarkedAsSuch)
{
    QORDocument* result = nullptr;
    ASSERT_EQ(Services::NewQORBackDocumentAsResult("QORPart", result), S_OK);
    EXPECT_EQ(MarksOf(*result), std::string("NoCheck|") + kRelease + "|asResult");

    EXPECT_EQ(QORTyxGetDwcProperty()->SetTargetRelease("ZYREXV6R417"), S_OK);
    EXPECT_EQ(Services::NewQORBackDocumentAsResult("QORPart", result), E_FAIL);
    EXPECT_EQ(result, nullptr);
}

TEST_F(Downgrade, DownwardDataIsMadeOnceForEachName)
{
    QORITyxDownwardData& data = QORTyxGetDownwardData("NoSuchDownwardData");
    EXPECT_EQ(&QORTyxGetDownwardData("NoSuchDownwardData"), &data);
    EXPECT_EQ(data.ProcessDocument(NewDocument()), E_NOTIMPL);
}

}  // namespace
}  // namespace varnholt::test
