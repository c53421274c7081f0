/*
 * Runs the link doctor on a session where a representation in the repository points at a document
 * saved outside it, and checks what is reported and repaired. The doctor works through a listener:
 * it tells its progress, lets Decide go through the errors, and hands the outcome to Report. One
 * listener comes from the library and repairs nothing; RepairingListener agrees to the repairs and
 * records what it hears. The activations are set through a static function and not through the
 * doctor, so each test that switches one on switches it off again at its end.
 */
#include "support/RecordingSource.h"
#include "support/RepositoryTest.h"
#include "varnholt/links/diagnostics/QORTyxLinkDoctor.h"
#include "varnholt/platform/identifiers/QORPLMIdentificationAccessToolbox.h"

#include <cstdint>
#include <type_traits>
#include <utility>

namespace varnholt::test {
namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

class LinkDoctor : public RepositoryTest {
protected:
    /// A representation "Plate" whose link "drill" points at a feature of a document saved outside the repository.
    QORComponentId LinkAPlateToAHoleOutsideTheRepository()
    {
        // The plate belongs to the repository, while the other document is an ordinary one saved
        // to a file. Saving it gives it the name loose.QORPart, which the detailed report quotes.
        const QORComponentId plate = NewRepresentation("Plate");
        QORDocument& loose = NewDocument();
        Feature& hole = AddFeature(loose, "hole");
        SaveAs(loose, "loose.QORPart");
        EXPECT_EQ(FeatureOf(plate).SetLink("drill", &hole), S_OK);
        return plate;
    }

    // A deque does not move its elements when it grows at the end, so a source keeps its address
    // while further links are made. A vector could move them.
    std::deque<RecordingSource> m_sources;
};

TEST_F(LinkDoctor, ReportsALinkFromAComponentToADocumentOutsideTheRepository)
{
    const QORComponentId plate = LinkAPlateToAHoleOutsideTheRepository();
    // This line is the whole of the short report and the end of the detailed one.
    const std::string notCompliant =
        "[Link Doctor diagnostic] : IMPORTANT ! Session data NOT compliant with Zil PLM Save. Failure expected.\n";

    // The symbol is wrong, but a listener that repairs nothing only learns that the save will fail.
    QORTyxLinkDoctorListener_NoRelationSymbol summary;
    EXPECT_EQ(QORTyxLinkDoctor().Run(summary), S_OK);
    EXPECT_EQ(summary.GetReport(), notCompliant);

    // With the links checked one by one, the offending one is named.
    QORPLMIdentificationAccessToolbox::OverrideActivation("LinkDoctor_ReportTicketError", true);
    // A second listener takes the second run, so its report holds nothing of the first.
    QORTyxLinkDoctorListener_NoRelationSymbol detailed;
    EXPECT_EQ(QORTyxLinkDoctor().Run(detailed), S_OK);
    const std::string report = detailed.GetReport().ToStdString();
    // The check stops at the opening parenthesis because the link type follows there, which the
    // next test covers.
    EXPECT_THAT(report, StartsWith("[Link Doctor diagnostic] : Pointing outside Zil Repository. id 1 ("));
    EXPECT_THAT(report, HasSubstr(") inside TYX link table of document 'Plate'"));
    EXPECT_THAT(report, HasSubstr("loose.QORPart"));
    EXPECT_THAT(report, EndsWith(".\n" + notCompliant));
    QORPLMIdentificationAccessToolbox::OverrideActivation("LinkDoctor_ReportTicketError", false);
}

TEST_F(LinkDoctor, NamesTheLinkTypeOfAnOffendingLinkAndMarksATypeOutsideItsTable)
{
    const QORComponentId plate = NewRepresentation("Plate");
    QORDocument& loose = NewDocument();
    Feature& hole = AddFeature(loose, "hole");
    SaveAs(loose, "loose.QORPart");
    // Each case is a link type and the name expected for it. 12 is the last type in the table,
    // though its name is "Undefined", and 13 is the first outside it, so the two pin the edge. 200
    // shows that a type far outside gets the same dashes.
    const std::pair<unsigned, const char*> cases[] = {
        {5, "FeatModeler_tk_External"}, {12, "Undefined"}, {13, "---"}, {200, "---"}};
    std::vector<std::string> expected;
    for (const auto& [type, name] : cases) {
        RecordingSource& source = m_sources.emplace_back(FeatureOf(plate), "drill " + std::to_string(type));
        // The source carries the type, so it has to be set before the link is made from it.
        source.linkType = type;
        ASSERT_EQ(QORTyxLink::CreateLink(QORILinkableObject_var(&hole).Get(), source), S_OK);
        // The id is known only once the link exists. For type 13 the piece reads "id", the number
        // of the link, then "(---) inside TYX link table".
        expected.push_back("id " + std::to_string(source.link->GetId()) + " (" + name + ") inside TYX link table");
    }

    QORPLMIdentificationAccessToolbox::OverrideActivation("LinkDoctor_ReportTicketError", true);
    QORTyxLinkDoctorListener_NoRelationSymbol listener;
    EXPECT_EQ(QORTyxLinkDoctor().Run(listener), S_OK);
    QORPLMIdentificationAccessToolbox::OverrideActivation("LinkDoctor_ReportTicketError", false);
    for (const std::string& line : expected)
        EXPECT_THAT(listener.GetReport().ToStdString(), HasSubstr(line));
}

/// Has every error repaired, and keeps what it was told.
class RepairingListener final : public QORTyxLinkDoctorListener {
public:
    // Phase and percentage go into one list, so a test can check the order of the phases along
    // with the steps. A call for Phase::Repair with 50 becomes "repair 50"; another phase is
    // written as diagnosis.
    void OnProgress(int percentage, Phase phase) override
    {
        progress.push_back((phase == Phase::Repair ? "repair " : "diagnosis ") + std::to_string(percentage));
    }
    // Agrees to the repairs by answering S_OK. The loop only collects the proposals, and ends when
    // nextError answers null.
    HRESULT Decide(QORTyxLinkDoctorGlobalStatus& status) override
    {
        while (const QORTyxLinkDoctorErrorStatus* error = status.nextError()) {
            QORUnicodeString proposal;
            error->GetRepairProposal(proposal);
            proposals.push_back(proposal.ToStdString());
        }
        return S_OK;
    }
    // Goes through the errors once more, after Decide has already reached their end. The isolation
    // test expects a flag here, so the walk has to begin at the first error again.
    void Report(QORTyxLinkDoctorGlobalStatus& status) override
    {
        checked = status.numberOfLinkChecked();
        repaired = status.numberOfLinkRepaired();
        allRepaired = status.areAllErrorRepaired();
        while (const QORTyxLinkDoctorErrorStatus* error = status.nextError())
            repairedFlags.push_back(error->IsRepaired());
    }

    std::vector<std::string> progress;
    std::vector<std::string> proposals;
    unsigned checked = 0;
    unsigned repaired = 0;
    bool allRepaired = false;
    std::vector<unsigned char> repairedFlags;  // as each error answers, a number
};

TEST_F(LinkDoctor, IsolatesTheLinkThatLeavesTheRepositoryWhenItsListenerAgrees)
{
    const QORComponentId plate = LinkAPlateToAHoleOutsideTheRepository();

    QORPLMIdentificationAccessToolbox::OverrideActivation("LinkDoctor_ReportTicketError", true);
    RepairingListener listener;
    EXPECT_EQ(QORTyxLinkDoctor().Run(listener), S_OK);
    EXPECT_EQ(listener.proposals, std::vector<std::string>{"[Link Doctor repair proposal] : Link isolation."});
    EXPECT_EQ(listener.checked, 1u);
    EXPECT_EQ(listener.repaired, 1u);
    EXPECT_TRUE(listener.allRepaired);
    static_assert(std::is_same_v<decltype(std::declval<QORTyxLinkDoctorErrorStatus>().IsRepaired()), unsigned char>);
    EXPECT_EQ(listener.repairedFlags, std::vector<unsigned char>{1});
    // The diagnosis is finished before the repair begins. Its steps are thirds cut to whole
    // numbers, so two thirds give 66 and not 67; the repair goes by halves.
    EXPECT_EQ(listener.progress, (std::vector<std::string>{"diagnosis 0", "diagnosis 33", "diagnosis 66",
                                                           "diagnosis 100", "repair 0", "repair 50", "repair 100"}));
    // Isolation takes the link off the attribute, so the plate no longer has one there.
    EXPECT_EQ(FeatureOf(plate).GetLink("drill"), nullptr);

    // Nothing is left to repair.
    QORTyxLinkDoctorListener_NoRelationSymbol again;
    EXPECT_EQ(QORTyxLinkDoctor().Run(again), S_OK);
    // Even the line about compliance is gone, which the same kind of listener gives while the
    // wrong link exists.
    EXPECT_EQ(again.GetReport(), "");
    // Starts at -1, so the 0 expected below must have been written by GetStatus.
    std::int32_t status = -1;
    EXPECT_EQ(again.GetStatus(status), S_OK);
    EXPECT_EQ(status, 0);
    QORPLMIdentificationAccessToolbox::OverrideActivation("LinkDoctor_ReportTicketError", false);
}

TEST_F(LinkDoctor, ANeutralizedReportHasNoErrorsButStillTellsHowManyLinksWereChecked)
{
    const QORComponentId plate = LinkAPlateToAHoleOutsideTheRepository();

    QORPLMIdentificationAccessToolbox::OverrideActivation("LinkDoctor_ReportTicketError", true);
    QORPLMIdentificationAccessToolbox::OverrideActivation("NeutralizeLinkDoctorReporting", true);
    RepairingListener listener;
    // The same link and listener give one flag and one repaired link in the test above. Here
    // Decide still gets its proposal, so the empty list and the 0 come from the neutralized report
    // and not from an error that was missed.
    EXPECT_EQ(QORTyxLinkDoctor().Run(listener), S_OK);
    EXPECT_EQ(listener.proposals.size(), 1u) << "the decision saw the error";
    EXPECT_EQ(listener.repairedFlags, std::vector<unsigned char>{}) << "the report has none";
    EXPECT_EQ(listener.repaired, 0u);
    EXPECT_EQ(listener.checked, 1u);
    QORPLMIdentificationAccessToolbox::OverrideActivation("NeutralizeLinkDoctorReporting", false);
    QORPLMIdentificationAccessToolbox::OverrideActivation("LinkDoctor_ReportTicketError", false);
}

}  // namespace
}  // namespace varnholt::test
