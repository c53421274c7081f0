// A solver bound to an object is filed under the object's address, and through its bound link holds the object until it
// is unbound, so no object made later can take that address while it is filed there. Each way in which the object dies
// takes its symbolic link along and unbinds the solver at once: it is filed by its name from then on, and an object
// made later gets a solver of its own.

#include "support/SavedTargetTest.h"
#include "varnholt/document/object/QORIUnload.h"
#include "varnholt/host/modeler/History.h"
#include "varnholt/naming/solvers/QORLinkSolverTable.h"

#include <functional>
#include <optional>
#include <string>

using namespace varnholt;
using namespace varnholt::test;
using Status = QORLinkSolver::Status;

namespace {

class BoundSolvers : public SavedTargetTest {};

TEST_F(BoundSolvers, HoldTheirObjectThroughItsDeathUntilTheyAreUnbound)
{
    using History = std::optional<host::History>;
    struct Death {
        const char* what;
        /// The feature that dies, in the part opened from its file.
        std::function<Feature&(QORDocument&, History&)> victim;
        std::function<void(QORDocument&, Feature&, History&)> kill;
        bool rootDies = false;  // with the feature, the object that a table of roots files its solver under
    };
    const auto inner = [](QORDocument& part, History&) -> Feature& { return GetFeature(part, "inner"); };
    const auto made = [](QORDocument& part, History& history) -> Feature& {
        Require(history->Begin("make"), "Begin");
        return AddFeature(part, "made", 3);
    };
    const Death kDeaths[] = {
        {"deleted", inner, [](QORDocument&, Feature& dying, History&) { Require(dying.Delete(), "Delete"); }},
        {"deleted with its parent", inner,
         [](QORDocument&, Feature& dying, History&) { Require(dying.GetParent()->Delete(), "Delete"); }},
        {"deleted by a command that the history then forgets", inner,
         [](QORDocument&, Feature& dying, History& history) {
             Require(history->Begin("delete"), "Begin");
             Require(dying.Delete(), "Delete");
             history.reset();
         }},
        {"made by a command that is undone", made,
         [](QORDocument&, Feature&, History& history) { Require(history->Undo(), "Undo"); }},
        {"made by a command that is undone and forgotten", made,
         [](QORDocument&, Feature&, History& history) {
             Require(history->Undo(), "Undo");
             history.reset();
         }},
        {"in a removed document", inner,
         [](QORDocument& part, Feature&, History&) { Require(QORDocumentServices::Remove(part), "Remove"); }, true},
        {"in an unloaded document", inner,
         [](QORDocument& part, Feature&, History&) { Require(QORIUnload_var(&part)->Unload(), "Unload"); }, true},
    };
    for (const Death& death : kDeaths) {
        for (const bool roots : {false, true}) {
            SCOPED_TRACE(std::string(death.what) + (roots ? ", a table of roots" : ""));
            RestartSession();
            History history(std::in_place);
            QORDocument& part = Open(kPart);
            Feature& dying = death.victim(part, history);
            QORLinkSolverTable table(roots, nullptr, true, false);
            QORLinkSolver* const solver = table.Get(&dying);
            ASSERT_EQ(solver->GetStatus(), Status::Bound);
            QORBaseUnknown* const filedUnder = solver->GetPointedObject();
            ASSERT_EQ(table.FindFiled(filedUnder), solver);

            death.kill(part, dying, history);
            if (!roots || death.rootDies) {
                EXPECT_NE(solver->GetStatus(), Status::Bound) << "the solver still leads to the dead object";
            } else {
                EXPECT_EQ(solver->GetPointedObject(), filedUnder) << "the root lives on";
            }

            if (!history)
                history.emplace();
            Require(history->Begin("more"), "Begin");  // changes wait for one after an undo
            QORDocument& other = NewDocument();
            for (int i = 0; i < 20; ++i) {
                Feature& later = AddFeature(other, "later", i);
                EXPECT_EQ(table.FindFiled(&later), nullptr);
                EXPECT_NE(table.Get(&later), solver);
            }
            EXPECT_TRUE(table.CheckCoherence());
            table.RemoveAll();
        }
    }
}

}  // namespace
