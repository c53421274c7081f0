/*
 * Follows the switch engine through its sequence: objects and rules are queued, Validate sorts out
 * what is refused, and Execute loads or unloads the rest and takes failed operations back to their
 * former mode. Queue and Switch wrap these steps, while tests that need something to happen in
 * between call Validate and Execute themselves. Results are read from the list that the engine
 * fills, from the modes of the representations and from the reported incidents. Failures are
 * provoked by damaged streams, by file faults, by a repository that changes behind the session, or
 * by an open switch transaction.
 */
#include "support/Descriptors.h"
#include "support/SwitchTest.h"
#include "support/platform/Reports.h"
#include "varnholt/base/reporting/TransitionResults.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/host/modeler/Visualisation.h"
#include "varnholt/loading/switch_engine/QORTyxSwitchEvent.h"
#include "varnholt/loading/switch_engine/QORTyxSwitchSessionService.h"
#include "varnholt/loading/switch_engine/QORTyxSwitchWizard.h"
#include "varnholt/platform/components/QORProxyTransaction.h"
#include "varnholt/platform/errors/QORMsgCatalog.h"
#include "varnholt/platform/events/QOREventSubscriber.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/storage/FileFaults.h"

#include <filesystem>

namespace varnholt::test {
namespace {

using Status = QORZogSwitchOperationStatus;

constexpr const char* kPLM = "PLM_Mode";
constexpr const char* kVisu = "AuthoringVisu_Mode";
constexpr const char* kAuthoring = "Authoring_Mode";
constexpr const char* kEdit = "AuthoringFullEdit_Mode";

class SwitchEngine : public SwitchTest {
protected:
    // An empty message is ruled out first, because every text ends with it and a missing catalog
    // entry would pass for a match. The operation must have an error, as it is used unchecked.
    static bool EndsWithMessage(const QORZogSwitchOperation* operation, const char* key)
    {
        const QORUnicodeString message = QORMsgCatalog::BuildMessage("QORSelectiveLoading", key);
        return !message.IsEmpty() && operation->GetAssociatedError()->GetNLSDiagnostic().EndsWith(message);
    }

    // What a switch must leave behind, whether it succeeded or failed: no request in progress, no
    // open connection, and a session in which the next switch may start.
    static void ExpectNothingPending(const Components& representations)
    {
        for (const QORComponentId& representation : representations) {
            EXPECT_EQ(QORTyxComponentStreamsAccess(representation).GetCurrentTransitionRequest(), nullptr);
            EXPECT_EQ(AuthoringOf(representation).GetURLConnectionHolder(false), nullptr);
        }
        EXPECT_TRUE(QORProxyTransactionSearch::IsSwitchAuthorized());
    }

    // The descriptor is used unchecked, so the part must have a visualisation stream.
    static QORTyxStreamDescriptorObjectImpl& VisualisationOf(const QORComponentId& part)
    {
        return *QORTyxComponentStreamsAccess(part).GetSDByKey(QORTyxLoadableDataUniqueKey::AuthoringVisu());
    }

    /// Leaves the session as it is, with a repository in which somebody else has since changed one representation.
    Components ChangeBehindTheSession(Components representations, std::size_t changed)
    {
        namespace fs = std::filesystem;
        // Copies over what exists and deletes nothing, so files that are missing in the source
        // stay in the target.
        const auto copy = [this](const char* from, const char* to) {
            fs::copy(m_folder.Path(from), m_folder.Path(to),
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        };
        // Keeps the state before the change; the session will be opened on it later.
        copy("repository", "older");
        SwitchTo(representations[changed]);
        EXPECT_EQ(S_OK, FeatureOf(representations[changed]).SetValue(99));
        SaveProduct(m_root);
        copy("repository", "newer");

        // The identifier has to be taken before the restart, since the product must be opened
        // again by it in the new session.
        const QORPLMID root = m_root.GetPLMID();
        RestartSession();
        // The session opens on the older state and so remembers old stamps. Putting the newer
        // state back underneath it afterwards gives the same picture as a save by somebody else.
        copy("older", "repository");
        m_root = OpenProduct(root);
        copy("newer", "repository");
        // Components from before the restart are no longer valid, so each is looked up again in
        // the new session. The list came in by value and is returned updated.
        for (QORComponentId& representation : representations)
            representation = Again(representation);
        return representations;
    }

    QORTyxSwitchEngineImpl m_engine;
    // Filled by Validate and by Execute in turn, and counted from 1: m_listed[1] is the first
    // operation.
    Operations m_listed;
};

TEST_F(SwitchEngine, TakesEachRepresentationToItsOwnModeAndKeepsAChangeAcrossAnUnload)
{
    const Components reps = Store({"fea", "QORPart", "QORPart"});
    ASSERT_EQ(ModesOf(reps), Texts(3, kPLM));

    Texts heard;
    QOREventSubscriber subscriber;
    for (const char* name : {"QORTyxBeforeSwitchEvent", "QORTyxAfterSwitchEvent"}) {
        // Appends one digit per operation to the name of the event. Three operations with status 1
        // give "QORTyxBeforeSwitchEvent111", so a single text checks the event, the number of
        // operations and their state.
        subscriber.AddCallback(QORSession::GetPtrSession(), name, [&](auto event, auto, auto notification, auto) {
            Operations operations;
            EXPECT_EQ(S_OK, static_cast<QORTyxSwitchEvent*>(notification)->GetSwitchOperations(operations));
            heard.push_back(event);
            for (const QORZogSwitchOperation* operation : operations)
                heard.back() += std::to_string(static_cast<int>(operation->GetStatus()));
        });
    }

    QORRef<QORIZogSwitchEngine> engine;
    EXPECT_EQ(S_OK, QORTyxSwitchSessionService().CreateSwitchEngine(engine.Out()));
    Queue(*engine, reps, kAuthoring);
    // Three sources compete here. The queued mode holds for the fea, the rule by type beats it for
    // both parts, and the rule by identifier beats the type for reps[2].
    EXPECT_EQ(S_OK, engine->AddLoadingModeRule(QORTyxLoadingModeByTypeRule("QORPart", kVisu)));
    EXPECT_EQ(S_OK, engine->AddLoadingModeRule(QORTyxLoadingModeByPLMIdRule(reps[2].GetPLMID(), kEdit)));
    // Already queued, so it is not added twice.
    EXPECT_EQ(engine->AddObjectToSwitch(reps[0].GetObjectInSession()), S_FALSE);
    ASSERT_EQ(Switch(*engine, m_listed), S_OK);

    EXPECT_EQ(ModesOf(reps), (Texts{kAuthoring, kVisu, kEdit}));
    EXPECT_EQ(heard, (Texts{"QORTyxBeforeSwitchEvent111", "QORTyxAfterSwitchEvent222"}));
    // A part in visualisation mode has its picture loaded and its authoring document left alone.
    EXPECT_EQ(AuthoringOf(reps[1]).GetDocument(), nullptr);
    EXPECT_EQ(host::PictureOf(*VisualisationOf(reps[1]).GetDocument()), "<feature=1;>");
    EXPECT_FALSE(DocumentOf(reps[2]).Dirty());

    EXPECT_EQ(S_OK, FeatureOf(reps[2]).SetValue(42));
    // This engine may unload a document with unsaved changes, which m_engine refuses in a later
    // test. The value 42 has to be there after the reload although nothing was saved in between.
    EXPECT_EQ(S_OK, QORTyxSwitchSessionServiceForPUA().CreateSwitchEngine(engine.Out()));
    Queue(*engine, reps, kPLM);
    ASSERT_EQ(Switch(*engine, m_listed), S_OK);
    EXPECT_EQ(ModesOf(reps), Texts(3, kPLM));
    EXPECT_EQ(DocumentCount(), 0);

    ASSERT_EQ(SwitchAll(reps, kEdit), S_OK);
    EXPECT_EQ(FeatureOf(reps[0]).GetValue(), 0);
    EXPECT_EQ(FeatureOf(reps[2]).GetValue(), 42);
    ExpectNothingPending(reps);
}

TEST_F(SwitchEngine, SwitchesBackWhatFailsToLoadAndLeavesWhatTheRepositoryHasReplaced)
{
    // Each part meets a different fate: the first has a damaged authoring stream, the second is
    // outdated against the repository, and the third is sound.
    const Components reps = ChangeBehindTheSession(Store({"QORPart", "QORPart", "QORPart"}), 1);
    SwitchTo(reps[0], kVisu);
    Damage(AuthoringOf(reps[0]));

    Queue(m_engine, reps, kEdit);
    EXPECT_EQ(Switch(m_engine, m_listed), S_FALSE);

    EXPECT_EQ(ModesOf(reps), (Texts{kVisu, kPLM, kEdit}));
    // The way back must reload the picture and not just restore the name of the mode.
    EXPECT_NE(VisualisationOf(reps[0]).GetDocument(), nullptr);
    ASSERT_EQ(m_listed.Size(), 2);
    // The outdated part is listed first because it is stopped before loading begins. It never left
    // PLM_Mode, so its error must not speak of a revert; the damaged part did leave its mode, and
    // its error must.
    EXPECT_EQ(KeyOf(m_listed[1]), "ERR_TYX_SWITCH_SYNCHRO");
    EXPECT_EQ(KeyOf(m_listed[2]), "ERR_TYX_SWITCH_LOAD");
    EXPECT_EQ(m_listed[2]->GetStatus(), Status::Failed);
    EXPECT_FALSE(EndsWithMessage(m_listed[1], "WARN_TYX_SWITCH_REVERT"));
    EXPECT_TRUE(EndsWithMessage(m_listed[2], "WARN_TYX_SWITCH_REVERT"));
    EXPECT_EQ(m_engine.IterateOperations(QORZogSwitchFilter::kWithError).size(), 2u);
    EXPECT_EQ(m_engine.IterateOperations(QORZogSwitchFilter::kWithoutError).size(), 1u);
    ExpectNothingPending(reps);
}

TEST_F(SwitchEngine, SaysSoWhenTheWayBackFailsToo)
{
    const Components reps = Store({"QORPart"});
    SwitchTo(reps[0], kVisu);
    Queue(m_engine, reps, kEdit);

    // Lets the records through and denies the other files, so both the authoring stream and the
    // picture needed for the way back are unreadable. PLM_Mode, which needs neither, is what
    // remains.
    const FileFaults unreadable([](FileOperation, const std::string& path) {
        return path.find("/records/") == std::string::npos ? STG_E_ACCESSDENIED : S_OK;
    });
    EXPECT_EQ(Switch(m_engine, m_listed), S_FALSE);
    ASSERT_EQ(m_listed.Size(), 1);
    EXPECT_TRUE(EndsWithMessage(m_listed[1], "ERR_TYX_SWITCH_REVERT"));
    EXPECT_EQ(ModeOf(reps[0]), kPLM);
    ExpectNothingPending(reps);
}

TEST_F(SwitchEngine, DoesNotClaimARevertThatWasNeverRun)
{
    const Components reps = Store({"QORPart", "QORPart"});
    ASSERT_EQ(SwitchAll(reps, kVisu), S_OK);
    Damage(AuthoringOf(reps[0]));
    Damage(AuthoringOf(reps[1]));
    Queue(m_engine, reps, kEdit);
    // Validated on its own, because validation would be refused once the transaction below is
    // open.
    ASSERT_EQ(m_engine.Validate(m_listed), S_OK);

    // The load still runs and fails on the damage, but the revert would need a switch of its own,
    // which this transaction blocks. The parts drop to PLM_Mode, and the error has to say that the
    // way back failed.
    const ScopedProxyTransaction forbidsTheRevert({}, QorPLMTransactionSwitch);
    EXPECT_EQ(m_engine.Execute(m_listed), S_FALSE);
    ASSERT_EQ(m_listed.Size(), 2);
    EXPECT_TRUE(EndsWithMessage(m_listed[1], "ERR_TYX_SWITCH_REVERT"));
    EXPECT_EQ(ModesOf(reps), Texts(2, kPLM));
}

TEST_F(SwitchEngine, AnErrorRaisedInAPhaseFailsAndRevertsEveryOperation)
{
    const Components reps = Store({"QORPart", "QORPart"});
    ASSERT_EQ(SwitchAll(reps, kVisu), S_OK);
    Queue(m_engine, reps, kEdit);

    // The path is worked out before the faults are installed. Touching this one file raises an
    // error in place of returning a code, which breaks off the phase for both parts, although the
    // first has nothing wrong with it.
    const FileFaults raising([&, fault = VaultFileOf(AuthoringOf(reps[1]))](FileOperation, const std::string& path) {
        if (path == fault)
            QORError("Broken", "Test").Raise();
        return S_OK;
    });
    EXPECT_EQ(Switch(m_engine, m_listed), S_FALSE);

    ASSERT_EQ(m_listed.Size(), 2);
    for (const QORZogSwitchOperation* operation : m_listed) {
        EXPECT_EQ(KeyOf(operation), "ERR_TYX_SWITCH_LOAD");
        // The raised error is quoted in the diagnostic of both operations, so its cause is not
        // lost.
        EXPECT_TRUE(operation->GetAssociatedError()->GetNLSDiagnostic().Contains("[Broken]"));
        EXPECT_TRUE(EndsWithMessage(operation, "WARN_TYX_SWITCH_REVERT"));
    }
    EXPECT_EQ(ModesOf(reps), Texts(2, kVisu));
    ExpectNothingPending(reps);
}

TEST_F(SwitchEngine, RefusesWhatItsSettingsForbid)
{
    const Components reps = Store({"fea", "fea", "fea", "fea"});
    SwitchTo(reps[0]);
    EXPECT_EQ(S_OK, FeatureOf(reps[0]).SetValue(5));
    // Four cases in one batch: the changed fea cannot be unloaded, the second is sent to a mode it
    // may not have, the third goes to full edit, and the fourth is already in PLM_Mode.
    Queue(m_engine, reps, kPLM);
    EXPECT_EQ(S_OK, m_engine.AddLoadingModeRule(QORTyxLoadingModeByPLMIdRule(reps[1].GetPLMID(), "Migration_Mode")));
    EXPECT_EQ(S_OK, m_engine.AddLoadingModeRule(QORTyxLoadingModeByPLMIdRule(reps[2].GetPLMID(), kEdit)));

    EXPECT_EQ(m_engine.Validate(m_listed), S_FALSE);
    ASSERT_EQ(m_listed.Size(), 2);
    EXPECT_EQ(KeyOf(m_listed[1]), "ERR_TYX_SWITCH_TARGET_ACCESS");
    EXPECT_EQ(m_listed[1]->GetAssociatedError()->GetReturnCode(), E_TYX_CannotUnloadDirtyDocument);
    EXPECT_EQ(KeyOf(m_listed[2]), "ERR_TYX_SWITCH_TARGET_ACCESS");
    EXPECT_EQ(m_listed[2]->GetStatus(), Status::Refused);

    const auto all = m_engine.IterateOperations(0);
    // The accepted operation is the third, and the filter 0 means the same as kAll.
    ASSERT_EQ(all.size(), 3u);  // the last is in its mode already
    EXPECT_EQ(all, m_engine.IterateOperations(QORZogSwitchFilter::kAll));
    EXPECT_EQ(m_engine.IterateAcceptedOperations(0), std::vector{all[2]});
}

TEST_F(SwitchEngine, RefusesToEditWhileACollaborativeStreamIsUnsavedAndWarnsInItsCatalog)
{
    const Components reps = Store({"fea"});
    QORTyxStreamDescriptorObjectImpl& collaborative =
        AddStoredStream(reps[0], QORTyxLoadableDataUniqueKey::AuthoringCollaborative(), "QORNonZYREXDocument");
    // The authoring stream itself is unchanged; the unsaved collaborative stream next to it is
    // enough to have the edit refused.
    collaborative.MarkSDAsModifiedSinceLastStreamOperation(false);
    Queue(m_engine, reps, kEdit);

    EXPECT_EQ(m_engine.Validate(m_listed), S_FALSE);
    ASSERT_EQ(m_listed.Size(), 1);
    EXPECT_EQ(m_listed[1]->GetStatus(), Status::Refused);
    const QORRef<QORError> warning = FindIncident("WAR_TYX_0901");
    ASSERT_TRUE(warning);
    EXPECT_STREQ(warning->GetMsgCatalog(), "QORDVSaveLoadError.QORNls");
    EXPECT_EQ(warning->GetInformationOnErrorType(), QORErrorType::Warning);
    EXPECT_TRUE(warning->HasNLSMessage()) << warning->GetNLSMessage().ToStdString();
    EXPECT_TRUE(FindIncident("ERR_TYX_SWITCH_TARGET_ACCESS")) << "the refusal is an error of its own besides";
}

TEST_F(SwitchEngine, TheEngineOfAnOpenSilentlyKeepsAFullerModeButReportsAChangeInTheWay)
{
    const Components reps = Store({"fea", "fea"});
    for (const QORComponentId& rep : reps)
        SwitchTo(rep);
    EXPECT_EQ(S_OK, FeatureOf(reps[1]).SetValue(5));
    QORRef<QORIZogSwitchEngine> engine;
    EXPECT_EQ(S_OK, QORTyxSwitchSessionServiceForPUA().CreateSwitchEngineForOpenEngine(engine.Out()));
    // Both are in full edit and asked to go down to PLM_Mode. The unchanged one is listed without
    // an error, whereas the changed one must say why it stays.
    Queue(*engine, reps, kPLM);

    EXPECT_EQ(engine->Validate(m_listed), S_FALSE);
    ASSERT_EQ(m_listed.Size(), 2);
    EXPECT_EQ(KeyOf(m_listed[1]), "");
    EXPECT_EQ(KeyOf(m_listed[2]), "ERR_TYX_SWITCH_TARGET_ACCESS");
    EXPECT_EQ(m_listed[2]->GetAssociatedError()->GetReturnCode(), E_TYX_CannotUnloadDirtyDocument);
}

TEST_F(SwitchEngine, AFailureIsNotHiddenByALaterRefusal)
{
    const Components reps = Store({"fea"});
    const auto stranger = QORMakeRef<QORBaseUnknown>();
    // Any object is accepted into the queue; that this one is no component shows up in Validate.
    EXPECT_EQ(S_OK, m_engine.AddObjectToSwitch(stranger.Get()));
    Queue(m_engine, reps, "Migration_Mode");

    // The refused mode alone would give S_FALSE. The failure of the stranger comes first and has
    // to win, while the list holds the refusal alone.
    EXPECT_EQ(m_engine.Validate(m_listed), E_FAIL);
    EXPECT_EQ(m_listed.Size(), 1);
}

TEST_F(SwitchEngine, TakesTheFirstAlternativeThatIsAcceptedAndElseReportsTheFirstMode)
{
    const Components reps = Store({"fea", "fea", "fea"});
    // Each row follows the first choice, a visualisation, which a fea cannot have. The first goes
    // on past Migration_Mode to full edit, the second runs out of choices, and the third is
    // content with the mode it is in.
    const Texts alternatives[] = {{"Migration_Mode", kEdit}, {"Migration_Mode"}, {kPLM}};
    for (std::size_t i = 0; i < reps.size(); ++i) {
        QORTyxLoadingModeByPLMIdRule rule(reps[i].GetPLMID(), kVisu);
        for (const std::string& mode : alternatives[i])
            EXPECT_EQ(S_OK, rule.AddAlternativeLoadingMode(mode));
        EXPECT_EQ(S_OK, m_engine.AddLoadingModeRule(rule));
    }
    Queue(m_engine, reps);

    EXPECT_EQ(m_engine.Validate(m_listed), S_FALSE);
    ASSERT_EQ(m_listed.Size(), 1);
    EXPECT_EQ(m_listed[1]->GetComponent(), reps[1].GetObjectInSession());
    // With no alternative accepted, the operation names the mode that was asked for first, not the
    // last one tried.
    EXPECT_EQ(m_listed[1]->GetTargetLoadingMode(), kVisu);
    // The refusal does not hold up the others: Execute carries out what was accepted and answers
    // S_OK.
    EXPECT_EQ(m_engine.Execute(m_listed), S_OK);
    EXPECT_EQ(ModesOf(reps), (Texts{kEdit, kPLM, kPLM}));
}

TEST_F(SwitchEngine, InsideAnotherSwitchNothingIsValidatedAndTheWizardForgetsItsOperations)
{
    Queue(m_engine, Store({"fea", "QORPart"}), kVisu);
    QORTyxSwitchWizard wizard;
    // Before a validation with the wizard there is no proposal to apply.
    EXPECT_EQ(wizard.ApplyProposedModeAtNextExecute(), E_FAIL);
    EXPECT_EQ(m_engine.ValidateWithWizard(wizard), S_FALSE);
    EXPECT_EQ(S_OK, wizard.RetrieveAuthorizedSwitch(m_listed));
    ASSERT_EQ(m_listed.Size(), 1);
    // The wizard hands out copies that belong to the caller. They are deleted and the list is
    // emptied, so that the checks below do not meet old pointers.
    delete m_listed[1];
    m_listed.RemoveAll();

    const ScopedProxyTransaction other({}, QorPLMTransactionSwitch);
    // The attempt inside the transaction does not keep the earlier result: the wizard's lists and
    // the engine's operations must both be empty afterwards.
    EXPECT_EQ(m_engine.ValidateWithWizard(wizard), E_PENDING);
    EXPECT_EQ(S_OK, wizard.RetrieveAuthorizedSwitch(m_listed));
    EXPECT_EQ(S_OK, wizard.RetrieveRefusedSwitch(m_listed));
    EXPECT_TRUE(m_listed.IsEmpty());
    EXPECT_TRUE(m_engine.IterateOperations(0).empty());
}

TEST_F(SwitchEngine, TheWizardProposesAModeWithinReachAndItsProposalsOutweighTheRules)
{
    const Components reps = Store({"QORPart", "fea"});
    EXPECT_EQ(S_OK,
              m_engine.AddLoadingModeRule(QORTyxLoadingModeByPLMIdRule(reps[0].GetPLMID(), "AuthoringVisu2_Mode")));
    Queue(m_engine, reps, "Migration_Mode");
    QORTyxSwitchWizard wizard;
    EXPECT_EQ(m_engine.ValidateWithWizard(wizard), S_FALSE);

    EXPECT_EQ(S_OK, wizard.RetrieveRefusedSwitch(m_listed));
    // Set up before the assertions, which leave the test when they fail, so the copies are
    // released in that case too.
    const ScopeExit release([this] {
        for (const QORZogSwitchOperation* copy : m_listed)
            delete copy;
    });
    ASSERT_EQ(m_listed.Size(), 2);
    // The part gets a mode within reach as a proposal and so carries no error. The fea has no such
    // way out and keeps its refusal.
    EXPECT_EQ(m_listed[1]->GetAssociatedError(), nullptr);
    EXPECT_EQ(KeyOf(m_listed[2]), "ERR_TYX_SWITCH_TARGET_ACCESS");

    EXPECT_EQ(wizard.ApplyProposedModeAtNextExecute(), S_OK);
    // A list of its own, because m_listed holds copies that are deleted at the end and must not be
    // mixed with operations of the engine.
    Operations failed;
    EXPECT_EQ(m_engine.Execute(failed), S_OK);
    // The rule still asks for AuthoringVisu2_Mode, so ending in the visualisation shows that the
    // proposal outweighs it.
    EXPECT_EQ(ModesOf(reps), (Texts{kVisu, kPLM}));
}

TEST_F(SwitchEngine, ReadsNoAuthoringStreamForAVisualisation)
{
    const Components reps = Store({"QORPart"});
    // The path is captured before the faults are in place, and any operation on that file during
    // the switch fails the test.
    const FileFaults faults([authoring = VaultFileOf(AuthoringOf(reps[0]))](FileOperation, const std::string& path) {
        EXPECT_NE(path, authoring);
        return S_OK;
    });
    EXPECT_EQ(SwitchAll(reps, kVisu), S_OK);
}

TEST_F(SwitchEngine, AContainerThatIsLoadedOnDemandTakesItsRepresentationToEditMode)
{
    const Components reps = Store({"QORPart"});
    SwitchTo(reps[0], "PartBRep_Mode");
    // The switch is never asked for: reading the feature is enough to take the part to full edit.
    EXPECT_EQ(FeatureOf(reps[0]).GetValue(), 0);
    EXPECT_EQ(ModeOf(reps[0]), kEdit);
}

TEST_F(SwitchEngine, MustBeValidatedBeforeItExecutes)
{
    // The statement runs in a child process that is expected to die, so this engine is untouched
    // and can still be validated and executed. With nothing queued that succeeds.
    EXPECT_DEATH(static_cast<void>(m_engine.Execute(m_listed)), "AssertionFailed:_ValidDone");
    EXPECT_EQ(Switch(m_engine, m_listed), S_OK);
}

}  // namespace
}  // namespace varnholt::test
