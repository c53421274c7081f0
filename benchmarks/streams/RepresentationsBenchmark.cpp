/*
 * Measures how the work on a product grows with its number of representations, and how many files
 * in the vault one edit causes to be written. InSession wraps the work in a session, inside which
 * Product builds a root with its representations, each with a stream that holds one feature. Every
 * workload begins with an emptied repository folder, and what one session saves another can open
 * by the identifier of the root.
 */
#include "support/Figures.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/modeler/FeatureContainer.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/host/repository/Repository.h"
#include "varnholt/platform/components/ProductStructure.h"
#include "varnholt/platform/components/QORIxoBag.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"

#include <filesystem>

using namespace varnholt;
using namespace varnholt::bench;
using host::Repository;

namespace {

void InSession(const std::function<void()>& work)
{
    host::StartModeler();
    QORSession* session = nullptr;
    Require(SUCCEEDED(Create_Session("benchmark", session)), "start a session");
    work();
    Require(SUCCEEDED(Delete_Session("benchmark")), "end the session");
}

struct Product {
    explicit Product(std::size_t count)
    {
        const auto structure = ProductStructure::Authoring();
        root = structure.CreateReference("Root");
        for (std::size_t i = 0; i < count; ++i) {
            // The reference is valid until the next emplace_back, which may move the elements, so
            // it is used in this round only.
            const QORComponentId& representation = representations.emplace_back(structure.CreateRepresentation("Mesh"));
            static_cast<void>(structure.CreateInstance(root, representation));  // the root holds it
            Require(Repository::CreateAuthoringStream(representation, "fea") == S_OK, "create");
            Edit(representation);
        }
    }

    static void Edit(const QORComponentId& representation)
    {
        host::FeatureContainer::Of(*Repository::GetAuthoringDocument(representation))->AddFeature("feature");
    }

    QORComponentId root;
    std::vector<QORComponentId> representations;
};

// The folder is removed and not made again, so Repository is given a path at which nothing exists.
// Removing a missing folder is no error.
std::string EmptyFolder()
{
    const std::string folder = ScratchFolder() + "/repository";
    std::filesystem::remove_all(folder);
    return folder;
}

void CreateSaveAndOpen(std::size_t count)
{
    const Repository repository(EmptyFolder());
    QORPLMID identifier;
    InSession([&] {
        const Product product(count);
        Require(repository.Save(product.root) == S_OK, "save");
        // Read after the save, and the only thing from the product that the second session gets to
        // open it by.
        identifier = product.root.GetPLMID();
    });
    QORPLMBag bag;
    InSession([&] {
        QORComponentId root;
        Require(repository.Open(identifier, bag, root, Repository::LoadingMode::EditMode) == S_OK, "open");
    });
}

}  // namespace

QOR_FIGURE(representations_growth, 15)
{
    // Compares 5,000 representations with 500, in six runs of each size.
    return Growth(500, CreateSaveAndOpen);
}

QOR_FIGURE(streams_written_for_one_change, 1)
{
    namespace fs = std::filesystem;
    const std::string folder = EmptyFolder();
    const Repository repository(folder);
    double written = 0;
    InSession([&] {
        const Product product(5'000);
        Require(repository.Save(product.root) == S_OK, "save");
        // Becomes the newest time in the vault after the first save. Later, only regular files
        // with a strictly later time count as written, so folders that changed along with them do
        // not.
        fs::file_time_type saved = fs::file_time_type::min();
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder + "/vault"))
            saved = std::max(saved, entry.last_write_time());

        Product::Edit(product.representations[2'500]);
        Require(repository.Save(product.root) == S_OK, "save again");
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder + "/vault"))
            written += entry.is_regular_file() && entry.last_write_time() > saved;
    });
    // Without this, a save that wrote nothing would give 0 and meet the goal of 1.
    Require(written > 0, "the change is saved");
    return written;
}

QOR_FIGURE(transition_batch_growth, 15)
{
    const auto checkAll = [](std::size_t count) {
        const Repository repository(EmptyFolder());
        double seconds = 0;
        InSession([&] {
            const Product product(count);
            // Times the checks alone: the product is built once, and its representations are then
            // checked in six passes.
            seconds = Seconds([&] {
                for (const QORComponentId& representation : product.representations) {
                    const QORTyxComponentStreamsAccess access(representation);
                    Require(access.CheckTransitionToMode("FullLoadingOfAll_Mode", 0) == S_OK, "transition");
                }
            });
        });
        return seconds;
    };
    return checkAll(5'000) / checkAll(500);
}
