/*
 * Measures four steps in the life of an assembly's links: indexing the names, saving the document,
 * opening it again and binding the indexes to objects. MakeTargets loads the parts that supply the
 * names, RunOnce takes those names through the four steps, and Measure keeps the resulting rounds
 * by number of names. The figures share these rounds, so the first to ask for a number pays for
 * the measuring and later ones merely pick another step.
 */
#include "support/Figures.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/modeler/FeatureContainer.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/naming/link_table/QORIDocLinkManager.h"

#include <algorithm>
#include <map>
#include <vector>

using namespace varnholt::bench;

namespace {

// The number of documents is the same for both sizes: 10'000 names make 10 per document and
// 100'000 make 100. A count that is not a multiple of it would lose its remainder in MakeTargets.
constexpr std::size_t kDocuments = 1'000;
constexpr std::size_t kFewNames = 10'000;
constexpr std::size_t kManyNames = 100'000;

// The fields have one type, so that a pointer to member can choose the step in Measure.
struct Times {
    double indexing, saving, reading, binding;
};

// The name is set once, by MakeTargets. RunOnce fills in the index and the light name anew each
// time, and binds with them.
struct Link {
    _SEQUENCE_octet name;
    int index = 0;
    _SEQUENCE_octet lightName = {};
};

QORDocument& NewDocument(const char* type)
{
    QORDocument* document = nullptr;
    Require(QORDocumentServices::New(type, document) == S_OK, "New");
    return *document;
}

/// Loaded targets: each document has ten features in each of its containers, so a tenth of the names are new roots.
std::vector<Link> MakeTargets(std::size_t count)
{
    std::vector<Link> links;
    for (std::size_t d = 0; d < kDocuments; ++d) {
        QORDocument& part = NewDocument("QORPart");
        for (std::size_t i = 0; i < count / kDocuments; ++i) {
            // With 100 names per document, i / 10 runs from 0 to 9, which gives body0 to body9
            // with ten faces each.
            auto* container = varnholt::host::FeatureContainer::Of(part, "body" + std::to_string(i / 10));
            links.push_back({container->AddFeature("face")->GetName_B(QORNameKind::Complete)});
        }
    }
    return links;
}

Times RunOnce(std::vector<Link>& links)
{
    const std::string path = ScratchFolder() + "/all.QORProduct";
    QORDocument* assembly = &NewDocument("QORProduct");
    QORIDocLinkManager_var manager = assembly;
    Times times;
    times.indexing = SecondsOnce([&] {
        for (Link& link : links) {
            Require(manager->GetIndexLightName(link.name, link.index, link.lightName) == S_OK, "GetIndexLightName");
            // Takes the index that the call above has just set, so the two cannot change places.
            Require(manager->AddRefForLink(link.index, QORLinkRefMode::Persistent) == S_OK, "AddRefForLink");
        }
    });
    times.saving = SecondsOnce([&] { Require(QORDocumentServices::SaveAs(*assembly, path) == S_OK, "SaveAs"); });
    // The assembly is taken out of the session first, so that Open has to read the file instead of
    // meeting a loaded document.
    Require(QORDocumentServices::Remove(*assembly) == S_OK, "Remove");
    times.reading = SecondsOnce([&] { Require(QORDocumentServices::Open(path, assembly) == S_OK, "Open"); });
    // Open has set assembly to another document, and the manager must follow it before the
    // binding.
    manager = assembly;
    times.binding = SecondsOnce([&] {
        QORILinkableObject_var object;
        for (const Link& link : links)
            Require(manager->Bind(link.index, link.lightName, object) == S_OK, "Bind");
    });
    Require(QORDocumentServices::Remove(*assembly) == S_OK, "Remove");
    return times;
}

/// The median time of one step with that many names. The four steps are measured together, once.
double Measure(std::size_t count, double Times::*step)
{
    static std::map<std::size_t, std::vector<Times>> measured;
    std::vector<Times>& rounds = measured[count];
    if (rounds.empty()) {
        varnholt::host::StartModeler();
        QORSession* session = nullptr;
        Require(SUCCEEDED(Create_Session("bench", session)), "Create_Session");
        std::vector<Link> links = MakeTargets(count);
        // A first round whose times are dropped, so that one-time costs stay out of the five that
        // count.
        RunOnce(links);
        while (rounds.size() < 5)
            rounds.push_back(RunOnce(links));
        Delete_Session("bench");
    }
    // Sorts whole rounds by the chosen step, so the four times of a round stay together and
    // another step can sort them again. Of five rounds, index 2 is the median.
    std::ranges::sort(rounds, {}, step);
    return rounds[rounds.size() / 2].*step;
}

double GrowthOf(double Times::*step)
{
    return Measure(kManyNames, step) / Measure(kFewNames, step);
}

}  // namespace

QOR_FIGURE(index_and_bind_units, 12)
{
    // Seconds for one name, indexed once and bound once. The two medians are taken separately and
    // may come from different rounds.
    return Units((Measure(kManyNames, &Times::indexing) + Measure(kManyNames, &Times::binding)) / kManyNames);
}

QOR_FIGURE(indexing_growth, 15)
{
    return GrowthOf(&Times::indexing);
}

QOR_FIGURE(saving_growth, 15)
{
    return GrowthOf(&Times::saving);
}

QOR_FIGURE(reading_growth, 15)
{
    return GrowthOf(&Times::reading);
}

QOR_FIGURE(binding_growth, 15)
{
    return GrowthOf(&Times::binding);
}
