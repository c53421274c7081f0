#include "support/RepositoryTest.h"
#include "varnholt/links/diagnostics/QORTyxLinkDoctor.h"
#include "varnholt/platform/identifiers/QORPLMIdentificationAccessToolbox.h"

namespace varnholt::test {
namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

using LinkDoctor = RepositoryTest;

TEST_F(LinkDoctor, ReportsALinkFromAComponentToADocumentOutsideTheRepository)
{
    const QORComponentId plate = NewRepresentation("Plate");
    QORDocument& loose = NewDocument();
    Feature& hole = AddFeature(loose, "hole");
    SaveAs(loose, "loose.QORPart");
    ASSERT_EQ(FeatureOf(plate).SetLink("drill", &hole), S_OK);
    const std::string notCompliant =
        "[Link Doctor diagnostic] : IMPORTANT ! Session data NOT compliant with Zil PLM Save. Failure expected.\n";

    // The symbol is wrong, but a listener that repairs nothing only learns that the save will fail.
    QORTyxLinkDoctorListener_NoRelationSymbol summary;
    EXPECT_EQ(QORTyxLinkDoctor().Run(summary), S_OK);
    EXPECT_EQ(summary.GetReport(), notCompliant);

    // With the links checked one by one, the offending one is named.
    QORPLMIdentificationAccessToolbox::OverrideActivation("LinkDoctor_ReportTicketError", true);
    QORTyxLinkDoctorListener_NoRelationSymbol detailed;
    EXPECT_EQ(QORTyxLinkDoctor().Run(detailed), S_OK);
    const std::string report = detailed.GetReport().ToStdString();
    EXPECT_THAT(report, StartsWith("[Link Doctor diagnostic] : Pointing outside Zil Repository. id 1 ("));
    EXPECT_THAT(report, HasSubstr(") inside TYX link table of document 'Plate'"));
    EXPECT_THAT(report, HasSubstr("loose.QORPart"));
    EXPECT_THAT(report, EndsWith(".\n" + notCompliant));
    QORPLMIdentificationAccessToolbox::OverrideActivation("LinkDoctor_ReportTicketError", false);
}

}  // namespace
}  // namespace varnholt::test
