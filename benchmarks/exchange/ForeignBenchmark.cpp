/*
 * Measures how a large foreign file is projected to a working file and saved again, in time
 * against plain writing and in extra memory, and how the reading of extension declarations grows
 * with their number. Each measurement runs in a Session, which points the modeler at a scratch
 * installation that declares the "bin" extension. The installation and the large file are made at
 * first use and shared by the figures after that.
 */
#include "support/Figures.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXDocumentExt.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXStreamDescriptorServices.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/platform/storage/FileFaults.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace varnholt::bench;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kSize = std::size_t{256} << 20;

const std::string& Installation()
{
    // A static local, so the folder is filled once per process. The temporary stream closes at the
    // end of its statement, so the declaration is on disk before a session can read it.
    static const std::string folder = [] {
        const std::string path = ScratchFolder() + "/install";
        fs::create_directories(path + "/code/NonZYREXStreamDescriptor");
        std::ofstream(path + "/code/NonZYREXStreamDescriptor/Bench.ExtDefinition")
            << "Extensions[bin] RegisteredAs[bin] Inherits[NonZYREXDocument]\n";
        return path;
    }();
    return folder;
}

/// A foreign file of 256 MiB, written once.
const std::string& ForeignFile()
{
    static const std::string path = [] {
        const std::string file = ScratchFolder() + "/large.bin";
        std::ofstream out(file, std::ios::binary);
        const std::string block(1 << 20, 'x');
        // Writes 256 blocks of 1 MiB, so that making the file never needs its whole content in
        // memory.
        for (std::size_t written = 0; written < kSize; written += block.size())
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        return file;
    }();
    return path;
}

class Session {
public:
    Session()
    {
        // Must come before the session is created, since that is when the declarations are read.
        // The 1 replaces a value already set in the environment.
        setenv("QORInstallPath", Installation().c_str(), 1);
        varnholt::host::StartModeler();
        QORSession* session = nullptr;
        Require(Create_Session("bench", session) == S_OK, "Create_Session");
    }
    ~Session() { Delete_Session("bench"); }
};

QORDocument& OpenForeign()
{
    QORDocument* document = nullptr;
    Require(QORDocumentServices::Open(ForeignFile(), document) == S_OK, "Open");
    return *document;
}

QORUnicodeString Project(QORDocument& document)
{
    QORUnicodeString path;
    Require(QORTyxNonZYREXDocumentExt::Get(&document)->ProjectFile(nullptr, path) == S_OK, "ProjectFile");
    return path;
}

/// Dates the working file later, as an application that has written it would.
void Touch(const QORUnicodeString& path)
{
    const fs::path file = path.ToStdString();
    // A whole minute is far more than the resolution of file times, so the new date is sure to
    // differ from the old one.
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::minutes(1));
}

void SaveCopy(QORDocument& document)
{
    Require(QORDocumentServices::SaveAs(document, ScratchFolder() + "/copy.bin") == S_OK, "SaveAs");
}

}  // namespace

QOR_FIGURE(project_256_MiB_over_plain_io, 1.5)
{
    ForeignFile();
    const double seconds = Median([] {
        // A session for each round, so that no round meets a document opened by the one before. It
        // ends after the time has been taken and is not counted.
        const Session session;
        QORDocument& document = OpenForeign();
        return SecondsOnce([&] { Project(document); });
    });
    // Dividing by a plain write of the same size takes the speed of the disk out of the figure:
    // 0.3 s against 0.2 s gives 1.5.
    return seconds / PlainWriteSeconds(kSize);
}

QOR_FIGURE(save_projected_256_MiB_over_plain_io, 1.5)
{
    ForeignFile();
    const double seconds = Median([] {
        const Session session;
        QORDocument& document = OpenForeign();
        // Projecting and dating the file happen outside the timed step, which leaves the save
        // alone in the figure.
        Touch(Project(document));
        return SecondsOnce([&] { SaveCopy(document); });
    });
    return seconds / PlainWriteSeconds(kSize);
}

QOR_FIGURE(project_and_save_256_MiB_extra_memory_MiB, 32)
{
    ForeignFile();
    const Session session;
    QORDocument& document = OpenForeign();
    const std::size_t before = ResidentBytes();
    // Starts at the first reading and can only rise, so the unsigned subtraction below cannot
    // wrap. A copy of the whole file held in memory would add about 256 MiB, far beyond the goal
    // of 32.
    std::size_t peak = before;
    // Sampled at each step on a file, which is when the most is held.
    const varnholt::FileFaults sampler([&](varnholt::FileOperation, const std::string&) {
        peak = std::max(peak, ResidentBytes());
        return S_OK;
    });
    Touch(Project(document));
    SaveCopy(document);
    peak = std::max(peak, ResidentBytes());
    return static_cast<double>(peak - before) / (1 << 20);
}

QOR_FIGURE(extension_declarations_growth, 15)
{
    const std::string file = Installation() + "/code/NonZYREXStreamDescriptor/Many.ExtDefinition";
    const auto seconds = [&](std::size_t count) {
        return Median([&] {
            // Each round declares new names, as the first session of a process would: a late type is defined once
            // per process.
            static int round = 0;
            {
                // The inner block closes the stream, so the declarations are completely written
                // before the session reads them.
                std::ofstream out(file, std::ios::trunc);
                // The "x" keeps round and index apart: without it, round 1 with index 11 and round
                // 11 with index 1 would both give "r111".
                const std::string prefix = "r" + std::to_string(++round) + "x";
                for (std::size_t i = 0; i < count; ++i)
                    out << "Extensions[" << prefix << i << "] RegisteredAs[" << prefix << i
                        << "] Inherits[NonZYREXDocument]\n";
            }
            return SecondsOnce([] {
                const Session session;  // which reads the declarations
                QORUnicodeString type;
                // Only the reading of the declarations is measured, whatever they say of the extension.
                static_cast<void>(
                    QORTyxNonZYREXStreamDescriptorServices::RetrieveNonZYREXLateTypeFromExtension("bin", type));
            });
        });
    };
    const double small = seconds(1'000);
    const double growth = seconds(10'000) / small;
    // The file lies in the installation that the other figures share, whose sessions would
    // otherwise read these 10,000 declarations too.
    fs::remove(file);
    return growth;
}
