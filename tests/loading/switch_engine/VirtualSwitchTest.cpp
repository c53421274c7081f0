/*
 * Drives a virtual switch engine, which chooses a target mode for a representation and collects
 * download contexts ahead of time, then passes its snapshot to a real switch engine. EngineFor
 * builds an engine with one default rule, and the collected contexts gather in m_contexts. The
 * first test takes them through snapshot, opening of connections and association, in that order,
 * before the real switch runs. The second covers the modes that yield no context.
 */
#include "support/SwitchTest.h"
#include "varnholt/base/diagnostics/QORTyxTestHooks.h"
#include "varnholt/loading/switch_engine/QORITyxVirtualSwitchEngine.h"
#include "varnholt/platform/cache/QORRuzBepAccess.h"

namespace varnholt::test {
namespace {

class VirtualSwitch : public SwitchTest {
protected:
    // googletest constructs the fixture before it calls SetUp, so the environment is entered ahead
    // of any set-up.
    VirtualSwitch() { EnterTestEnvironment(); }

    // ASSERT_EQ needs a function that returns void, so a step that fails here is only recorded and
    // the engine is returned all the same.
    static QORRef<QORITyxVirtualSwitchEngine> EngineFor(const char* mode)
    {
        QORTyxLoadingModeRuleSet rules;
        EXPECT_EQ(S_OK, rules.AddALoadingModeRule(QORTyxDefaultLoadingModeRule(mode)));
        QORRef<QORITyxVirtualSwitchEngine> engine = QORITyxVirtualSwitchEngine::Create();
        EXPECT_EQ(engine->AddLoadingModeRuleSet(rules), S_OK);
        return engine;
    }

    QORITyxVirtualSwitchEngine::Contexts m_contexts;
};

TEST_F(VirtualSwitch, DownloadsAheadWhatTheRealSwitchThenTakesOver)
{
    const Components reps = Store({"fea", "fea"});
    const auto engine = EngineFor("AuthoringFullEdit_Mode");
    const QORRef<QORQuvSharable> copies[] = {
        engine->CreateVirtualRepRef(reps[0]),
        engine->CreateVirtualRepRefFromRepository(reps[1].GetPLMID(), reps[1].GetPLMID(), QORPLMCompletionLevel_Full)};
    for (const auto& copy : copies) {
        ASSERT_TRUE(copy);
        QORUnicodeString mode;
        ASSERT_EQ(engine->ComputeTargetMode(*copy, mode), S_OK);
        EXPECT_EQ(mode, "AuthoringFullEdit_Mode");
        EXPECT_EQ(engine->CollectStreamsForMode(*copy, mode, m_contexts), S_OK);
    }
    ASSERT_EQ(m_contexts.size(), 2u);
    EXPECT_EQ(m_contexts[0]->GetResource().url, AuthoringOf(reps[0]).GetIndexUrl());
    // Collecting leaves the real representations as they were: still in PLM_Mode, with no
    // connection holder and no document in session.
    EXPECT_EQ(ModesOf(reps), Texts(2, "PLM_Mode"));
    EXPECT_EQ(AuthoringOf(reps[0]).GetURLConnectionHolder(false), nullptr);
    EXPECT_EQ(DocumentCount(), 0);

    const QORRef<QORQuvSharable> snapshot = engine->TakeSnapshot();
    // The content can be taken only once: a second snapshot is null.
    EXPECT_FALSE(engine->TakeSnapshot());
    QORTyxSwitchEngineImpl real;
    EXPECT_EQ(QORITyxVirtualSwitchEngine::AssociateSnapshotToSwitchEngine(&real, copies[0].Get()), E_INVALIDARG);
    // The same call gives S_FALSE before the connections are open and S_OK after, so the early
    // attempt must leave the snapshot usable.
    EXPECT_EQ(QORITyxVirtualSwitchEngine::AssociateSnapshotToSwitchEngine(&real, snapshot.Get()), S_FALSE);
    ASSERT_EQ(QORRuzBepAccess::OpenConnections(m_contexts), S_OK);
    EXPECT_EQ(QORITyxVirtualSwitchEngine::AssociateSnapshotToSwitchEngine(&real, snapshot.Get()), S_OK);

    int reused = 0;
    QORTyxTestHooksStruct::GetWithoutQORDevelopmentStage().OnDownloadReused = [&] { ++reused; };
    Queue(real, reps, "AuthoringFullEdit_Mode");
    Operations failed;
    ASSERT_EQ(Switch(real, failed), S_OK);
    // One reuse for each of the two representations shows that the real switch used the downloads
    // made ahead.
    EXPECT_EQ(reused, 2);
    EXPECT_EQ(FeatureOf(reps[1]).GetValue(), 1);
    EXPECT_FALSE(engine->CreateVirtualRepRef(reps[0]));
}

TEST_F(VirtualSwitch, CollectsNothingForAModeThatIsRefusedUnknownOrCurrent)
{
    const auto engine = EngineFor("AuthoringVisu_Mode");
    const QORRef<QORQuvSharable> copy = engine->CreateVirtualRepRef(Store({"fea"})[0]);
    QORUnicodeString mode;
    // AuthoringVisu_Mode is refused both when the rule yields it and when it is passed in
    // directly. An unknown mode gives E_INVALIDARG, while the mode that the copy is already in
    // succeeds with nothing to download.
    EXPECT_EQ(engine->ComputeTargetMode(*copy, mode), E_FAIL);
    EXPECT_TRUE(FAILED(engine->CollectStreamsForMode(*copy, "AuthoringVisu_Mode", m_contexts)));
    EXPECT_EQ(engine->CollectStreamsForMode(*copy, "No_Mode", m_contexts), E_INVALIDARG);
    EXPECT_EQ(engine->CollectStreamsForMode(*copy, "PLM_Mode", m_contexts), S_OK);
    EXPECT_TRUE(m_contexts.empty());
}

}  // namespace
}  // namespace varnholt::test
