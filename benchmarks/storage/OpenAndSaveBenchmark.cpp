/*
 * Times the saving and opening of documents and divides by the time of plain file work, by a
 * smaller run of the same, or by the size of the content. SaveSeconds builds a document in a
 * session of its own and leaves its file at Path(), which OpenSeconds then reads in new sessions.
 * An open therefore has to come after a save, and what it reads is the file of the last one.
 */
#include "support/Figures.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/modeler/DataContainer.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/platform/storage/FileFaults.h"
#include "varnholt/storage/managers/QORStorageManager.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>

using namespace varnholt::bench;
using varnholt::host::DataContainer;

namespace {

constexpr std::size_t kLargeCount = 64;
constexpr std::size_t kLargeSize = 1 << 20;
constexpr std::size_t kLargeContent = kLargeCount * kLargeSize;
constexpr std::size_t kSmallSize = 4096;

/// A session whose opens load everything.
class Session {
public:
    Session()
    {
        varnholt::host::StartModeler();
        QORStorageManager::SetLoadMode(QORLoadMode::Global);
        QORSession* session = nullptr;
        Require(Create_Session("bench", session) == S_OK, "Create_Session");
    }
    // Deletes by the one name that every Session here uses, so two of them must not be alive at
    // once.
    ~Session() { Delete_Session("bench"); }
};

std::string Path()
{
    return ScratchFolder() + "/bench.QORPart";
}

QORDocument& NewDocument(std::size_t containers, std::size_t size)
{
    QORDocument* document = nullptr;
    Require(QORDocumentServices::New("QORPart", document) == S_OK, "New");
    for (std::size_t i = 0; i < containers; ++i) {
        DataContainer* container = DataContainer::Create(*document, "BenchData", std::to_string(i));
        // The fill is the index cut to one byte: of 3,000 containers, number 300 is filled with
        // 44, as 300 - 256 = 44.
        Require(container && SUCCEEDED(container->SetData(std::vector<std::uint8_t>(size, i))), "SetData");
    }
    return *document;
}

void Save(QORDocument& document)
{
    Require(QORDocumentServices::SaveAs(document, Path()) == S_OK, "SaveAs");
}

void Open()
{
    QORDocument* document = nullptr;
    Require(QORDocumentServices::Open(Path(), document) == S_OK, "Open");
}

double SaveSeconds(std::size_t containers, std::size_t size)
{
    const Session session;
    QORDocument& document = NewDocument(containers, size);
    return Seconds([&] { Save(document); });
}

/// Of the file that was saved last.
double OpenSeconds()
{
    return Median([] {
        // Made anew in each round and outside the timed part, so that no open finds the document
        // of the round before in its session.
        const Session session;
        return SecondsOnce(Open);
    });
}

}  // namespace

QOR_FIGURE(save_64_MiB_over_plain_io, 1.5)
{
    return SaveSeconds(kLargeCount, kLargeSize) / PlainWriteSeconds(kLargeContent);
}

QOR_FIGURE(open_64_MiB_over_plain_io, 2)
{
    SaveSeconds(kLargeCount, kLargeSize);
    return OpenSeconds() / PlainReadSeconds(kLargeContent);
}

QOR_FIGURE(peak_memory_over_content, 2.3)
{
    SaveSeconds(kLargeCount, kLargeSize);
    // Read after the saving session has ended, as the baseline for the open and save below. With
    // 64 MiB of content, the goal of 2.3 leaves room for 147.2 MiB on top of it.
    const std::size_t before = ResidentBytes();
    std::size_t peak = 0;
    // Sampled at each step on a file, which is when the most is held.
    const varnholt::FileFaults sampler([&](varnholt::FileOperation, const std::string&) {
        peak = std::max(peak, ResidentBytes());
        return S_OK;
    });
    const Session session;
    Open();
    Save(*GetDocumentFromStorageName(Path()));
    return static_cast<double>(peak - before) / kLargeContent;
}

QOR_FIGURE(save_4_KiB_over_plain_io, 2)
{
    return SaveSeconds(1, kSmallSize) / PlainWriteSeconds(kSmallSize);
}

/// Against what the save of its octets cannot do without: the file synced before it replaces the former one, and then
/// its folder synced. The two alternate, round by round, so that both meet the disk in the same moods.
QOR_FIGURE(save_4_KiB_over_synced_replace, 1.15)
{
    constexpr std::size_t kRounds = 51;
    const Session session;
    QORDocument& document = NewDocument(1, kSmallSize);
    Save(document);
    // As long as the whole saved file, not just the 4,096 octets in its container.
    const std::string octets(std::filesystem::file_size(Path()), 'x');
    PlainSyncedReplace(octets);
    std::array<double, kRounds> saves{}, replaces{};
    for (std::size_t round = 0; round < kRounds; ++round) {
        saves[round] = SecondsOnce([&] { Save(document); });
        replaces[round] = SecondsOnce([&] { PlainSyncedReplace(octets); });
    }
    std::ranges::sort(saves);
    std::ranges::sort(replaces);
    // With 51 sorted times, index 25 is the exact middle: 25 lie on either side.
    return saves[kRounds / 2] / replaces[kRounds / 2];
}

QOR_FIGURE(save_and_open_growth_with_containers, 15)
{
    const auto seconds = [](std::size_t containers) {
        // A statement of its own, since the operands of + have no fixed order: an open that ran
        // first would read the file of an earlier save.
        const double saving = SaveSeconds(containers, 100);
        return saving + OpenSeconds();
    };
    return seconds(3'000) / seconds(300);
}
