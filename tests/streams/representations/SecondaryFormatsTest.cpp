#include "support/StreamsTest.h"
#include "varnholt/exchange/import_export/QORTyxImportExportParameters.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/streams/access/StreamResults.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorTmpData.h"
#include "varnholt/streams/representations/QORTyxRepRefSecondaryFormats.h"

using namespace varnholt::test;

namespace {

using Formats = QORTyxRepRefSecondaryFormats;
using Kind = Formats::Kind;
using Request = QORTyxStreamGenerationRequest;

class SecondaryFormats : public StreamsTest {
protected:
    const Stream m_part{Key::Authoring(), "QORPart"};
    const Stream m_visu{Key::AuthoringVisu(), "vmz"};

    /// Whether the next transaction writes the stream anew from the authoring data.
    static bool IsToBeGenerated(const SD& sd)
    {
        return sd.FindPrivateData() && sd.FindPrivateData()->componentToExportFrom;
    }
    static void Forget(SD& sd) { sd.GetPrivateData().componentToExportFrom.Reset(); }

    static QORRef<QORTyxImportExportParameters> Parameters(const char* name, const char* value)
    {
        auto parameters = QORMakeRef<QORTyxImportExportParameters>();
        Require(parameters->RegisterParameter(name, value), "RegisterParameter");
        return parameters;
    }
};

TEST_F(SecondaryFormats, OnlyTheTypesThatHaveAVisualisationHaveItRegenerated)
{
    const struct {
        Stream main;
        HRESULT expected;
    } cases[] = {
        {{Key::Authoring(), "QORPart"}, S_FALSE},
        {{Key::Authoring(), "fea"}, S_FALSE},
        {{Key::Authoring(), "QORShape"}, S_FALSE},
        {{Key::Authoring(), "QORDrawing"}, S_FALSE},
        {{Key::Authoring(), "QORData"}, S_FALSE},
        {{Key::Authoring(), "model"}, Formats::kNoVisuForLateType},
        {{Key::Authoring(), "QORSimulation"}, Formats::kNoVisuForLateType},
    };
    for (const auto& [main, expected] : cases) {
        SCOPED_TRACE(main.lateType);
        Access access = Described({main, m_visu});
        QORUnicodeString extension = "vmz";
        QORRef<QORTyxStreamDescriptorDefinition> definition;
        EXPECT_EQ(Formats::CreateSecondarySD(access, Kind::RegeneratedVisu, Key::AuthoringVisu(), extension, nullptr,
                                             definition),
                  expected);
    }
}

TEST_F(SecondaryFormats, TheVisualisationTypeFollowsTheMainType)
{
    const struct {
        const char* mainType;
        Key key;
        const char* expected;
    } cases[] = {
        {"QORPart", Key::AuthoringVisu(), "vmz"}, {"QORPart", Key::AuthoringVisu2(), "uvr"},
        {"fea", Key::AuthoringVisu2(), "fea"},    {"QORDrawing", Key::AuthoringVisu(), "drwLight"},
        {"QORDrawing", Visu("ZYREXGub"), "Wuq"},  {"KrevDwDocument", Key::AuthoringVisu(), "vmz"},
    };
    for (const auto& [mainType, key, expected] : cases) {
        SCOPED_TRACE(mainType);
        Access access = Described({{Key::Authoring(), mainType}});
        QORUnicodeString lateType;
        QORUnicodeString extension;
        ASSERT_EQ(Formats::GetAuthoringVisuExtension(access, key, lateType, extension), S_OK);
        EXPECT_EQ(extension, expected);
        EXPECT_EQ(lateType, expected);
    }
}

TEST_F(SecondaryFormats, ARequestIsMergedIntoTheFormerOne)
{
    Access access = Described({m_part, m_visu});
    const Key key = Visu("EXTENDED", "light");
    const auto first = Parameters("first", "1");
    ASSERT_EQ(Formats::RegisterGenerationRequest(access, Kind::ExtendedVisu, Request::Declaration, key, "vmz",
                                                 first.Get(), nullptr),
              S_OK);
    EXPECT_EQ(Formats::RegisterGenerationRequest(access, Kind::ExtendedVisu, Request::Regeneration, key, "vmz",
                                                 Parameters("second", "2").Get(), nullptr),
              S_OK);
    EXPECT_EQ(Formats::RegisterGenerationRequest(access, Kind::ExtendedVisu, Request::Regeneration, key, "vmz",
                                                 Parameters("third", "3").Get(), nullptr),
              S_FALSE)
        << "the flags are there already";
    EXPECT_EQ(Formats::RegisterGenerationRequest(access, Kind::ExtendedVisu, Request::Declaration, key, "vmz", nullptr,
                                                 nullptr),
              S_FALSE);

    const auto& requests = access.GetMediator()->GetData().delayedGenerationRequests;
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].flags, Request::Declaration | Request::Regeneration);
    QORUnicodeString value;
    EXPECT_EQ(requests[0].parameters->GetParameterValue("second", value), S_OK);
    EXPECT_EQ(value, "2");
    EXPECT_TRUE(FAILED(requests[0].parameters->GetParameterValue("third", value)));
    EXPECT_EQ(Formats::RegisterGenerationRequest(access, Kind{5}, 0, key, "vmz", nullptr, nullptr), E_FAIL);
}

TEST_F(SecondaryFormats, ChangedAuthoringDataIsFollowedOnceAndAgainAfterTheNextChange)
{
    const QORComponentId part = NewRepresentation("part", 1);
    Access access(part);
    ASSERT_EQ(Formats::GenerateSecondarySD(access, Key::AuthoringVisu(), {}, Request::DerivedFromMainType, nullptr,
                                           QORIComponent_var(access.GetRepRef()).Get()),
              S_OK);
    SD& visu = *access.GetSDByKey(Key::AuthoringVisu());
    EXPECT_EQ(visu.GetLateType(), "vmz");
    Forget(visu);

    ASSERT_EQ(Formats::SynchronizeSecondaryFormats(access, true, nullptr), S_OK);
    EXPECT_TRUE(IsToBeGenerated(visu));
    Forget(visu);
    ASSERT_EQ(Formats::SynchronizeSecondaryFormats(access, true, nullptr), S_OK);
    EXPECT_FALSE(IsToBeGenerated(visu)) << "nothing changed since";

    EXPECT_EQ(S_OK, FeatureOf(part).SetValue(2));
    ASSERT_EQ(Formats::SynchronizeSecondaryFormats(access, true, nullptr), S_OK);
    EXPECT_TRUE(IsToBeGenerated(visu));
    EXPECT_EQ(S_OK, FeatureOf(part).SetValue(3));
    EXPECT_EQ(Formats::SynchronizeSecondaryFormats(access, true, nullptr), S_OK) << "the new context replaces the old";
}

TEST_F(SecondaryFormats, AnUnloadServesNoRequest)
{
    const QORComponentId part = NewRepresentation("part", 1);
    Access access(part);
    const Key alternative = Visu("ALTERNATIVE", "cut");
    ASSERT_EQ(Formats::DeclareSecondaryFormat(access, Request::Declaration, alternative, "fea", nullptr, nullptr),
              S_OK);
    ASSERT_EQ(Formats::SynchronizeSecondaryFormats(access, false, nullptr), S_OK);
    EXPECT_FALSE(access.GetSDByKey(alternative));

    ASSERT_EQ(Formats::SynchronizeSecondaryFormats(access, true, nullptr), S_OK);
    ASSERT_TRUE(access.GetSDByKey(alternative));
    EXPECT_TRUE(IsToBeGenerated(*access.GetSDByKey(alternative)));
    EXPECT_EQ(Formats::DeclareSecondaryFormat(access, Request::Declaration, alternative, "fea", nullptr, nullptr),
              E_TYX_BadSDKey)
        << "its stream exists now";
}

}  // namespace
