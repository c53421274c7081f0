#include "support/StreamsTest.h"
#include "varnholt/streams/access/StreamResults.h"
#include "varnholt/streams/descriptors/QORITyxStreamDescriptor.h"
#include "varnholt/streams/representations/QORTyxRepRefLoadingManagementExt.h"
#include "varnholt/streams/representations/RepRefInterfaces.h"

using namespace varnholt::test;
using testing::Contains;
using testing::ElementsAre;
using testing::MatchesRegex;
using testing::Not;

namespace {

class LoadingStatus : public StreamsTest {
protected:
    const Stream m_part{Key::Authoring(), "QORPart"};
    const Stream m_visu{Key::AuthoringVisu(), "vmz"};

    static QORITyxRepRefLoadingStatus_var StatusOf(const Access& access) { return access.GetRepRef(); }
    static QORITyxRepRefLoadingModeAccess_var ModesOf(const Access& access) { return access.GetRepRef(); }
    static QORITyxRepRefLoadedDataAccess_var LoadedOf(const Access& access) { return access.GetRepRef(); }

    template <class List>
    static std::vector<std::string> Texts(const List& list)
    {
        std::vector<std::string> texts;
        for (const auto& item : list)
            texts.push_back(item.ToStdString());
        return texts;
    }
};

TEST_F(LoadingStatus, FindsTheStreamsOfARepresentation)
{
    const Access access = Described({m_part, m_visu, {Authoring("EXTENDED", "a.txt"), "QORNonZYREXDocument"}});
    const QORITyxRepRefLoadingStatus_var status = StatusOf(access);
    ASSERT_TRUE(status);

    QORITyxStreamDescriptor_var sd;
    ASSERT_EQ(status->GetMainSD(sd), S_OK);
    EXPECT_EQ(*sd->GetKey(), Key::Authoring());
    ASSERT_EQ(status->GetSDByFormatAndRole(QORTyxStreamDescriptorFormat_AuthoringVisu, "", sd), S_OK);
    EXPECT_EQ(*sd->GetKey(), Key::AuthoringVisu());
    EXPECT_EQ(status->GetSDByFormatAndRole(QORTyxStreamDescriptorFormat_Authoring, "EXTENDED", sd), E_INVALIDARG);
    EXPECT_FALSE(sd) << "the extended streams differ only by their names";
    EXPECT_EQ(status->GetSDByKey(Key::JpegThumbnail(), sd), E_FAIL);
    EXPECT_FALSE(sd);

    QORListValQORBaseUnknown_var sds;
    ASSERT_EQ(status->ListSDs(sds), S_OK);
    EXPECT_EQ(sds.Size(), 3);
    QORUnicodeString lateType;
    ASSERT_EQ(status->GetMainSDLateType(lateType), S_OK);
    EXPECT_EQ(lateType, "QORPart");

    const QORITyxRepRefLoadingStatus_var none = StatusOf(Described({m_visu}));
    EXPECT_EQ(none->GetMainSD(sd), E_FAIL);
    EXPECT_DEATH(static_cast<void>(none->NotSupported()), "AssertionFailed:0");
}

TEST_F(LoadingStatus, DumpsAddressStreamsModeTypeAndPendingSwitch)
{
    const Access access = Described({m_part, m_visu});
    QORUnicodeString text;
    ASSERT_EQ(StatusOf(access)->Dump(text), S_OK);
    EXPECT_THAT(text.ToStdString(), MatchesRegex("RepRef Addr\\[0x[0-9a-f]+\\] NbSD\\[2\\] Mode\\[PLM_Mode\\] "
                                                 "MainSDType\\[QORPart\\] PendingSwitch\\[No\\]"));
}

TEST_F(LoadingStatus, OnlyModifiedAuthoringDataCountsAsAChange)
{
    const QORComponentId part = NewRepresentation("part");
    EXPECT_FALSE(StatusOf(Access(part))->IsUnmodified());
    EXPECT_TRUE(StatusOf(Described({m_part, m_visu}))->IsUnmodified());

    const Access bare(Keep(Product().CreateRepresentation("bare")));
    ASSERT_FALSE(bare.FindMediator());
    EXPECT_TRUE(StatusOf(bare)->IsUnmodified()) << "without streams nothing is modified";
}

TEST_F(LoadingStatus, TellsTheModeAndWhereItCanGo)
{
    const Access access(NewRepresentation("part"));
    const QORITyxRepRefLoadingModeAccess_var modes = ModesOf(access);
    ASSERT_TRUE(modes);
    QORUnicodeString mode;
    unsigned char initialized = 2;
    ASSERT_EQ(modes->GetCurrentLoadingMode(mode, initialized), S_OK);
    EXPECT_EQ(mode, "AuthoringFullEdit_Mode");
    EXPECT_EQ(initialized, 1);
    unsigned char pending = 2;
    ASSERT_EQ(modes->IsSwitchPending(pending), S_OK);
    EXPECT_EQ(pending, 0);

    QORListValQORUnicodeString next;
    ASSERT_EQ(modes->GetPossibleNextModes(next), S_OK);
    EXPECT_THAT(Texts(next), Contains("PLM_Mode"));
    EXPECT_THAT(Texts(next), Not(Contains("AuthoringFullEdit_Mode")));

    // The edit would be lost.
    EXPECT_FALSE(modes->CanSwitchToMode("PLM_Mode"));
    EXPECT_TRUE(modes->CanSwitchToMode("PLM_Mode", false));
}

TEST_F(LoadingStatus, ASwitchThatIsNotCommittedLeavesTheModeUninitialized)
{
    const Access access = Described({m_part, m_visu});
    access.GetMediator()->SetModeInitialized(false);
    const QORITyxRepRefLoadingModeAccess_var modes = ModesOf(access);
    QORUnicodeString mode;
    EXPECT_EQ(modes->GetCurrentLoadingMode(mode), E_TYX_ModeNotInitialized);
    unsigned char initialized = 2;
    ASSERT_EQ(modes->GetCurrentLoadingMode(mode, initialized), S_OK);
    EXPECT_EQ(initialized, 0);
    EXPECT_EQ(mode, "PLM_Mode");
    unsigned char pending = 2;
    ASSERT_EQ(modes->IsSwitchPending(pending), S_OK);
    EXPECT_EQ(pending, 1) << "without any transition request";

    QORUnicodeString text;
    ASSERT_EQ(StatusOf(access)->Dump(text), S_OK);
    EXPECT_THAT(text.ToStdString(), testing::HasSubstr("Mode[] MainSDType[QORPart] PendingSwitch[Yes]"));
}

TEST_F(LoadingStatus, AMediatorWithoutModeHasNoModeToTell)
{
    const Access access(Keep(Product().CreateRepresentation("bare")));
    ASSERT_EQ(access.CreateMediator(), S_OK);
    const QORITyxRepRefLoadingModeAccess_var modes = ModesOf(access);
    QORUnicodeString mode;
    unsigned char initialized = 2;
    EXPECT_EQ(modes->GetCurrentLoadingMode(mode), E_FAIL);
    EXPECT_EQ(modes->GetCurrentLoadingMode(mode, initialized), E_FAIL);
    EXPECT_EQ(initialized, 1);
    QORListValQORUnicodeString next;
    EXPECT_EQ(modes->GetPossibleNextModes(next), E_FAIL);
    EXPECT_EQ(next.Size(), 0);
}

TEST_F(LoadingStatus, GivesTheLoadedDocuments)
{
    const Access access(NewRepresentation("part"));
    const QORITyxRepRefLoadedDataAccess_var loaded = LoadedOf(access);
    ASSERT_TRUE(loaded);
    QORListValQORTyxLoadableDataUniqueKey keys;
    ASSERT_EQ(loaded->GetLoadedSDKeys(keys), S_OK);
    ASSERT_EQ(keys.Size(), 1);
    EXPECT_THAT(keys.Items(), ElementsAre(Key::Authoring()));

    QORDocument* document = nullptr;
    ASSERT_EQ(loaded->GetLoadedDocument(Key::Authoring(), document), S_OK);
    EXPECT_EQ(document, &DocumentOf(access.GetComponentId()));
    document->Release();
    EXPECT_EQ(loaded->GetLoadedDocument(Key::AuthoringVisu(), document), E_FAIL);
    EXPECT_FALSE(document);

    const Access bare(Keep(Product().CreateRepresentation("bare")));
    EXPECT_EQ(LoadedOf(bare)->GetLoadedDocument(Key::Authoring(), document), E_UNEXPECTED);
}

TEST_F(LoadingStatus, ADeclarationIsCheckedAndMergedIntoTheFormerOne)
{
    const Access access = Described({m_part, m_visu});
    const QORITyxRepRefFormatManagement_var formats = access.GetRepRef();
    ASSERT_TRUE(formats);
    EXPECT_EQ(formats->DeclareAlternativeVisuFormat(Visu("ALTERNATIVE"), "vmz", nullptr, nullptr), E_TYX_BadSDKey)
        << "an alternative visualisation needs a name";
    EXPECT_EQ(formats->DeclareSecondaryFormat(Key::AuthoringVisu(), "vmz", nullptr, nullptr), E_TYX_BadSDKey)
        << "a visualisation is no other format";

    EXPECT_EQ(formats->DeclareExtendedVisuFormat(Visu("EXTENDED", "light.vmz"), "vmz", nullptr, nullptr), S_OK);
    EXPECT_EQ(formats->DeclareExtendedVisuFormat(Visu("EXTENDED", "light.vmz"), "vmz", nullptr, nullptr), S_FALSE);
    EXPECT_EQ(access.GetMediator()->GetData().delayedGenerationRequests.size(), 1U);
}

}  // namespace
