#include "support/SessionTest.h"
#include "varnholt/document/session/QORTyxSessionContext.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/services/QORTyxLinkSessionListenerProvider.h"
#include "varnholt/naming/solvers/QORTyxLinkEventsDescriber.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/storage/open_save/QORTyxPLMPersistService.h"

namespace varnholt::test {
namespace {

using Events = std::vector<std::string>;

class LinkSession : public SessionTest, public QORITyxLinkSessionListener {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        ASSERT_EQ(QORTyxLinkSessionListenerProvider::Add(this), S_OK);
    }
    void TearDown() override
    {
        EXPECT_EQ(QORTyxLinkSessionListenerProvider::Remove(this), S_OK);
        SessionTest::TearDown();
    }

    HRESULT OnEvent(const QORTyxLinkEventsDescriber& event) override
    {
        constexpr const char* kTypes[] = {"Open", "Unload", "Reroute", "Unset"};
        const bool before = event.GetTimeOccurence() == QORTyxLinkEventsDescriber::When::Before;
        m_events.push_back(std::string(before ? "Before " : "After ") + kTypes[static_cast<int>(event.GetType())]
                           + (QORLinkPrivateServices::IsLoadAuthorized() ? "" : " guarded"));
        return S_OK;
    }

    Events Take() { return std::exchange(m_events, {}); }

    static void SetPersistContext(std::uint32_t context)
    {
        ASSERT_EQ(QORTyxPLMPersistService().SetPLMPersistContext(QORPLMActiveContext(context)), S_OK);
    }

    Events m_events;
};

TEST_F(LinkSession, AnOperationOnComponentsGuardsLoadingAndASwitchInsideItSendsNothing)
{
    SetPersistContext(3);
    EXPECT_EQ(Take(), Events{"Before Open guarded"});
    QORLinkPrivateServices::OnSwitchEngineTransaction(true, true, {});
    QORLinkPrivateServices::OnSwitchEngineTransaction(true, false, {});
    EXPECT_EQ(Take(), Events{});
    EXPECT_FALSE(QORLinkPrivateServices::IsLoadAuthorized());

    SetPersistContext(0);
    EXPECT_EQ(Take(), Events{"After Open guarded"});
    EXPECT_TRUE(QORLinkPrivateServices::IsLoadAuthorized());

    SetPersistContext(2);  // a save brackets no links
    SetPersistContext(0);
    EXPECT_EQ(Take(), Events{});
}

TEST_F(LinkSession, ASwitchOnItsOwnIsATransactionOfItsKind)
{
    QORLinkPrivateServices::OnSwitchEngineTransaction(false, true, {});
    EXPECT_FALSE(QORLinkPrivateServices::IsLoadAuthorized());
    EXPECT_FALSE(QORLinkPrivateServices::IsACurrentRerouteTransaction());
    QORLinkPrivateServices::OnSwitchEngineTransaction(false, false, {});
    QORLinkPrivateServices::OnUnsetTransaction(true);
    QORLinkPrivateServices::OnUnsetTransaction(false);
    EXPECT_EQ(Take(),
              (Events{"Before Unload guarded", "After Unload guarded", "Before Unset guarded", "After Unset guarded"}));
    EXPECT_TRUE(QORLinkPrivateServices::IsLoadAuthorized());
    EXPECT_DEATH(QORLinkPrivateServices::OnSwitchEngineTransaction(true, false, {}), "_SessionContext == Open");
}

TEST_F(LinkSession, ASessionThatBringsNoListenerAddsANullEntryAfterTheRegisteredOnes)
{
    QORQuvArray<QORITyxLinkSessionListener*> listeners;
    ASSERT_EQ(QORTyxLinkSessionListenerProvider::Get(listeners), S_OK);
    ASSERT_FALSE(listeners.IsEmpty());
    EXPECT_EQ(listeners[listeners.Size() - 1], nullptr);
    EXPECT_EQ(listeners[listeners.Size() - 2], this);  // registered last, just before the session's entry
    const int withThis = listeners.Size();

    // Without this one, what stays registered (the host's own, if any) still ends with the session's null entry.
    ASSERT_EQ(QORTyxLinkSessionListenerProvider::Remove(this), S_OK);
    const HRESULT without = QORTyxLinkSessionListenerProvider::Get(listeners);
    if (without == E_NOTIMPL) {
        EXPECT_TRUE(listeners.IsEmpty());
    } else {
        EXPECT_EQ(without, S_OK);
        EXPECT_EQ(listeners.Size(), withThis - 1);
        EXPECT_EQ(listeners[listeners.Size() - 1], nullptr);
    }

    // Every event still reaches only real listeners: the null entry is skipped.
    ASSERT_EQ(QORTyxLinkSessionListenerProvider::Add(this), S_OK);
    QORLinkPrivateServices::OnUnsetTransaction(true);
    QORLinkPrivateServices::OnUnsetTransaction(false);
    EXPECT_EQ(Take(), (Events{"Before Unset guarded", "After Unset guarded"}));
}

}  // namespace
}  // namespace varnholt::test
