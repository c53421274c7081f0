// The modeler's features: a link made through them, from a new feature of an assembly to each feature of the parts,
// and finding features by name among many.

#include "support/Figures.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/modeler/FeatureContainer.h"
#include "varnholt/host/modeler/Modeler.h"

#include <string>
#include <vector>

using namespace varnholt::bench;
using varnholt::host::Feature;
using varnholt::host::FeatureContainer;

namespace {

constexpr std::size_t kFewParts = 100;
constexpr std::size_t kManyParts = 1'000;
constexpr std::size_t kFeaturesPerPart = 100;
/// So that the look-ups among few features take long enough to time.
constexpr int kLookUpRounds = 10;

void StartSession()
{
    varnholt::host::StartModeler();
    QORSession* session = nullptr;
    Require(SUCCEEDED(Create_Session("bench", session)), "Create_Session");
}

void EndSession()
{
    Require(SUCCEEDED(Delete_Session("bench")), "Delete_Session");
}

FeatureContainer& NewFeatures(const char* type)
{
    QORDocument* document = nullptr;
    Require(QORDocumentServices::New(type, document) == S_OK, "New");
    return *FeatureContainer::Of(*document);
}

/// The seconds of making the links alone, from a feature of the assembly to each feature of the parts, once the
/// features are made.
double LinkSeconds(std::size_t parts)
{
    return Median([&] {
        StartSession();
        std::vector<Feature*> targets;
        for (std::size_t part = 0; part < parts; ++part) {
            FeatureContainer& features = NewFeatures("QORPart");
            for (std::size_t i = 0; i < kFeaturesPerPart; ++i)
                targets.push_back(features.AddFeature("face"));
        }
        FeatureContainer& assembly = NewFeatures("QORProduct");
        std::vector<Feature*> users;
        for (std::size_t i = 0; i < targets.size(); ++i)
            users.push_back(assembly.AddFeature("user"));
        const QORUnicodeString attribute = "target";
        const double seconds = SecondsOnce([&] {
            for (std::size_t i = 0; i < targets.size(); ++i)
                Require(users[i]->SetLink(attribute, targets[i]) == S_OK, "SetLink");
        });
        EndSession();
        return seconds;
    });
}

double Links(std::size_t parts)
{
    static std::vector<std::pair<std::size_t, double>> measured;
    for (const auto& [count, seconds] : measured) {
        if (count == parts)
            return seconds;
    }
    return measured.emplace_back(parts, LinkSeconds(parts)).second;
}

/// The seconds of finding each of `count` features by its name, all names different.
double FindSeconds(std::size_t count)
{
    return Median([&] {
        StartSession();
        FeatureContainer& features = NewFeatures("QORPart");
        std::vector<QORUnicodeString> names;
        for (std::size_t i = 0; i < count; ++i)
            names.emplace_back(("feature " + std::to_string(i)).c_str());
        for (const QORUnicodeString& name : names)
            features.AddFeature(name);
        std::size_t found = 0;
        const double seconds = SecondsOnce([&] {
            for (int round = 0; round < kLookUpRounds; ++round) {
                for (const QORUnicodeString& name : names)
                    found += features.FindFeature(name) != nullptr;
            }
        });
        Require(found == count * kLookUpRounds, "every feature found");
        EndSession();
        return seconds;
    });
}

}  // namespace

/// Three thousand instructions a link, as `profiled_steps link` counts them.
QOR_FIGURE(host_link_units, 1.8)
{
    return Units(Links(kFewParts) / static_cast<double>(kFewParts * kFeaturesPerPart));
}

QOR_FIGURE(host_link_growth, 15)
{
    return Links(kManyParts) / Links(kFewParts);
}

/// Among ten times the features a look-up misses the processor's caches more often, so that the time of an index lies
/// around its goal (about 16 to 18 here; a walk of all features, about 140).
QOR_FIGURE(find_feature_by_name_growth, 15)
{
    return FindSeconds(10'000) / FindSeconds(1'000);
}
