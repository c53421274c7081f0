/*
 * Checks in which loading mode components end when a session loads a batch of streams. Load binds
 * a predefined rule list to the provider and hands it the batch together with the minimum modes,
 * the listener and the list of failures. Minimum modes must be filled in before Load is called;
 * afterwards the outcome is read from the modes of the components, from what the listener gathered
 * and from the failures.
 */
#include "support/SwitchTest.h"
#include "varnholt/platform/components/QORIZogLinkServicesProvider.h"
#include "varnholt/platform/components/QORPLMEngines.h"
#include "varnholt/platform/components/QORProxyTransaction.h"

namespace varnholt::test {
namespace {

constexpr const char* kPLM = "PLM_Mode";
constexpr const char* kVisu = "AuthoringVisu_Mode";
constexpr const char* kEdit = "AuthoringFullEdit_Mode";

struct Listener : QORPLMEngineListenerAdaptor {
    // A refusal has to arrive as a warning; an error of another type fails the test but is still
    // recorded.
    HRESULT ReportError(QORError* error, const QORComponentId& component) override
    {
        EXPECT_EQ(error->GetInformationOnErrorType(), QORErrorType::Warning);
        reported.push_back(component);
        return S_OK;
    }

    std::vector<QORComponentId> reported;
};

class SessionLoading : public SwitchTest {
protected:
    // Expects S_OK whatever happens to single components, since those outcomes go to the listener
    // and to m_failed.
    void Load(const std::vector<QORZogStreamLoadRequest>& batch, LoadingMode list, bool useWizard)
    {
        const QORIZogLinkServicesProvider_var provider = GetLinkServicesProvider();
        QORTyxLoadingModeRuleSet rules;
        EXPECT_EQ(S_OK, rules.ApplyPredefinedRules(list));
        QORIPLMSelectiveLoadingRuleSet_var bound;
        EXPECT_EQ(S_OK, provider->BindRuleSet(bound, rules));
        EXPECT_EQ(provider->LoadStreamsForSession(m_minimumModes, batch, bound.Get(), useWizard, nullptr, &m_listener,
                                                  m_failed),
                  S_OK);
    }

    std::unordered_map<QORComponentId, QORUnicodeString> m_minimumModes;
    Listener m_listener;
    Components m_failed;
};

TEST_F(SessionLoading, EachComponentEndsInTheModeThatTheFilesTheRequestAndItsMinimumGive)
{
    // The second file adds an entry for QORData beside the general one, which shows in reps[1]
    // ending in Authoring_Mode while reps[2], a fea, stays in PLM_Mode.
    m_folder.WriteFile("install/code/LoadingModeRules/Tyx.txt",
                       "(*, *) : PLMMode => PLM_Mode\n(*, *) : VisuMode => PLM_Mode\n");
    m_folder.WriteFile("install/code/LoadingModeRules/More.txt", "(*, QORData) : VisuMode => Authoring_Mode\n");

    Components reps = Store({"QORPart", "QORData", "fea", "fea", "fea", "fea"});
    Require(Product().Create({.type = PLMType_PrivateRepReference, .owner = m_root}, reps.emplace_back()), "Create");
    Require(host::Repository::CreateAuthoringStream(reps.back(), "fea"), "CreateAuthoringStream");
    setenv("QORInstallPath", m_folder.Path("install").c_str(), 1);
    reps = Reopened(reps);
    // Puts the private representation into PLM_Mode first, so that the Authoring_Mode expected
    // below must come from the load.
    Require(QORTyxComponentStreamsAccess(reps.back()).SwitchToLoadingMode(kPLM), "SwitchToLoadingMode");

    const QORComponentId notLoaded = NewReference("gone");
    // Leaves an id in the batch whose component is out of the session; it has to turn up in
    // m_failed without failing the call.
    EXPECT_EQ(S_OK, Product().Unload(notLoaded));
    // reps[3] requests no mode and reaches full edit through this minimum, while reps[4] gets
    // there by its own request.
    m_minimumModes[reps[3]] = kEdit;
    Load({{reps[0]},
          {reps[1]},
          {reps[2]},
          {reps[3]},
          {reps[4], kEdit},
          {reps[5], kVisu},
          {reps[6]},
          {m_root},
          {notLoaded}},
         LoadingMode::VisuMode, false);

    EXPECT_EQ(ModesOf(reps), (Texts{kVisu, "Authoring_Mode", kPLM, kEdit, kEdit, kPLM, "Authoring_Mode"}));
    // reps[5] is a fea asked for a visualisation: it stays in PLM_Mode and is reported, but does
    // not count as failed.
    EXPECT_EQ(m_listener.reported, Components{reps[5]});
    EXPECT_EQ(m_failed, Components{notLoaded});
}

TEST_F(SessionLoading, WithTheWizardARefusedVisualisationFallsBackAndOtherRefusalsAreReportedOnce)
{
    const Components reps = Store({"QORPart", "fea", "fea"});
    // The wizard gives reps[0] the nearest visualisation and takes reps[1], a fea, to full edit,
    // both without a report. For reps[2] it has no way out, so that one stays in PLM_Mode and is
    // reported.
    Load({{reps[0], "AuthoringVisu2_Mode"}, {reps[1], kVisu}, {reps[2], "Migration_Mode"}}, LoadingMode::PLMMode, true);
    EXPECT_EQ(ModesOf(reps), (Texts{kVisu, kEdit, kPLM}));
    EXPECT_EQ(m_listener.reported, Components{reps[2]});
}

TEST_F(SessionLoading, LoadsNothingInsideAnotherSwitch)
{
    const Components reps = Store({"fea"});
    // Stays open during Load, which still answers S_OK but leaves the stream in the mode it had.
    const ScopedProxyTransaction other({}, QorPLMTransactionSwitch);
    Load({{reps[0], kEdit}}, LoadingMode::PLMMode, false);
    EXPECT_EQ(ModeOf(reps[0]), kPLM);
}

}  // namespace
}  // namespace varnholt::test
