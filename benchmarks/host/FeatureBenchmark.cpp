// The modeler's features: finding them by name among many.

#include "support/Figures.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/modeler/FeatureContainer.h"
#include "varnholt/host/modeler/Modeler.h"

#include <string>
#include <vector>

using namespace varnholt::bench;
using varnholt::host::FeatureContainer;

namespace {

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

QOR_FIGURE(find_feature_by_name_growth, 15)
{
    return FindSeconds(10'000) / FindSeconds(1'000);
}
