/*
 * Checks how a switch from one loading mode to another is worked out and carried out. The fixture
 * computes a transition from the current mode of an access and keeps the flags and the lists of
 * streams to load, add and unload, which the tests then compare. Further tests cover exits that
 * add streams to a transition, the patched actions that result from them, and the request that
 * runs the steps unload, load and commit in that order. Described streams serve where only the
 * computation matters; a new representation serves where modified data or a real unload is needed.
 */
#include "support/StreamsTest.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/streams/loading_modes/QORITyxSwitchExits.h"
#include "varnholt/streams/loading_modes/QORTyxLoadingModeTransitionRequest.h"
#include "varnholt/streams/loading_modes/QORTyxPatchedLoadingModeActions.h"
#include "varnholt/streams/loading_modes/QORTyxRepRefLoadingModeSwitch.h"

using namespace varnholt::test;
using testing::ElementsAre;
using testing::IsEmpty;
using Steps = QORTyxRepRefLoadingModeSwitch;

// Together with the next line this makes a chain of two levels, so the tests can use a type that
// reaches QORNonZYREXDocument only through its parent.
QOR_LATE_TYPE("QOROlvixDocument", "QORNonZYREXDocument");
QOR_LATE_TYPE("QOROlvix3DDocument", "QOROlvixDocument");

// Adds the visualisation stream to a transition that will load the main authoring stream, and
// counts how often it is asked.
class QORTyxSwitchExitsForQORShape : public QORITyxSwitchExits {
    QOR_CLASS(QORTyxSwitchExitsForQORShape, QORITyxSwitchExits);

public:
    // Static and never reset here, so it adds up over the whole process. The test that expects 1
    // relies on no earlier question having been asked.
    static inline int questions = 0;

    HRESULT ListAdditionalStreamsForLoad(const Parameters& parameters,
                                         QORQuvArray<QORTyxStreamDescriptorDefinitionQualifiers>& streams) override
    {
        // Counted before the condition, so a question that adds nothing counts as well.
        ++questions;
        // Compared with S_OK itself, because S_FALSE would also pass as a success code.
        if (TransitionWillLoadMainAuthoring(parameters) == S_OK)
            streams.Append({QORTyxLoadableDataUniqueKey::AuthoringVisu(), "vmz"});
        return S_OK;
    }
};
QOR_CREATABLE(QORTyxSwitchExitsForQORShape);

namespace {

class Transition : public StreamsTest {
protected:
    // Starts from the mode the access is in now and leaves its results in the members, so a test
    // must read them before the next call.
    HRESULT Compute(const Access& access, const char* target, unsigned options = 0)
    {
        return access.GetMediator()->GetCurrentMode()->ComputeTransition(target, access, options, m_flags, m_toLoad,
                                                                         m_additional, m_toUnload);
    }

    const Stream m_part{Key::Authoring(), "QORPart"};
    const Stream m_visu{Key::AuthoringVisu(), "vmz"};
    unsigned m_flags = 0;
    QORTyxSDList m_toLoad, m_additional, m_toUnload;
};

TEST_F(Transition, ListsTheStreamsOfTheTargetOrSaysWhyNot)
{
    // Its stamp is one less than kStamp, which makes it out of step with the authoring stream. The
    // visualisation mode refuses it, while the mode that loads everything still lists it.
    const Stream staleVisu{Key::AuthoringVisu(), "vmz", kStamp - 1};
    const Stream otherCad{Key::Authoring(), "QOROlvix3DDocument"};
    // The expected loads default to none, so the refused cases leave them out. Their order counts:
    // PartBRep_Mode lists the visualisation first, FullLoadingOfAll_Mode the authoring stream.
    const struct {
        std::vector<Stream> streams;
        const char* target;
        HRESULT result;
        std::vector<std::string> loads{};
    } cases[] = {
        {{m_part, m_visu}, "AuthoringVisu_Mode", S_OK, {"AuthoringVisu++"}},
        {{m_part, m_visu}, "AuthoringFullEdit_Mode", S_OK, {"Authoring++"}},
        {{m_part, m_visu}, "PartBRep_Mode", S_OK, {"AuthoringVisu++", "Authoring++"}},
        {{m_part, staleVisu}, "FullLoadingOfAll_Mode", S_OK, {"Authoring++", "AuthoringVisu++"}},
        {{m_part, staleVisu}, "AuthoringVisu_Mode", E_TYX_UnsynchronizedSD},
        {{m_part}, "AuthoringVisu_Mode", E_TYX_MissingSD},
        {{m_part}, "PLM_Mode", E_TYX_TransitionNotAllowed},
        {{m_part}, "No_Mode", E_TYX_TransitionNotAllowed},
        {{{Key::Authoring(), "QORDrawing"}, m_visu}, "PartBRep_Mode", E_TYX_ModeNotAllowedOnType},
        {{m_part}, "AuthoringVisuAlternative_Mode", E_TYX_PickMode},
        {{otherCad}, "AuthoringFullEdit_Mode", E_TYX_ModeNotAllowedOnType},
        {{otherCad}, "AuthoringOlvix_Mode", E_TYX_MissingSD},
        {{m_part, {Key::AuthoringDerivedFromCollaborative(), "QORPart"}},
         "CollaborativeEdit_Mode",
         E_TYX_NotInCollaborativeAccess},
        // A derived visualisation without the stream that it is derived from.
        {{m_part, {Key::AuthoringVisuDerivedFromCollaborative(), "vmz"}}, "FullLoadingOfAll_Mode", E_TYX_MissingSD},
    };
    for (const auto& [streams, target, result, loads] : cases) {
        // Without this, a refused case would be compared with the streams of the case before it.
        m_toLoad.clear();
        EXPECT_EQ(Compute(Described(streams), target), result) << target;
        EXPECT_EQ(KeysOf(m_toLoad), loads) << target;
    }
}

TEST_F(Transition, CollaborativeAccessLoadsTheDerivedVisualisationAndRefusesEditing)
{
    const Access access = Described({m_part,
                                     m_visu,
                                     {Key::AuthoringDerivedFromCollaborative(), "QORPart"},
                                     {Key::AuthoringVisuDerivedFromCollaborative(), "vmz"}});
    // Has to come before the computations: the same target then picks the derived visualisation
    // instead of the plain one, although both are present.
    EXPECT_TRUE(SUCCEEDED(access.GetMediator()->SwitchStreamsAccess(RepRefDataAccess::CollaborativeAccess)));
    ASSERT_EQ(Compute(access, "AuthoringVisu_Mode"), S_OK);
    EXPECT_THAT(KeysOf(m_toLoad), ElementsAre("AuthoringVisu+DerivedFromCollaborative+"));
    EXPECT_EQ(Compute(access, "AuthoringFullEdit_Mode"), E_TYX_EditInCollaborativeAccess);
    // The mode that is refused with E_TYX_NotInCollaborativeAccess outside this access is allowed
    // within it.
    EXPECT_EQ(Compute(access, "CollaborativeEdit_Mode"), S_OK);
}

TEST_F(Transition, ModifiedDataIsUnloadedOnlyWhenAskedAndExcusesItsVisualisation)
{
    using namespace QORTyxTransitionFlag;
    using namespace QORTyxTransitionOption;
    // A new representation counts as modified and has no visualisation stream yet; the refusals
    // below rest on both.
    const QORComponentId part = NewRepresentation("part");
    const Access access(part);
    EXPECT_EQ(Compute(access, "PLM_Mode"), E_TYX_CannotUnloadDirtyDocument);
    // The flags are filled in although the transition was refused, so a caller can see what it
    // would have unloaded.
    EXPECT_EQ(m_flags,
              UnloadsAuthoring | UnloadsMainAuthoring | UnloadsModifiedAuthoring | UnloadsModifiedMainAuthoring);
    // The strict option withdraws the excuse, so the missing visualisation is an error again.
    // Without it the next call succeeds.
    EXPECT_EQ(Compute(access, "AuthoringVisu_Mode", UnloadModifiedData | StrictSynchro), E_TYX_MissingSD);
    ASSERT_EQ(Compute(access, "AuthoringVisu_Mode", UnloadModifiedData), S_OK);
    EXPECT_THAT(KeysOf(m_toUnload), ElementsAre("Authoring++"));

    // Held to the end of the test. The option to unload modified data does not override a lock,
    // and the error names the lock instead of the modification.
    const varnholt::DocumentLock lock(&DocumentOf(part));
    EXPECT_EQ(Compute(access, "PLM_Mode", UnloadModifiedData), E_TYX_CannotUnloadLockedDocument);
}

TEST_F(Transition, PickedStreamsMustFitTheAction)
{
    const Access access = Described({m_part, m_visu, {Visu("ALTERNATIVE", "cut"), "fea"}});
    const QORTyxSDList cut{access.GetSDByKey(Visu("ALTERNATIVE", "cut"))};
    // Sets the picks and then computes, so each call works with its own picks and not with those
    // of the call before.
    const auto compute = [&](const char* target, const QORTyxPendingSwitchSDs& picked) {
        access.SetPendingSwitchSDs(&picked);
        return Compute(access, target);
    };
    // Picks are refused by a mode that takes none, while a pick mode requires them. Filling the
    // second list as well is also an error for this mode.
    EXPECT_EQ(compute("AuthoringVisu_Mode", {cut, {}}), E_TYX_NotPickMode);
    EXPECT_EQ(compute("AuthoringVisuAlternative_Mode", {}), E_INVALIDARG);
    EXPECT_EQ(compute("AuthoringVisuAlternative_Mode", {cut, cut}), E_INVALIDARG);
    EXPECT_EQ(compute("AuthoringVisuAlternative_Mode", {cut, {}}), S_OK);
    EXPECT_EQ(m_toLoad, cut);

    // The picks of the last computation are still pending, so a second switch is turned away with
    // an incident and must leave those picks as they were.
    EXPECT_EQ(access.SwitchToAlternativeVisu("cut"), E_ACCESSDENIED);
    EXPECT_TRUE(FindIncident("ERR_TYX_SWITCH_CSA_REENTRANCE"));
    EXPECT_EQ(access.GetMediator()->GetPendingSwitchSDs()->toLoad, cut);
}

TEST_F(Transition, SwitchExitsAddStreamsAndAreAskedOnce)
{
    const Access access = Described({{Key::Authoring(), "QORShape"}, m_visu});
    // The second round must give the same flags and the same added stream without a further
    // question, which the counter after the loop confirms.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(Compute(access, "AuthoringFullEdit_Mode"), S_OK);
        EXPECT_EQ(m_flags, QORTyxTransitionFlag::PatchedAction | QORTyxTransitionFlag::LoadsAuthoring);
        EXPECT_THAT(KeysOf(m_additional), ElementsAre("AuthoringVisu++"));
    }
    EXPECT_EQ(QORTyxSwitchExitsForQORShape::questions, 1);

    ASSERT_EQ(Compute(access, "AuthoringFullEdit_Mode", QORTyxTransitionOption::NoSwitchExits), S_OK);
    EXPECT_THAT(m_additional, IsEmpty());
    ASSERT_EQ(Compute(access, "AuthoringVisu_Mode"), S_OK);
    // Zero, although earlier rounds left flags in the same member, so each computation replaces
    // them.
    EXPECT_EQ(m_flags, 0u);
}

TEST_F(Transition, OnlyAListedEntryOfAnAuthoringRoleIsPatched)
{
    struct Case {
        const char* lateType;
        const char* role;
        const char* target;
        bool patched;
    };
    const Case cases[] = {
        {"QORShape", "", "AuthoringFullEdit_Mode", true},
        {"QORShape", "ZYREXGubINZil", "AuthoringFullEdit_Mode", true},
        {"QORShape", "ZYREXGub", "AuthoringFullEdit_Mode", false},
        {"", "", "AuthoringFullEdit_Mode", false},
        {"QORPart", "", "AuthoringFullEdit_Mode", false},  // its type has no exits
        {"QORShape", "", "PLM_Mode", false},
        {"QORShape", "", "FullLoadingOfAll_Mode", false},  // loads all, so there is nothing to add
    };
    const auto actions = QORTyxPatchedLoadingModeActions::GetOrCreate();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lateType) + "/" + c.role + " into " + c.target);
        // Null means that no patch applies. An authoring role that is not listed, such as
        // "ZYREXGub", gets null even for a type that has exits.
        const QORTyxLoadingModeAction* const action =
            actions->GetPatchedAction(c.lateType, c.role, "AuthoringVisu_Mode", c.target);
        ASSERT_EQ(action != nullptr, c.patched);
        if (action) {
            EXPECT_EQ(action->GetName(), c.target);
            // One unit, for the single stream that the exits append.
            EXPECT_EQ(action->GetAdditionalUnitsForLoad().size(), 1u);
            // The answer is kept: the same transition gives the same action.
            EXPECT_EQ(actions->GetPatchedAction(c.lateType, c.role, "AuthoringVisu_Mode", c.target), action);
        }
    }
}

TEST_F(Transition, StepsRunOnlyInTheirOrder)
{
    const QORComponentId part = NewRepresentation("part");
    const Access access(part);
    // With no switch under way there is nothing to abort, which is reported as S_FALSE and not as
    // an error.
    EXPECT_EQ(Steps::AbortSwitch(access), S_FALSE);
    EXPECT_EQ(Steps::RequestSwitch(access, "No_Mode", true, false, false), E_INVALIDARG);
    EXPECT_EQ(Steps::RequestSwitch(access, "PLM_Mode", true, false, false), E_TYX_TransitionRefused);
    // A refused request must leave nothing behind on the access, or the valid request below would
    // fail as a second one.
    EXPECT_FALSE(access.GetCurrentTransitionRequest());

    ASSERT_EQ(Steps::RequestSwitch(access, "PLM_Mode", false, false, false), S_OK);
    // Fixes the return type as an octet, so a change to bool would stop the build here.
    static_assert(std::is_same_v<decltype(Steps::UnloadsAuthoringSD(access)), unsigned char>);
    EXPECT_EQ(Steps::UnloadsAuthoringSD(access), 1);
    EXPECT_EQ(Steps::LoadsAuthoringSD(access), 0);
    // One request at a time: a second fails while the first is pending. Loading and committing
    // fail too, as nothing has been unloaded yet.
    EXPECT_EQ(Steps::RequestSwitch(access, "PLM_Mode", false, false, false), E_FAIL);
    EXPECT_EQ(Steps::LoadSDs(access), E_FAIL);
    EXPECT_EQ(Steps::CommitSwitch(access), E_FAIL);

    QORUnicodeString mode;
    ASSERT_EQ(Steps::UnloadSDs(access), S_OK);
    EXPECT_EQ(DocumentCount(), 0);
    // Between unloading and committing, the access has no current mode, though the target of the
    // transition can still be read.
    EXPECT_EQ(access.GetCurrentLoadingMode(mode), E_TYX_ModeNotInitialized);
    EXPECT_EQ(access.GetTransitionTargetModeName(), "PLM_Mode");
    // Loading is a step of the sequence even here, where no authoring stream is to be loaded.
    ASSERT_EQ(Steps::LoadSDs(access), S_OK);
    ASSERT_EQ(Steps::CommitSwitch(access), S_OK);
    EXPECT_EQ(access.GetCurrentLoadingMode(mode), S_OK);
    EXPECT_EQ(mode, "PLM_Mode");
}

TEST_F(Transition, LoadingGivesAnOctetThatSaysWhetherAStreamWasLoaded)
{
    // Streams that name no content: the first cannot be read.
    const Access access = Described({m_part, m_visu});
    QORRef<QORTyxLoadingModeTransitionRequest> request;
    ASSERT_EQ(QORTyxLoadingModeTransitionRequest::Create(request, access, *access.GetMediator()->GetCurrentMode(),
                                                         *QORTyxLoadingMode::Find("AuthoringVisu_Mode"), true, false,
                                                         false),
              S_OK);
    // Starts at 2 so that the 0 below proves that the output is written even though the load
    // fails.
    unsigned char loaded = 2;
    EXPECT_EQ(request->LoadSDs(loaded), E_FAIL);
    EXPECT_EQ(loaded, 0);
}

}  // namespace
