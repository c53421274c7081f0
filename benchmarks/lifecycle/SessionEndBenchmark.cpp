// The end of a session whose assembly points, through the attributes of its features, at every feature of many parts:
// every document goes, and every link with its document. Neither may cost more than a few units a link, nor time in
// proportion to the other documents.

#include "support/Figures.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/modeler/Feature.h"
#include "varnholt/host/modeler/FeatureContainer.h"
#include "varnholt/host/modeler/Modeler.h"

#include <string>
#include <vector>

using namespace varnholt::bench;
using varnholt::host::Feature;
using varnholt::host::FeatureContainer;

namespace {

constexpr const char* kSession = "bench";

FeatureContainer& NewDocument(const char* type)
{
    QORDocument* document = nullptr;
    Require(QORDocumentServices::New(type, document) == S_OK, "New");
    return *FeatureContainer::Of(*document);
}

/// Parts of that many features each, and an assembly with a feature for each part whose attributes point at each of
/// the part's features; then the time to end the session.
double EndSeconds(std::size_t parts, std::size_t featuresPerPart)
{
    varnholt::host::StartModeler();
    QORSession* session = nullptr;
    Require(SUCCEEDED(Create_Session(kSession, session)), "Create_Session");

    std::vector<std::vector<Feature*>> targets(parts);
    for (std::vector<Feature*>& features : targets) {
        FeatureContainer& part = NewDocument("QORPart");
        for (std::size_t i = 0; i < featuresPerPart; ++i)
            features.push_back(part.AddFeature("face"));
    }
    FeatureContainer& assembly = NewDocument("QORProduct");
    for (const std::vector<Feature*>& features : targets) {
        Feature* const user = assembly.AddFeature("user");
        for (std::size_t i = 0; i < features.size(); ++i)
            Require(user->SetLink("input" + std::to_string(i), features[i]) == S_OK, "SetLink");
    }

    return SecondsOnce([] { Require(SUCCEEDED(Delete_Session(kSession)), "Delete_Session"); });
}

}  // namespace

/// A thousand instructions a link, as `profiled_steps end` counts them.
QOR_FIGURE(session_end_link_units, 1)
{
    constexpr std::size_t kParts = 100, kFeatures = 100;
    return Units(Median([] { return EndSeconds(kParts, kFeatures); }) / (kParts * kFeatures));
}

/// Ten times the documents and ten times the links.
QOR_FIGURE(session_end_growth, 12)
{
    constexpr std::size_t kFeatures = 10;
    return Median([] { return EndSeconds(10'000, kFeatures); }) / Median([] { return EndSeconds(1'000, kFeatures); });
}
