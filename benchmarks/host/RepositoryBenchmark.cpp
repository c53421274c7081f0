#include "support/Figures.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/repository/Repository.h"

using namespace varnholt;
using namespace varnholt::bench;

namespace {

void InSession(const std::function<void()>& work)
{
    QORSession* session = nullptr;
    Require(SUCCEEDED(Create_Session("benchmark", session)), "start a session");
    work();
    Require(SUCCEEDED(Delete_Session("benchmark")), "end the session");
}

double OpenSeconds(const host::Repository& repository, std::size_t count)
{
    QORPLMID identifier;
    InSession([&] {
        const auto product = ProductStructure::Authoring();
        const QORComponentId root = product.CreateReference("Root");
        for (std::size_t i = 0; i < count / 2; ++i)
            product.CreateInstance(root, product.CreateReference("Part"));
        Require(repository.Save(root) == S_OK, "save");
        identifier = root.GetPLMID();
    });

    return Median([&] {
        double seconds = 0;
        QORPLMBag bag;
        QORComponentId root;
        InSession(
            [&] { seconds = SecondsOnce([&] { Require(repository.Open(identifier, bag, root) == S_OK, "open"); }); });
        return seconds;
    });
}

}  // namespace

QOR_FIGURE(open_product_growth, 15)
{
    const host::Repository repository(ScratchFolder() + "/repository");
    return OpenSeconds(repository, 10'000) / OpenSeconds(repository, 1'000);
}
