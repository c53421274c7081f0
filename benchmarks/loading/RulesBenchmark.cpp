#include "support/Figures.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/repository/Repository.h"
#include "varnholt/loading/rules/QORTyxLoadingModeComputation.h"
#include "varnholt/loading/rules/QORTyxLoadingModeRule.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"

using namespace varnholt;
using namespace varnholt::bench;

namespace {

/// Gives modes to representations that each have a rule of their own, among rules of every other kind.
double SecondsToComputeModes(std::size_t count)
{
    const host::Repository repository(ScratchFolder() + "/rules");
    QORSession* session = nullptr;
    Require(SUCCEEDED(Create_Session("benchmark", session)), "start a session");

    const auto product = ProductStructure::Authoring();
    QORTyxLoadingModeComputation rules;
    Require(SUCCEEDED(rules.AddRule(QORTyxDefaultLoadingModeRule("PLM_Mode")))
                && SUCCEEDED(rules.AddRule(QORTyxLoadingModeByTypeRule("fea", "AuthoringVisu_Mode")))
                && SUCCEEDED(
                    rules.AddRule(QORTyxLoadingModeRuleByCompletionLevel(QORPLMCompletionLevel_Light, "PLM_Mode"))),
            "add a rule");
    std::vector<QORComponentId> representations;
    for (std::size_t i = 0; i < count; ++i) {
        const QORComponentId& made = representations.emplace_back(product.CreateRepresentation("Part"));
        Require(SUCCEEDED(host::Repository::CreateAuthoringStream(made, i % 2 ? "fea" : "QORPart")), "make a document");
        if (i % 3 == 0)
            Require(SUCCEEDED(rules.AddRule(QORTyxLoadingModeByPLMIdRule(made.GetPLMID(), "AuthoringFullEdit_Mode"))),
                    "add a rule");
        if (i % 6 == 2)  // a part that the default rule gives "PLM_Mode", which the minimum raises
            Require(SUCCEEDED(rules.AddRule(QORTyxLoadingModeByPLMIdConstraintRule(made.GetPLMID(), "Authoring_Mode"))),
                    "add a rule");
    }

    // Each object is asked several times in a row, so that what is measured is the lookup and not the first touch of
    // the object's memory, which a session of ten times the objects holds out of the caches.
    constexpr int kRepeats = 20;
    const double seconds = Seconds([&] {
        for (const QORComponentId& representation : representations) {
            for (int repeat = 0; repeat < kRepeats; ++repeat) {
                const QORTyxComponentStreamsAccess access(representation);
                QORTyxLoadingModeObjectInfos infos(access);
                QORUnicodeString mode;
                Require(SUCCEEDED(QORTyxLoadingModeComputation::FillObjectInfos(infos))
                            && SUCCEEDED(rules.Compute(infos, 1, mode)),
                        "compute a mode");
            }
        }
    });
    Require(SUCCEEDED(Delete_Session("benchmark")), "end the session");
    return seconds;
}

}  // namespace

QOR_FIGURE(rule_lookup_growth, 15)
{
    return SecondsToComputeModes(20'000) / SecondsToComputeModes(2'000);
}
