/*
 * Checks queries that fetch the stored bytes of a stream without loading its document. A query
 * goes either through QueryOneStream or through an engine that collects several with AddQuery and
 * answers them after Run. The flags decide what may be asked for, and a refusal is an access
 * error, not an empty stream.
 */
#include "support/SwitchTest.h"
#include "varnholt/loading/stream_reading/QORITyxStreamQueryEngine.h"
#include "varnholt/platform/components/QORProxyTransaction.h"
#include "varnholt/platform/storage/LockBytes.h"

namespace varnholt::test {
namespace {

using Engine = QORITyxStreamQueryEngine;

// Both flags are needed for an authoring stream; the test of refusals shows that either one alone
// is denied.
constexpr std::uint32_t kAuthoring = Engine::AnyLateType | Engine::AcceptAuthoring;

class StreamQuery : public SwitchTest {
protected:
    // Leaves the stream in m_stream, where the next query of the same test replaces it.
    HRESULT Query(const QORComponentId& representation, std::uint32_t flags = kAuthoring)
    {
        return Engine::QueryOneStream(&AuthoringOf(representation), flags, m_stream);
    }

    QORRef<QORILockBytes2> m_stream;
};

TEST_F(StreamQuery, GivesTheExactBytesForReadingOnlyAndLoadsNothing)
{
    const QORComponentId rep = Store({"fea"})[0];
    ASSERT_EQ(Query(rep), S_OK);

    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
    ASSERT_EQ(QORILockBytes2Services::ToMemory(*m_stream, bytes, size), S_OK);
    EXPECT_EQ(std::string(bytes.get(), bytes.get() + size), ReadFile(VaultFileOf(AuthoringOf(rep))));
    EXPECT_EQ(m_stream->Open(STGM_READWRITE), E_ACCESSDENIED);
    // Neither a document nor a connection may remain, or a later switch would start from a state
    // that the query had changed.
    EXPECT_EQ(DocumentCount(), 0);
    EXPECT_EQ(AuthoringOf(rep).GetURLConnectionHolder(false), nullptr);
}

TEST_F(StreamQuery, RefusesWhatItsFlagsDoNotAllow)
{
    const QORComponentId rep = Store({"fea"})[0];
    EXPECT_EQ(Query(rep, Engine::AnyLateType), E_ACCESSDENIED);
    EXPECT_EQ(Query(rep, Engine::AcceptAuthoring), E_ACCESSDENIED);
    // The component itself is not a stream descriptor, so this is a wrong argument and not a
    // denied access.
    EXPECT_EQ(Engine::QueryOneStream(rep.GetObjectInSession(), kAuthoring, m_stream), E_INVALIDARG);

    SwitchTo(rep);
    EXPECT_EQ(S_OK, FeatureOf(rep).SetValue(7));
    EXPECT_EQ(Query(rep), E_ACCESSDENIED);
    // The unsaved change was the sole obstacle: the same query passes once modified streams are
    // accepted.
    EXPECT_EQ(Query(rep, kAuthoring | Engine::AcceptModified), S_OK);

    // While a switch is running no engine is created for the plain flags, and the modified stream
    // is denied even with AllowedInSwitch.
    const ScopedProxyTransaction running({}, QorPLMTransactionSwitch);
    EXPECT_FALSE(Engine::Create(kAuthoring));
    EXPECT_EQ(Query(rep, kAuthoring | Engine::AcceptModified | Engine::AllowedInSwitch), E_ACCESSDENIED);
}

TEST_F(StreamQuery, AStreamThatTheRepositoryNoLongerHoldsFailsAlone)
{
    const Components reps = Store({"fea", "fea"});
    // Sets the stamp one below the session's own, which names a state that the repository does not
    // hold.
    AuthoringOf(reps[0]).SetModificationStatus(
        QORTyxSDModificationStatus::All(AuthoringOf(reps[0]).GetSessionStamp() - 1));

    const QORRef<Engine> engine = Engine::Create(kAuthoring);
    const auto outdated = engine->AddQuery(&AuthoringOf(reps[0]));
    const auto current = engine->AddQuery(&AuthoringOf(reps[1]));
    // A stream can be queued once per engine; the second request gives no query.
    EXPECT_FALSE(engine->AddQuery(&AuthoringOf(reps[1])));

    // The run as a whole reports the failure, but each query keeps its own result. A further run
    // has nothing left to fail.
    EXPECT_EQ(engine->Run(), E_FAIL);
    EXPECT_EQ(outdated->GetResult(m_stream), E_FAIL);
    EXPECT_EQ(current->GetResult(m_stream), S_OK);
    EXPECT_EQ(engine->Run(), S_OK);
}

}  // namespace
}  // namespace varnholt::test
