#include "support/SessionTest.h"
#include "support/StreamsTest.h"
#include "support/platform/FailingAllocations.h"
#include "support/platform/FreshProcess.h"
#include "support/platform/Reports.h"
#include "support/platform/StandardOutput.h"
#include "varnholt/base/reporting/QORReporter.h"
#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/base/reporting/QORTyxLinkError.h"
#include "varnholt/base/reporting/TransitionResults.h"
#include "varnholt/platform/components/ProductStructure.h"
#include "varnholt/platform/components/QORIZogSwitchEngine.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/system/SoftwareLevel.h"
#include "varnholt/streams/descriptors/QORTyxLoadableDataUniqueKey.h"
#include <type_traits>

#include <cstdlib>
#include <new>

using namespace varnholt::test;
using testing::HasSubstr;

namespace {

TEST(ErrorContext, TurnsStorageCodesIntoTheirMessages)
{
    const struct {
        HRESULT code;
        ErrorIn::Function function;
        std::string key;
        HRESULT returned;
    } cases[] = {
        {STG_E_INVALIDFLAG, {}, "ERR_TYX_1004", STG_E_FILENOTFOUND},
        {STG_E_FILEALREADYEXISTS, {}, "ERR_TYX_0055", STG_E_INVALIDHEADER},
        {STG_E_MEDIUMFULL, {}, "ERR_TYX_0070", STG_E_MEDIUMFULL},
        {E_OUTOFMEMORY, ErrorIn::Function::CreateOleLinkToFile, "ERR_TYX_0600", E_OUTOFMEMORY},
        {E_OUTOFMEMORY, {}, "", S_OK},
        {STG_E_SEEKERROR, {}, "", S_OK},
    };
    for (const auto& row : cases) {
        const QORRef<QORError> error = QORTyxErrorContext(row.function, "/models/a").LogIOError(row.code);
        ASSERT_EQ(error ? error->GetMsgId() : "", row.key);
        if (error) {
            EXPECT_EQ(error->GetReturnCode(), row.returned);
            EXPECT_TRUE(error->HasNLSMessage());
            EXPECT_THAT(error->GetContextText().ToStdString(), testing::MatchesRegex("TYX\\|Win:.+\nPath:</models/a>"));
        }
    }
}

TEST(ErrorContext, NamesTheFileWithoutThePlaceOfTheCache)
{
    QORRef<QORILockBytes2> file;
    const TemporaryFolder folder;
    EXPECT_EQ(S_OK, QORCreateFileILockBytes2(folder.WriteFile("PLM_CACHE_R12/part.bin", "x"), file));
    const auto error = QORTyxErrorContext({}, file.Get(), nullptr).LogTyxError("K", "C", QORErrorType::Error);
    EXPECT_EQ(error->GetContextText(), "TYX|Data:PLM_CACHE_R12/part.bin");
}

TEST(ErrorContext, LogsNothingForANullComponentOrWithoutACollector)
{
    EXPECT_FALSE(QORTyxErrorContext(QORComponentId_Null).LogTyxError("K", "C", QORErrorType::Error));
    EXPECT_THAT(IncidentKeys(), testing::IsEmpty());
    QORRuzIncidentCollectorFactory::SetAvailable(false);
    EXPECT_FALSE(QORTyxErrorContext().LogExternalError(QORError("K", "C"), "text"));
}

TEST(Reporter, KeepsItsOwnErrorsUntilCleared)
{
    QORIReporter_var reporter;
    EXPECT_EQ(S_OK, QORReporterServices::CreateNewReporter(reporter.Out()));
    QORIReporterInfo_var info;
    ASSERT_EQ(reporter->ReportMessage(info, "bolt", 1, "K", "C"), S_OK);
    EXPECT_FALSE(reporter->ReportMessageOn(nullptr, 1, "NoSession", "C"));

    const QORListPtrQORIReporterInfo* listed = reporter->ListReportedInfos();
    ASSERT_EQ(listed->Size(), 1);
    EXPECT_EQ((*reporter->ListReportedInfos())[1]->CheckInfo("K"), S_OK);
    EXPECT_THAT(IncidentKeys(), testing::IsEmpty());
    EXPECT_EQ(reporter->Clear(), S_OK);
    EXPECT_EQ(listed->Size(), 0) << "what was handed out goes with the errors";
    EXPECT_EQ(reporter->ListReportedInfos()->Size(), 0);
    EXPECT_EQ(QORPLMReporterServices::GetSessionReporter(reporter.Out()), E_ACCESSDENIED);
}

TEST(Reporter, RefusesWhatASilencedCollectorDoesNotKeep)
{
    QORIReporter_var reporter;
    ASSERT_EQ(QORReporterServices::CreateNewReporter(reporter.Out()), S_OK);
    {
        const QORRuzIncidentInhibitor silence;
        QORIReporterInfo_var info;
        EXPECT_EQ(reporter->ReportMessage(info, "bolt", 1, "K", "C"), E_FAIL);
        EXPECT_FALSE(info);
        const auto error = QORMakeRef<QORError>("K", "C");
        EXPECT_FALSE(reporter->ReportErrorOn(error.Get(), error.Get()));
    }
    EXPECT_EQ(reporter->ListReportedInfos()->Size(), 0);
}

TEST(Reporter, AnswersFailureWhenThereIsNoMemoryForANewOne)
{
    QORIReporter* reporter = nullptr;
    {
        const FailingAllocations noMemory;
        EXPECT_EQ(QORReporterServices::CreateNewReporter(reporter), E_FAIL);
    }
    EXPECT_EQ(reporter, nullptr);
    EXPECT_EQ(QORSaveLoadError::CreateItself(), nullptr) << "errors are made by their constructors, not by name";
    EXPECT_EQ(QORReporterError::CreateItself(), nullptr);
}

using SessionReporter = SessionTest;

TEST_F(SessionReporter, NamesAnErrorByTheAliasOfItsObjectOrElseByTheSession)
{
    EXPECT_EQ(S_OK, QORReporterServices::CreateAndReportSaveLoadError(&AddFeature(NewDocument(), "hole"),
                                                                      QORMakeRef<QORError>("OnFeature", "C").Get()));
    QORTyxReportLoadError("InvalidStreamHeader", {"a", "b", "c"}, true);

    EXPECT_EQ(QORIRuzIncidentCell_var(FindIncident("OnFeature"))->GetName(), "hole");
    EXPECT_EQ(QORIRuzIncidentCell_var(FindIncident("InvalidStreamHeader"))->GetName(), kSessionName);
}

TEST_F(SessionReporter, RefusesAnErrorThatASilencedCollectorDoesNotKeep)
{
    {
        const QORRuzIncidentInhibitor silence;
        EXPECT_EQ(QORReporterServices::CreateAndReportSaveLoadError(&AddFeature(NewDocument(), "hole"),
                                                                    QORMakeRef<QORError>("OnFeature", "C").Get()),
                  E_FAIL);
    }
    EXPECT_FALSE(FindIncident("OnFeature"));
}

using SwitchErrors = SessionTest;

TEST_F(SwitchErrors, NameTheComponentTheModesAndTheCodeOfAFailedSwitch)
{
    const QORComponentId representation = varnholt::ProductStructure::Authoring().CreateRepresentation("R");
    ASSERT_TRUE(representation);
    const struct {
        HRESULT code;
        bool revertFailed;
        const char* middle;
    } cases[] = {
        {E_FAIL, false, " From:"},
        {E_TYX_MissingSD, false, " Hres:E_TYX_MissingSD From:"},
        {MakeResult(0x800400AB), false, " Hres:ab From:"},
        {E_FAIL, true, "  fails reverting! From:"},
    };
    for (const auto& row : cases) {
        QORZogSwitchOperation operation(nullptr, "Visu", "Design");
        const QORRef<QORError> error =
            QORTyxErrorContext(representation)
                .LogSwitchError(row.code, operation, nullptr, "K", "C", QORErrorType::Error, row.revertFailed);
        ASSERT_TRUE(error);
        EXPECT_EQ(operation.GetAssociatedError(), error.Get());
        EXPECT_EQ(error->GetReturnCode(), row.code);
        const std::string text = error->GetContextText().ToStdString();
        EXPECT_THAT(text, testing::StartsWith("TYX| PhysicalId=")) << text;
        EXPECT_THAT(text, HasSubstr(std::string(row.middle) + "Visu To:Design Cur=")) << text;
    }

    QORZogSwitchOperation operation(nullptr, "Visu", "Design");
    EXPECT_EQ(QORTyxErrorContext(representation).UpdateSwitchError(operation, "K", "C"), E_FAIL);
    QORTyxErrorContext(representation).LogSwitchError(E_FAIL, operation, nullptr, "K", "C", QORErrorType::Error, false);
    EXPECT_EQ(QORTyxErrorContext(representation).UpdateSwitchError(operation, "More", "C"), S_OK);
    EXPECT_THAT(operation.GetAssociatedError()->GetNLSParametersArray(QORErrorText::Diagnostic),
                testing::ElementsAre(testing::Truly([](const QORUnicodeString& text) { return text.Contains("\n"); })));

    EXPECT_FALSE(QORTyxErrorContext().LogSwitchError(E_FAIL, operation, nullptr, "K", "C", QORErrorType::Error, false));
    const QORTyxLoadableDataUniqueKey stream;
    QORRuzIncidentCollectorFactory::SetAvailable(false);
    QORZogSwitchOperation unrecorded(nullptr, "Visu", "Design");
    EXPECT_FALSE(QORTyxErrorContext(representation)
                     .LogSwitchError(E_FAIL, unrecorded, nullptr, "K", "C", QORErrorType::Error, false));
    EXPECT_EQ(unrecorded.GetAssociatedError(), nullptr);
    EXPECT_EQ(QORTyxErrorContext(representation)
                  .LogSDError(E_TYX_MissingSD, stream, "o", "SD_CREATE", "K", QORErrorType::Error),
              E_TYX_MissingSD);
}

using StreamErrors = StreamsTest;

TEST_F(StreamErrors, NameEachStreamAndTheCurrentModeOfTheirComponent)
{
    const Access access = Described({{Authoring(""), "QORShape"}, {Visu(""), "vmz"}});
    const QORComponentId& representation = access.GetComponentId();

    const QORRef<QORError> rule =
        QORTyxErrorContext(representation).LogLoadRuleError("K", "C", QORErrorType::Error, "rule");
    ASSERT_TRUE(rule);
    EXPECT_THAT(rule->GetContextText().ToStdString(),
                testing::EndsWith(" SDs:(Authoring,,,QORShape)(AuthoringVisu,,,vmz)]"));

    QORZogSwitchOperation operation(nullptr, "Visu", "Design");
    const QORRef<QORError> modeError =
        QORTyxErrorContext(representation)
            .LogSwitchError(E_FAIL, operation, nullptr, "K", "C", QORErrorType::Error, false);
    ASSERT_TRUE(modeError);
    EXPECT_THAT(modeError->GetContextText().ToStdString(), testing::EndsWith(" Cur=PLM_Mode"));
}

TEST(LinkError, LogsAWarningOrAnAbendOrStopsByGravityAndNeverPrints)
{
    const LogCapture log;
    const QORTyxLinkInfoDumper related(QORListValQORUnicodeString{"line"}, "team");
    StandardOutputCapture output;

    const int line = __LINE__ + 1;
    QORTyxLinkError::QORTyxBrokenContratLow(QORTyxLinkError::Internal, "odd", "FALSE", related);
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].kind, varnholt::LogKind::Warning);
    EXPECT_EQ(log.Records()[0].text, "Warning.\nError detected at Line " + std::to_string(line)
                                         + " in File : ReportingTest.cpp\nReason :\n      odd\nRelated Object:\nline\n")
        << "the place names the file without the folders it was built in";

    QORTyxLinkError::QORTyxBrokenContratMustFix(QORTyxLinkError::Usage, "wrong", "a == b",
                                                QORTyxLinkError::Both(related, "second"));
    ASSERT_EQ(log.Records().size(), 2u) << "written once, to the abend log";
    EXPECT_EQ(log.Records()[1].kind, varnholt::LogKind::Abend);
    EXPECT_THAT(log.Text(), HasSubstr("AssertionFailed : Error.Responsable : team\nExpected result :a == b at Line"));
    EXPECT_THAT(log.Text(),
                HasSubstr("Reason :\n      wrong\nRelated Object:\nline\n\nOther related Object :\nsecond"));
    EXPECT_EQ(output.Text(), "");

    EXPECT_DEATH(QORTyxLinkError::QORTyxBrokenContratPanic(QORTyxLinkError::Internal, "fatal reason"), "fatal reason");
}

TEST(LinkError, RunsTheCoherenceChecksBeforeTheFirstSessionStarts)
{
    // The answer is a number, and any non-zero flag asks for the facultative checks.
    static_assert(std::is_same_v<decltype(QORTyxLinkError::CheckEnabled(2)), unsigned char>);
    EXPECT_IN_A_FRESH_PROCESS({
        EXPECT_EQ(QORTyxLinkError::CheckEnabled(2), 1) << "before any session";
        EXPECT_EQ(QORTyxLinkError::CheckEnabled(1), 1);
        EXPECT_EQ(QORTyxLinkError::CheckEnabled(0), 0);
    });
}

TEST(LinkError, RunsTheCoherenceChecksOnlyWhenAskedInTheDevelopmentStage)
{
    const auto facultativeAfterInit = [] { return QORTyxLinkError::Init(), QORTyxLinkError::CheckEnabled(1); };
    setenv("ENABLE_LINK_CHECK_COHERENCE", "1", 1);
    varnholt::SetDevelopmentStage(false);
    EXPECT_EQ(facultativeAfterInit(), 0);
    EXPECT_EQ(QORTyxLinkError::CheckEnabled(0), 0);
    varnholt::SetDevelopmentStage(true);
    EXPECT_EQ(facultativeAfterInit(), 1);
    setenv("TEST_INDUS_PERFO", "1", 1);
    EXPECT_EQ(facultativeAfterInit(), 0);
    EXPECT_EQ(QORTyxLinkError::CheckEnabled(0), 1);
}

}  // namespace
