// An assembly whose features point, through their attributes, at a hundred features in each of many parts: the links
// are made, saved with the assembly, and bound again in a new session, which opens every part. None of these may cost
// more than a few units a link, nor time in proportion to the other documents.

#include "support/Figures.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/modeler/Feature.h"
#include "varnholt/host/modeler/FeatureContainer.h"
#include "varnholt/host/modeler/Modeler.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace varnholt::bench;
using varnholt::host::Feature;
using varnholt::host::FeatureContainer;

namespace {

constexpr std::size_t kFewDocuments = 100;
constexpr std::size_t kManyDocuments = 1'000;
constexpr std::size_t kLinksPerDocument = 100;

struct Times {
    double creating, saving, opening, deleting;
    double bytesPerLink;
};

std::string AssemblyPath()
{
    return ScratchFolder() + "/assembly.QORProduct";
}

QORDocument& NewDocument(const char* type)
{
    QORDocument* document = nullptr;
    Require(QORDocumentServices::New(type, document) == S_OK, "New");
    return *document;
}

void StartSession()
{
    QORSession* session = nullptr;
    Require(SUCCEEDED(Create_Session("bench", session)), "Create_Session");
}

/// Saved parts of a hundred features each, in the modeler's container of features, left loaded.
std::vector<std::vector<Feature*>> MakeParts(std::size_t count)
{
    std::vector<std::vector<Feature*>> parts(count);
    for (std::size_t d = 0; d < count; ++d) {
        QORDocument& part = NewDocument("QORPart");
        FeatureContainer& features = *FeatureContainer::Of(part);
        for (std::size_t i = 0; i < kLinksPerDocument; ++i)
            parts[d].push_back(features.AddFeature("face"));
        const std::string path = ScratchFolder() + "/part" + std::to_string(d) + ".QORPart";
        Require(QORDocumentServices::SaveAs(part, path) == S_OK, "SaveAs part");
    }
    return parts;
}

/// A feature of the assembly for each part, whose attributes point at each of the part's features.
void MakeLinks(QORDocument& assembly, const std::vector<std::vector<Feature*>>& parts)
{
    FeatureContainer& users = *FeatureContainer::Of(assembly);
    for (const std::vector<Feature*>& targets : parts) {
        Feature* const user = users.AddFeature("user");
        for (std::size_t i = 0; i < targets.size(); ++i)
            Require(user->SetLink("input" + std::to_string(i), targets[i]) == S_OK, "SetLink");
    }
}

/// Opens the assembly, and binds each of its links; the parts are opened on the way.
void OpenAndBind(std::size_t links)
{
    QORDocument* assembly = nullptr;
    Require(QORDocumentServices::Open(AssemblyPath(), assembly) == S_OK, "Open");
    std::size_t bound = 0;
    for (const Feature* user : FeatureContainer::Of(*assembly)->GetFeatures()) {
        for (std::size_t i = 0; i < kLinksPerDocument; ++i) {
            QORBaseUnknown_var target;
            Require(user->FollowLink("input" + std::to_string(i), target) == S_OK && target, "FollowLink");
            ++bound;
        }
    }
    Require(bound == links, "every link bound");
}

Times RunOnce(std::size_t documents)
{
    const std::size_t links = documents * kLinksPerDocument;
    Times times{};
    StartSession();
    const auto parts = MakeParts(documents);
    QORDocument& assembly = NewDocument("QORProduct");
    const std::size_t before = HeapBytes();
    times.creating = SecondsOnce([&] { MakeLinks(assembly, parts); });
    times.bytesPerLink = static_cast<double>(HeapBytes() - before) / static_cast<double>(links);
    times.saving =
        SecondsOnce([&] { Require(QORDocumentServices::SaveAs(assembly, AssemblyPath()) == S_OK, "SaveAs"); });
    Require(SUCCEEDED(Delete_Session("bench")), "Delete_Session");

    StartSession();
    times.opening = SecondsOnce([&] { OpenAndBind(links); });
    times.deleting = SecondsOnce([] { Require(SUCCEEDED(Delete_Session("bench")), "Delete_Session"); });
    return times;
}

/// The median of one step with that many documents. The steps are measured together, in five rounds after a first.
double Measure(std::size_t documents, double Times::*step)
{
    static std::map<std::size_t, std::vector<Times>> measured;
    std::vector<Times>& rounds = measured[documents];
    if (rounds.empty()) {
        varnholt::host::StartModeler();
        RunOnce(documents);
        while (rounds.size() < 5)
            rounds.push_back(RunOnce(documents));
    }
    std::ranges::sort(rounds, {}, step);
    return rounds[rounds.size() / 2].*step;
}

double UnitsPerLink(double Times::*step)
{
    return Units(Measure(kManyDocuments, step) / static_cast<double>(kManyDocuments * kLinksPerDocument));
}

double GrowthOf(double Times::*step)
{
    return Measure(kManyDocuments, step) / Measure(kFewDocuments, step);
}

}  // namespace

QOR_FIGURE(create_link_units, 20)
{
    return UnitsPerLink(&Times::creating);
}

QOR_FIGURE(save_link_units, 14)
{
    return UnitsPerLink(&Times::saving);
}

QOR_FIGURE(open_and_bind_link_units, 30)
{
    return UnitsPerLink(&Times::opening);
}

QOR_FIGURE(link_kib, 1)
{
    return Measure(kManyDocuments, &Times::bytesPerLink) / 1024;
}

QOR_FIGURE(create_growth, 15)
{
    return GrowthOf(&Times::creating);
}

QOR_FIGURE(save_growth, 15)
{
    return GrowthOf(&Times::saving);
}

QOR_FIGURE(open_and_bind_growth, 15)
{
    return GrowthOf(&Times::opening);
}

QOR_FIGURE(delete_session_growth, 15)
{
    return GrowthOf(&Times::deleting);
}
