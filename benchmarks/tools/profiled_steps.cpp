// One step of the library alone, for a profiler that counts instructions: the work before and after the step runs
// uninstrumented, so that `valgrind --tool=callgrind --instr-atstart=no` counts the step and nothing else, the same
// from run to run. It also prints the step's wall time, which callgrind slows down.
//
//     profiled_steps link PARTS            links from an assembly feature for each part to each of its 100 features
//     profiled_steps end PARTS FEATURES    the end of a session whose assembly points so at every feature
//     profiled_steps save SIZE [EARLIER]   a save of a new document of one container of SIZE octets, after its first
//                                          save and EARLIER more (default 0); a later save repeats no first-call work
//     profiled_steps plain_save SIZE       the same octets written, synced, renamed and their folder synced

#include "support/Figures.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/modeler/DataContainer.h"
#include "varnholt/host/modeler/Feature.h"
#include "varnholt/host/modeler/FeatureContainer.h"
#include "varnholt/host/modeler/Modeler.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <time.h>
#include <valgrind/callgrind.h>
#include <vector>

using namespace varnholt::bench;
using varnholt::host::DataContainer;
using varnholt::host::Feature;
using varnholt::host::FeatureContainer;

namespace {

constexpr const char* kSession = "profile";
constexpr std::size_t kFeaturesPerPart = 100;

double ProcessorSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

/// Prints the step's time, and the time that the processor gave it, which leaves out the waits for the disk.
template <class Work>
void Step(Work work)
{
    const double processorStart = ProcessorSeconds();
    CALLGRIND_START_INSTRUMENTATION;
    const double seconds = SecondsOnce(work);
    CALLGRIND_STOP_INSTRUMENTATION;
    std::printf("step: %.6f s, processor %.6f s\n", seconds, ProcessorSeconds() - processorStart);
}

void StartSession()
{
    varnholt::host::StartModeler();
    QORSession* session = nullptr;
    Require(SUCCEEDED(Create_Session(kSession, session)), "Create_Session");
}

QORDocument& NewDocument(const char* type)
{
    QORDocument* document = nullptr;
    Require(QORDocumentServices::New(type, document) == S_OK, "New");
    return *document;
}

/// The parts, an assembly with a feature for each part, and the names of the attributes that will point.
struct Assembly {
    std::vector<std::vector<Feature*>> targets;
    std::vector<Feature*> users;
    std::vector<QORUnicodeString> attributes;

    Assembly(std::size_t parts, std::size_t featuresPerPart)
        : targets(parts)
    {
        for (std::vector<Feature*>& features : targets) {
            FeatureContainer& part = *FeatureContainer::Of(NewDocument("QORPart"));
            for (std::size_t i = 0; i < featuresPerPart; ++i)
                features.push_back(part.AddFeature("face"));
        }
        FeatureContainer& assembly = *FeatureContainer::Of(NewDocument("QORProduct"));
        for (std::size_t part = 0; part < parts; ++part)
            users.push_back(assembly.AddFeature("user"));
        for (std::size_t i = 0; i < featuresPerPart; ++i)
            attributes.emplace_back(("input" + std::to_string(i)).c_str());
    }

    void Link()
    {
        for (std::size_t part = 0; part < targets.size(); ++part) {
            for (std::size_t i = 0; i < targets[part].size(); ++i)
                Require(users[part]->SetLink(attributes[i], targets[part][i]) == S_OK, "SetLink");
        }
    }
};

std::size_t Argument(char** argv, int index)
{
    return std::strtoul(argv[index], nullptr, 10);
}

int Link(std::size_t parts)
{
    StartSession();
    Assembly assembly(parts, kFeaturesPerPart);
    Step([&] { assembly.Link(); });
    Require(SUCCEEDED(Delete_Session(kSession)), "Delete_Session");
    return EXIT_SUCCESS;
}

int End(std::size_t parts, std::size_t features)
{
    StartSession();
    Assembly assembly(parts, features);
    assembly.Link();
    Step([] { Require(SUCCEEDED(Delete_Session(kSession)), "Delete_Session"); });
    return EXIT_SUCCESS;
}

int Save(std::size_t size, std::size_t earlier)
{
    StartSession();
    QORDocument& document = NewDocument("QORPart");
    DataContainer* container = DataContainer::Create(document, "BenchData", "0");
    Require(container && SUCCEEDED(container->SetData(std::vector<std::uint8_t>(size, 1))), "SetData");
    const std::string path = ScratchFolder() + "/profiled.QORPart";
    Require(QORDocumentServices::SaveAs(document, path) == S_OK, "SaveAs");  // the first save makes the file
    for (std::size_t i = 0; i < earlier; ++i)
        Require(QORDocumentServices::SaveAs(document, path) == S_OK, "SaveAs");
    Step([&] { Require(QORDocumentServices::SaveAs(document, path) == S_OK, "SaveAs"); });
    Require(SUCCEEDED(Delete_Session(kSession)), "Delete_Session");
    return EXIT_SUCCESS;
}

int PlainSave(std::size_t size)
{
    const std::string content(size, 'x');
    PlainSyncedReplace(content);
    Step([&] { PlainSyncedReplace(content); });
    return EXIT_SUCCESS;
}

int Run(const std::string& step, int argc, char** argv)
{
    if (step == "link" && argc == 3)
        return Link(Argument(argv, 2));
    if (step == "end" && argc == 4)
        return End(Argument(argv, 2), Argument(argv, 3));
    if (step == "save" && (argc == 3 || argc == 4))
        return Save(Argument(argv, 2), argc == 4 ? Argument(argv, 3) : 0);
    if (step == "plain_save" && argc == 3)
        return PlainSave(Argument(argv, 2));
    std::fprintf(stderr,
                 "usage: profiled_steps link PARTS | end PARTS FEATURES | save SIZE [EARLIER] | plain_save SIZE\n");
    return EXIT_FAILURE;
}

}  // namespace

int main(int argc, char** argv)
{
    KeepSettingsInScratchFolder();
    const int status = Run(argc > 1 ? argv[1] : "", argc, argv);
    RemoveScratchFolder();
    return status;
}
