/*
 * Covers what happens around a transaction and in the records of semantic relations. Nested
 * transactions show when deferred work runs and when it is dropped. A table of events shows how a
 * log entry sums up several changes. The last two tests check that relation data survives being
 * packed into a block and that copies share no context.
 */
#include "varnholt/platform/components/QORIxoRelationalMediator.h"
#include "varnholt/platform/components/QORPLMSemanticRelation.h"
#include "varnholt/platform/components/QORProxyTransaction.h"

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;
using varnholt::ScopedProxyTransaction;

// Keeps one list for each run, so a test can tell a single run with two objects from two runs. The
// pointers hold no reference; the test keeps the objects alive.
struct Functor : QORPLMDeferredExecutionFunctor {
    HRESULT Execute(std::span<QORBaseUnknown* const> objects) override
    {
        runs.emplace_back(objects.begin(), objects.end());
        return S_OK;
    }
    std::vector<std::vector<QORBaseUnknown*>> runs;
};

TEST(ProxyTransaction, RunsDeferredWorkOnceAtItsOwnCommit)
{
    const auto functor = QORMakeRef<Functor>();
    const auto first = QORMakeRef<QORBaseUnknown>();
    const auto second = QORMakeRef<QORBaseUnknown>();

    ScopedProxyTransaction open({}, QorPLMTransactionOpen);
    // Refused, because deferred execution hasn't been enabled yet; the functor would then have to
    // be run by the caller.
    EXPECT_FALSE(QORPLMDeferExecutionToEndTransaction(functor.Get(), first.Get()));
    open->EnableDeferredExecution();
    {
        // Doesn't enable deferral itself, so the requests made here go to the outer transaction
        // and its own commit runs nothing.
        ScopedProxyTransaction inner({}, QorPLMTransactionSwitch);
        EXPECT_FALSE(QORProxyTransactionSearch::IsSwitchAuthorized());
        // The repeated object is kept once, at its first place, so the run gets `second` and then
        // `first`.
        for (const auto& object : {second, first, second})
            EXPECT_TRUE(QORPLMDeferExecutionToEndTransaction(functor.Get(), object.Get()));
        EXPECT_EQ(S_OK, inner.Commit());
    }
    {
        // Left without a commit, so its deferred work is dropped, not run or passed on as a run of
        // its own.
        ScopedProxyTransaction abandoned({}, QorPLMTransactionSave);
        abandoned->EnableDeferredExecution();
        EXPECT_TRUE(QORPLMDeferExecutionToEndTransaction(functor.Get(), first.Get()));
    }
    EXPECT_TRUE(functor->runs.empty());
    EXPECT_TRUE(QORProxyTransactionSearch::IsSwitchAuthorized());

    ASSERT_EQ(open.Commit(), S_OK);
    EXPECT_THAT(functor->runs, ElementsAre(ElementsAre(second.Get(), first.Get())));
    // Asks for every kind at once: after the commit no transaction is open, although `open` is
    // still in scope.
    EXPECT_FALSE(QORProxyTransactionSearch::IsUnderTransaction(~0u));
}

TEST(RelationLog, GivesTheNetEffectSinceTheLastSave)
{
    using enum QORIxoRelationEvent;
    using Status = QORPLMSemanticRelationLogStatus;
    // The first event creates the entry and the others are recorded on it, so no list may be
    // empty. Opposite events cancel out: garbaged and then valid again gives none. A change of
    // stamps before that pair survives it and leaves the relation modified.
    const std::pair<std::vector<QORIxoRelationEvent>, Status> cases[] = {
        {{Created, Synchronized}, Status::Created},
        {{Created, Garbaged}, Status::None},
        {{Valid}, Status::Created},
        {{Garbaged}, Status::Removed},
        {{Garbaged, Valid}, Status::None},
        {{StampsChanged, Garbaged, Valid}, Status::Modified},
        {{Deleted, Created}, Status::Replaced},
        {{Synchronized, Destroyed}, Status::Removed},
    };
    for (const auto& [events, expected] : cases) {
        QORIxoSingleSRLogStatus entry(events.front());
        std::for_each(events.begin() + 1, events.end(), [&](QORIxoRelationEvent event) { entry.Record(event); });
        EXPECT_EQ(entry.GetSRLogStatus(), expected) << testing::PrintToString(events);
    }
}

TEST(SemanticRelationData, KeepsEverythingThroughMarshallingAndRefusesACutBlock)
{
    QORPLMSemanticRelationData data(7, {"T", "Name", "Role", "Category"}, 2, -3);
    EXPECT_EQ(S_OK, data.SetIndexedSynchInfo(1, true, 99));
    EXPECT_EQ(S_OK, data.SetIndexedSynchStatus(1, QORPLMSynchroStatus::Substituted));
    data.SetPrivateAttributes({5, "Import", "Hub", {"a", "b"}, {"c", "d"}, false});
    data.SetDomains({{"attr_at_last", {{"T", {{"Length", 12}}, 3}}, QORPLMDomainStatus::Unsynchronized}});
    data.SetAttributes({{"Ext", {{"Colour", "red"}}}});
    QORBinary block;
    ASSERT_EQ(data.Marshalling(block), S_OK);

    QORPLMSemanticRelationData read;
    // Tries every cut, from an empty block to one byte short. Each has to fail and leave the data
    // not safe, and the first size that doesn't is printed.
    for (std::size_t size = 0; size < block.size(); ++size)
        ASSERT_EQ(read.Unmarshalling({block.data(), size}), E_FAIL) << size;
    EXPECT_FALSE(read.IsSafe());

    ASSERT_EQ(read.Unmarshalling(block), S_OK);
    EXPECT_EQ(read.GetUnicodeDump(), data.GetUnicodeDump());
    // Index 1 is the second entry, the one set before marshalling; the dump alone wouldn't name a
    // field that got lost.
    EXPECT_TRUE(read.GetSynchInfos()[1].synchronizable);
    EXPECT_THAT(read.GetPrivateAttributes().idsByAttribute, ElementsAre("c", "d"));
    EXPECT_FALSE(read.GetPrivateAttributes().synchroEnabled);
    EXPECT_EQ(read.GetDomains()[0].datas[0].values.Get("Length"), QORQuvAny(12));
    EXPECT_EQ(read.GetAttributes(), data.GetAttributes());
}

TEST(SemanticRelation, ACopyHoldsACopyOfTheContextOrNone)
{
    const QORPLMSemanticRelation plain({}, {1, {"T", "Name", "Role", "Category"}, 1, 0});
    QORPLMSemanticRelation input({}, {2, {"T", "Name", "Input", "Category"}, 1, 0});
    input.SetContextRelation(QORPLMSemanticRelation({}, {3, {"T", "Name", "Context", "Category"}, 1, 0}));

    QORPLMSemanticRelation copy = input;
    // Different addresses show that the copy has a context of its own, not a shared one.
    EXPECT_NE(&copy.GetCtxSRData(), &input.GetCtxSRData());
    EXPECT_EQ(copy.GetCtxSRData().GetIDRel(), 3u);
    // Assigning goes both ways: a relation without context removes the one held, and the next
    // assignment brings one back. The move at the end has to carry it along.
    copy = plain;
    EXPECT_FALSE(copy.IsContextual());
    EXPECT_EQ(copy.GetSRData().GetIDRel(), 1u);
    copy = input;
    ASSERT_TRUE(copy.IsContextual());
    EXPECT_EQ(copy.GetCtxSRData().GetIDRel(), 3u);
    EXPECT_EQ(QORPLMSemanticRelation(std::move(copy)).GetCtxSRData().GetIDRel(), 3u);
}

}  // namespace
