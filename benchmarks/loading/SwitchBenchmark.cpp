/*
 * Times switches of stored representations between loading modes, and counts file reads during one
 * of them. WithStored builds and saves a product in one session, opens it in a second, and lends
 * the representations found there to a callback, which passes them to Switch. The second session
 * ends before WithStored returns, so the callbacks carry only plain numbers out, through captured
 * locals. Sessions, modes and file watchers are all set up and taken down within a single figure.
 */
#include "support/Figures.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/modeler/DataContainer.h"
#include "varnholt/host/repository/Repository.h"
#include "varnholt/loading/switch_engine/QORTyxSwitchEngineImpl.h"
#include "varnholt/platform/storage/FileFaults.h"
#include "varnholt/platform/vault/QORHovUrl.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"

#include <atomic>
#include <thread>
#include <unordered_set>

using namespace varnholt;
using namespace varnholt::bench;

namespace {

using Components = std::vector<QORComponentId>;

constexpr const char* kEdit = "AuthoringFullEdit_Mode";
constexpr std::chrono::milliseconds kDelay(10);

/// Takes as long to load as a slow stream takes to read.
class SlowContainer : public host::DataContainer {
public:
    using DataContainer::DataContainer;

protected:
    HRESULT Read(QORStreamDefinition& stream) override
    {
        // The delay is paid in each call of Read, so 24 containers read one after another sleep
        // for 240 ms in total. Other threads can run meanwhile.
        std::this_thread::sleep_for(kDelay);
        return DataContainer::Read(stream);
    }
};

// The session name is fixed, so WithStored makes its two calls one after the other and does not
// nest them.
void InSession(const std::function<void()>& work)
{
    QORSession* session = nullptr;
    Require(SUCCEEDED(Create_Session("benchmark", session)), "start a session");
    work();
    Require(SUCCEEDED(Delete_Session("benchmark")), "end the session");
}

// Each call has an engine of its own, so no rule or object is left over from an earlier switch.
// Validate must give S_OK before Execute runs, and a mere success code such as S_FALSE also counts
// as a failure here.
void Switch(std::span<const QORComponentId> representations, const char* mode)
{
    QORTyxSwitchEngineImpl engine;
    Require(SUCCEEDED(engine.AddLoadingModeRule(QORTyxDefaultLoadingModeRule(mode))), "add a rule");
    for (const QORComponentId& representation : representations)
        Require(SUCCEEDED(engine.AddObjectToSwitch(representation.GetObjectInSession())), "add an object");
    QORListPtrQORZogSwitchOperation failed;
    Require(engine.Validate(failed) == S_OK && engine.Execute(failed) == S_OK, "switch");
}

/// Stores representations that have one container each, and lends them, opened again in "PLM_Mode".
void WithStored(std::size_t count, const char* containerType, const std::function<void(const Components&)>& use,
                const char* documentType = "fea")
{
    // Repository and identifier stand outside both sessions: they are what the second one needs to
    // find the product that the first one saved.
    const host::Repository repository(ScratchFolder() + "/repository");
    QORPLMID identifier;
    Components representations;
    InSession([&] {
        const auto product = ProductStructure::Authoring();
        const QORComponentId root = product.CreateReference("Root");
        for (std::size_t i = 0; i < count; ++i) {
            const QORComponentId& made = representations.emplace_back(product.CreateRepresentation("Part"));
            static_cast<void>(product.CreateInstance(root, made));  // the root holds it
            Require(SUCCEEDED(host::Repository::CreateAuthoringStream(made, documentType)), "make a document");
            // The container goes into the authoring document, which is dereferenced at once, so
            // CreateAuthoringStream has to come first.
            host::DataContainer::Create(*host::Repository::GetAuthoringDocument(made), containerType, "data");
        }
        Require(repository.Save(root) == S_OK, "save");
        identifier = root.GetPLMID();
    });

    QORPLMBag bag;
    InSession([&] {
        QORComponentId root;
        Require(repository.Open(identifier, bag, root) == S_OK, "open");
        // The ids left from the first session serve only for their PLM identifiers. Each is
        // overwritten in place with the component found in the new session, so the order and the
        // count stay the same.
        for (QORComponentId& representation : representations)
            Require(root.GetProxySpace().Search_ByPhysicalIdentity(representation.GetPLMID(), representation) == S_OK,
                    "find a representation");
        use(representations);
    });
}

// The way back leaves the representations in the mode they were opened in, so work that is run
// again starts from the same state.
double SecondsThereAndBack(std::size_t count)
{
    double seconds = 0;
    WithStored(count, "Data", [&](const Components& representations) {
        seconds = Seconds([&] {
            Switch(representations, kEdit);
            Switch(representations, "PLM_Mode");
        });
    });
    return seconds;
}

}  // namespace

// Ten times as many representations: a cost in proportion to their number gives about 10, a
// quadratic one about 100.
QOR_FIGURE(switch_growth, 15)
{
    return SecondsThereAndBack(5'000) / SecondsThereAndBack(500);
}

/// Batches of three are too small to be read ahead.
QOR_FIGURE(pre_reading_gain, 0.65)
{
    // Must be a multiple of the batch sizes used below, since subspan may not reach past the end:
    // 24 gives one batch of 24, or eight of 3.
    constexpr std::size_t kCount = 24;
    // WithStored creates its containers by this type name, so the type is defined first.
    host::DataContainer::DefineType<SlowContainer>("Slow");

    double ratio = 0;
    WithStored(kCount, "Slow", [&](const Components& representations) {
        // A stream is slow once for each load, however many reads it takes.
        std::string lastRead;
        const FileFaults slowDisk([&](FileOperation operation, const std::string& path) {
            // The exchange stores the new path and yields the former one, so reads of a, a, b
            // sleep twice. Operations other than reads stop at the first test and leave lastRead
            // alone.
            if (operation == FileOperation::Read && std::exchange(lastRead, path) != path)
                std::this_thread::sleep_for(kDelay);
            return S_OK;
        });
        const auto secondsInBatchesOf = [&](std::size_t size) {
            return Median([&] {
                // Puts the representations back before each round, outside the timed part, so that
                // the timed switches have loading to do.
                Switch(representations, "PLM_Mode");
                return SecondsOnce([&] {
                    for (std::size_t first = 0; first < kCount; first += size)
                        Switch(std::span(representations).subspan(first, size), kEdit);
                });
            });
        };
        // Both sizes take the same 24 representations through the same switch, so a ratio below 1
        // is time gained by the large batch.
        ratio = secondsInBatchesOf(kCount) / secondsInBatchesOf(3);
    });
    return ratio;
}

/// The reads of authoring streams while parts are taken to a visualisation mode.
QOR_FIGURE(visualisation_authoring_reads, 0)
{
    std::atomic<int> reads = 0;  // the streams are read ahead on another thread
    WithStored(
        50, "Data",
        [&](const Components& representations) {
            // Filled before the watch exists and only looked up afterwards, so the callback needs
            // no lock when it runs on another thread.
            std::unordered_set<std::string> authoring;
            for (const QORComponentId& representation : representations) {
                QORHovUrl file;
                const auto* const sd = QORTyxComponentStreamsAccess(representation).GetMainAuthoringSD();
                Require(sd && SUCCEEDED(QORHovUrlExposedServices::GetPhysicalUrlPath(sd->GetIndexUrl(), file)),
                        "find an authoring stream");
                // The watch compares plain text: a read counts only if its path is spelled exactly
                // as this one.
                authoring.insert(file.GetText().ToStdString());
            }
            const FileFaults watch([&](FileOperation operation, const std::string& path) {
                if (operation == FileOperation::Read && authoring.contains(path))
                    ++reads;
                return S_OK;
            });
            Switch(representations, "AuthoringVisu_Mode");
        },
        "QORPart");
    return reads;
}
