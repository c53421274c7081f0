/*
 * Measures how building and opening a product, and making and opening links to components that are
 * not in session, grow with their number. OpenSeconds builds and saves in one session, then keeps
 * just the identifier and opens it in new sessions, so that nothing still loaded shortens the
 * work. The growth figures compare ten times the count: work in proportion gives about 10, within
 * the goal of 15, and quadratic work about 100.
 */
#include "support/Figures.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/modeler/FeatureContainer.h"
#include "varnholt/host/repository/Repository.h"
#include "varnholt/links/universal/QORTyxTarvUniversalLink.h"

using namespace varnholt;
using namespace varnholt::bench;

namespace {

// Runs the work between the start and the end of a session of its own. Objects that the work makes
// in session should not be used after it returns, so callers carry out plain results such as
// seconds or an identifier.
void InSession(const std::function<void()>& work)
{
    QORSession* session = nullptr;
    Require(SUCCEEDED(Create_Session("benchmark", session)), "start a session");
    work();
    Require(SUCCEEDED(Delete_Session("benchmark")), "end the session");
}

QORComponentId MakeAssembly(std::size_t count)
{
    const auto product = ProductStructure::Authoring();
    const QORComponentId root = product.CreateReference("Root");
    // Each round makes two components, a reference and its instance, hence half the count: 10,000
    // gives 5,000 of each, and the root besides. An odd count is rounded down.
    for (std::size_t i = 0; i < count / 2; ++i)
        static_cast<void>(product.CreateInstance(root, product.CreateReference("Part")));  // the root holds it
    return root;
}

/// A representation with a link, and so a relation, to each of `count` components that are not in session.
QORComponentId MakeHolder(std::size_t count)
{
    const auto product = ProductStructure::Authoring();
    const QORComponentId holder = product.CreateRepresentation("Holder");
    Require(SUCCEEDED(host::Repository::CreateAuthoringStream(holder, "QORPart")), "make a document");
    host::FeatureContainer& features = *host::FeatureContainer::Of(*host::Repository::GetAuthoringDocument(holder));
    for (std::size_t i = 0; i < count; ++i) {
        QORITyxUniversalLink_var target;
        Require(QORTyxTarvUniversalLink::CreateFromPLMID(product.NewIdentifier(PLMType_CoreRepReference), target.Out())
                    == S_OK,
                "target");
        Require(features.AddFeature("feature", 0)->SetLink("target", target.Get()) == S_OK, "link");
    }
    return holder;
}

// Takes the maker as a function, so that assemblies and holders of links are saved and opened by
// the same steps.
double OpenSeconds(QORComponentId (*make)(std::size_t), std::size_t count)
{
    const host::Repository repository(ScratchFolder() + "/repository");
    QORPLMID identifier;
    InSession([&] {
        const QORComponentId root = make(count);
        Require(repository.Save(root) == S_OK, "save");
        identifier = root.GetPLMID();
    });

    return Median([&] {
        double seconds = 0;
        QORPLMBag bag;
        QORComponentId root;
        const auto open = [&] {
            Require(repository.Open(identifier, bag, root, host::Repository::LoadingMode::EditMode) == S_OK, "open");
        };
        // The clock runs inside the session, so starting and ending it are not counted. A second
        // opening in the same session could find the components already there, hence one opening
        // for each session.
        InSession([&] { seconds = SecondsOnce(open); });
        return seconds;
    });
}

double BuildSeconds(std::size_t count)
{
    return Median([&] {
        double seconds = 0;
        // Here too the time is taken inside the session, and each round builds its assembly anew
        // in an empty one.
        InSession([&] { seconds = SecondsOnce([&] { MakeAssembly(count); }); });
        return seconds;
    });
}

}  // namespace

QOR_FIGURE(build_product_growth, 15)
{
    return BuildSeconds(10'000) / BuildSeconds(1'000);
}

QOR_FIGURE(open_product_growth, 15)
{
    return OpenSeconds(MakeAssembly, 10'000) / OpenSeconds(MakeAssembly, 1'000);
}

QOR_FIGURE(create_relations_growth, 15)
{
    const host::Repository repository(ScratchFolder() + "/repository");
    return Growth(1'000, [](std::size_t count) { InSession([&] { MakeHolder(count); }); });
}

QOR_FIGURE(open_relations_growth, 15)
{
    return OpenSeconds(MakeHolder, 10'000) / OpenSeconds(MakeHolder, 1'000);
}
