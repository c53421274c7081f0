#include "support/RelationTest.h"
#include "support/StoredBytes.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/platform/components/QORProxyTransaction.h"
#include "varnholt/relations/complementary_data/QORTyxComplementaryData.h"
#include "varnholt/relations/tables/QORTyxComponentLinkTable.h"
#include "varnholt/relations/tables/QORTyxComponentTablesMediator.h"

namespace varnholt::test {
namespace {

using namespace stored;

constexpr HRESULT kOpenIncident = HR_RELATION_ViewDisagreesWithLinks;

/// The stored symbols of a document of A.
class ComplementaryData : public RelationTest {
protected:
    /// One symbol, of the relation `relationId`.
    static std::string StreamOf(std::uint32_t relationId)
    {
        return "\1#*CD" + U16(1) + U32(1) + U16(3) + U16(2) + U32(1) + "N" + U32(1) + U16(0)
               + CompleteName("u", "", "ZYREX", "") + U32(relationId) + Counted("") + Counted("Default")
               + Counted("Reference");
    }

    HRESULT Inject(const QORComponentId& pointing, std::uint32_t relationId) const
    {
        const std::string bytes = StreamOf(relationId);
        QORTyxStreamHelper stream(QORWQuvBinaryStream::CreateMemoryStream(bytes.data(), bytes.size()));
        QORTyxComplementaryData view;
        EXPECT_EQ(view.Unstream(stream), S_OK);
        return view.Inject(*m_document->GetDocumentProperty(true), pointing);
    }

    std::size_t CountSymbols() const { return m_document->GetDocumentProperty(true)->GetSymbols().size(); }
};

TEST_F(ComplementaryData, ASymbolOfAMissingRelationFailsTheOpenUntilASwitchHasBeenSeenRecovering)
{
    QORTyxComponentLinkTable& table = Table(m_a);
    EXPECT_EQ(Inject(m_a, 5), kOpenIncident);
    EXPECT_FALSE(IncidentKeys().empty());
    {
        const ScopedProxyTransaction recovering({}, QorPLMTransactionSwitch);
        recovering->SetState(QORProxyTransaction::State::Recovering);
        EXPECT_EQ(Inject(m_a, 5), S_OK);
        EXPECT_EQ(table.GetMediator().GetRecovery(), QORIxoRelationalRecovery::ViewIncomplete);
        EXPECT_EQ(Inject({}, 5), S_OK) << "a document outside any component";
    }
    EXPECT_EQ(Inject(m_a, 5), S_OK) << "for the life of the process";
    EXPECT_EQ(CountSymbols(), 0u);
}

}  // namespace
}  // namespace varnholt::test
