/*
 * Checks that the symbolic link of an object knows which objects point at it, and that this
 * survives the link being built anew. In each test, features of a drawing point at a feature of a
 * part through SetLink, and the part's feature is then asked from its own end through Locate. The
 * first test narrows the answer with filters until UntieLink empties it. The other two replace the
 * link with UpdateSymbolName, one between two readings and one in the middle of a visit.
 */
#include "support/SessionTest.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/links/objects/QORTyxLinkIterator.h"
#include "varnholt/naming/services/QORTyxFilterOnInverseLink.h"
#include "varnholt/naming/solvers/QORLinkResolutionSpace.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"

namespace varnholt::test {
namespace {

using InverseLinks = SessionTest;
using enum QORTyxFilterOnInverseLink::LinkType;

TEST_F(InverseLinks, SourcesAreListedThroughTheFilterUntilTheyAreUntied)
{
    QORDocument &part = NewDocument(), &drawing = NewDocument();
    const DocumentLock inUse(&part);
    Feature &hole = AddFeature(part, "hole"), &view = AddFeature(drawing, "view"), &note = AddFeature(drawing, "note");
    ASSERT_EQ(view.SetLink("shows", &hole), S_OK);
    ASSERT_EQ(note.SetLink("about", &hole), S_OK);
    QORSymbolicLink& link = *QORSymbolicLink::Locate(&hole);
    const auto sources = [&](const QORTyxFilterOnInverseLink& filter) {
        QORListValQORBaseUnknown_var list;
        const HRESULT result = link.GetInverseLinks(list, filter);
        // The result must agree with the list, so each filter below also checks the code returned
        // for an empty answer.
        EXPECT_EQ(result, YesOrNo(!list.IsEmpty()));
        return list.Items();
    };
    using Objects = std::vector<QORBaseUnknown_var>;
    EXPECT_EQ(sources({nullptr, Attribute, false}), (Objects{&view, &note}));
    // Both conditions must hold: view and note pass the type, but view points through "shows", so
    // "about" leaves note alone.
    EXPECT_EQ(sources({view.IsA(), All, false, "about"}), Objects{&note});
    EXPECT_EQ(sources({nullptr, Import, false}), Objects{});
    EXPECT_EQ(sources({"QORDocument", All, false}), Objects{});

    int visited = 0;
    QORSymbolicLink::OnInversesLinksOnDoc(
        &part, [&](QORTyxLinkInterface&) { ++visited; }, false);
    EXPECT_EQ(visited, 2);
    // SetLink has entered this link already, so adding it again changes nothing and answers
    // S_FALSE.
    EXPECT_EQ(link.AddInverseLink(&view.GetLink("shows")->GetLinkInterface()), S_FALSE);

    link.UntieLink();
    EXPECT_EQ(sources({nullptr, All, true}), Objects{});
    // Untying took the entry out, so there is nothing left to remove; the pointing side is
    // untouched and still leads to the hole.
    EXPECT_EQ(link.RemoveInverseLink(&view.GetLink("shows")->GetLinkInterface()), E_FAIL);
    EXPECT_EQ(Follow(view, "shows"), &hole);
}

TEST_F(InverseLinks, ALinkBuiltAnewKeepsWhatPointsAtItsObject)
{
    QORDocument &part = NewDocument(), &drawing = NewDocument();
    Feature &hole = AddFeature(part, "hole"), &view = AddFeature(drawing, "view");
    ASSERT_EQ(view.SetLink("shows", &hole), S_OK);
    // The reference keeps the former link alive after it is replaced, so its address cannot be
    // reused and the comparison below stays meaningful.
    const QORRef<QORSymbolicLink> former = QORSymbolicLink::Locate(&hole);
    const auto sources = [](QORSymbolicLink& link) {
        QORListValQORBaseUnknown_var list;
        EXPECT_EQ(link.GetInverseLinks(list, {nullptr, All, false}), S_OK);
        return list.Items();
    };

    // Refused inside a visit of the table, the rebuild leaves the former link with what points at it.
    EXPECT_EQ(
        QORLinkResolutionSpace::GetLinkResolutionSpace()->GetSymbolicLinkTable().VisitOnDocLinks(
            &part, [&](QORSymbolicLink&) { EXPECT_EQ(QORSymbolicLink::UpdateSymbolName(&hole, nullptr), E_FAIL); }),
        S_OK);
    EXPECT_EQ(QORSymbolicLink::Locate(&hole), former.Get());
    EXPECT_EQ(sources(*former), std::vector<QORBaseUnknown_var>{&view});

    // Outside the visit the same call succeeds, and builds a new link although the hole's
    // identifier was not changed.
    EXPECT_EQ(QORSymbolicLink::UpdateSymbolName(&hole, nullptr), S_OK);
    QORSymbolicLink* link = QORSymbolicLink::Locate(&hole);
    ASSERT_NE(link, former.Get());
    EXPECT_EQ(sources(*link), std::vector<QORBaseUnknown_var>{&view});
    EXPECT_EQ(Follow(view, "shows"), &hole);
}

TEST_F(InverseLinks, AVisitThatBuildsTheLinkAnewGoesOnOverWhatPointsAtItsObject)
{
    QORDocument &part = NewDocument(), &drawing = NewDocument();
    Feature &hole = AddFeature(part, "hole"), &view = AddFeature(drawing, "view"), &note = AddFeature(drawing, "note");
    ASSERT_EQ(view.SetLink("shows", &hole), S_OK);
    ASSERT_EQ(note.SetLink("about", &hole), S_OK);
    const QORRef<QORSymbolicLink> former = QORSymbolicLink::Locate(&hole);

    std::vector<QORBaseUnknown_var> visited;
    former->VisitInverLinks(
        [&](QORTyxLinkInterface& link) {
            visited.push_back(link.GetPointingObject());
            // Rebuilds once only: the size is 1 after view and 2 after note.
            if (visited.size() == 1) {
                EXPECT_EQ(QORSymbolicLink::UpdateSymbolName(&hole, nullptr), S_OK);
            }
        },
        false);
    // A visit that began again would list view twice, and one that stopped at the rebuild would
    // miss note.
    EXPECT_EQ(visited, (std::vector<QORBaseUnknown_var>{&view, &note}));
    EXPECT_NE(QORSymbolicLink::Locate(&hole), former.Get());
}

}  // namespace
}  // namespace varnholt::test
