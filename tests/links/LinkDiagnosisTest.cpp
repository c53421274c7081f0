/*
 * Checks three diagnostic helpers: the link doctor, the chain of external link snapshots and the
 * synchro stamps of virtual objects. The first test needs the documents of its fixture; the other
 * two build all they use themselves. The stamp test sends its requests through one lambda, so that
 * each form of request becomes one expected result and text.
 */
#include "LinkTest.h"
#include "varnholt/links/diagnostics/QORTyxExternalLinkSnapshot.h"
#include "varnholt/links/diagnostics/QORTyxLinkDoctor.h"
#include "varnholt/virtual_objects/descriptors/PLMTyxVirtualObjectDescriptorImpl.h"
#include "varnholt/virtual_objects/descriptors/VOSynchroStamps.h"

namespace varnholt::test {
namespace {

using LinkDiagnosisTest = LinkTest;

// Answers nothing about a link, so that only the chaining of the base class is at work.
class EmptySnapshot : public QORTyxExternalLinkSnapshot {
    HRESULT GetPointingDocId(QORIDocId*&) const override { return E_FAIL; }
    HRESULT GetPointingEntity(QORTyxPointingEntitySnapshot&) const override { return E_FAIL; }
    HRESULT GetPointedEntity(QORTyxPointedEntitySnapshot&) const override { return E_FAIL; }
    HRESULT GetContainerName(QORUnicodeString&) const override { return E_FAIL; }
    int GetLinkType() const override { return 0; }
    int GetSymbolIndex() const override { return 0; }
    bool CanBeIsolated() const override { return false; }
    HRESULT Isolate() override { return E_FAIL; }
};

TEST_F(LinkDiagnosisTest, TheDoctorLeavesLinksBetweenFilesAlone)
{
    Point(NewSource(), m_first);
    QORTyxLinkDoctorListener_NoRelationSymbol listener;
    EXPECT_EQ(QORTyxLinkDoctor().Run(listener), S_OK);
    EXPECT_EQ(listener.GetReport(), "");
}

TEST(ExternalLinkSnapshotTest, ALongChainIsFreedWithoutRecursion)
{
    QORRef<QORTyxExternalLinkSnapshot> head;
    for (int i = 0; i < 200'000; ++i) {
        const auto snapshot = QORMakeRef<EmptySnapshot>();
        // The former head becomes the next of the new snapshot, so the last one made heads the
        // chain.
        snapshot->Next(head.Get());
        head = snapshot;
    }
    // This reference keeps the second snapshot when the head goes, so the release must stop there
    // and leave the third reachable.
    const auto second = QORRef<QORTyxExternalLinkSnapshot>::Adopt(++*head);
    head = nullptr;
    EXPECT_TRUE(QORRef<QORTyxExternalLinkSnapshot>::Adopt(++*second));
}

TEST(VOSynchroStampTest, AnswersEachFormOfRequest)
{
    EXPECT_EQ(ComputePositionStamp({}), -142055834);

    const auto descriptor = QORMakeRef<PLMTyxVirtualObjectDescriptorImpl>(QORComponentId());
    const QORVOTargetStamp target = [](QORQuvAny& version, QORQuvAny& stamp) {
        version = QORQuvAny::FromOctet(1);
        stamp = 7;
        return S_OK;
    };
    const auto answer = [&](std::initializer_list<std::uint8_t> octets) {
        QORQuvAny request = QORQuvAny::EmptyList();
        for (const std::uint8_t octet : octets)
            request.Append(QORQuvAny::FromOctet(octet));
        QORQuvAny stamp;
        const HRESULT result =
            AnswerVOSynchroStampRequest(*descriptor, target, QORVOStampMode::Both, 0, request, stamp);
        return std::pair(result, (request.GetString() + " " + stamp.GetString()).ToStdString());
    };
    // The target gives version 1 and stamp 7. The request is rewritten in place, so its text is
    // compared too: 0 becomes 2,1 with stamps 0,7, and 1 stays 1 with stamp 7.
    EXPECT_EQ(answer({0}), std::pair(S_OK, std::string("2,1 0,7")));
    EXPECT_EQ(answer({1}), std::pair(S_OK, std::string("1 7")));
    EXPECT_EQ(answer({3}).first, E_INVALIDARG);
    EXPECT_EQ(answer({2, 0, 0}).first, E_FAIL);
}

}  // namespace
}  // namespace varnholt::test
