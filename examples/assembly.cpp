// A small tool on the host's calls alone, as docs/host.md gives them: two parts and an assembly that points at both are
// made, changed, undone and saved; the user's mistakes are told in the library's own sentences; the folder is moved,
// and in another session the assembly is opened alone and its links are followed.

#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/modeler/Failure.h"
#include "varnholt/host/modeler/Feature.h"
#include "varnholt/host/modeler/FeatureContainer.h"
#include "varnholt/host/modeler/History.h"
#include "varnholt/host/modeler/Modeler.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace varnholt::host;

namespace {

/// Stops the tool when a step that should not fail has failed, with the sentence that the user is shown.
void Check(HRESULT result, const std::string& step, const std::string& path = {})
{
    if (SUCCEEDED(result))
        return;
    std::cerr << "Could not " << step << ": " << TakeFailure().Shown(path) << " (0x" << std::hex << result << ")\n";
    std::exit(EXIT_FAILURE);
}

/// The one sentence that a user is shown of a failed open or save of `path`: the one that names the path and says why.
void Tell(const char* what, const std::string& path)
{
    const Failure failure = TakeFailure();
    std::cout << what << ": " << failure.Shown(path) << '\n';
    if (failure.Has("ERR_TYX_1004"))  // a key, which is the same in every language, tells what to offer
        std::cout << "  (the tool offers to look for the file elsewhere)\n";
    if (failure.Has("ERR_TYX_0054"))
        std::cout << "  (the tool offers to open the last copy instead)\n";
}

/// A new document with one feature, which the document's lock keeps in session.
Feature& NewDocumentWith(const char* type, const char* name, double value, std::vector<varnholt::DocumentLock>& locks)
{
    QORDocument* document = nullptr;
    Check(QORDocumentServices::New(type, document), "make a document");
    locks.emplace_back(document);
    FeatureContainer* const features = FeatureContainer::Of(*document);
    Feature* const feature = features ? features->AddFeature(name, value) : nullptr;
    Check(feature ? S_OK : E_FAIL, "add a feature");
    std::cout << "Made " << document->StorageName() << " with " << name << " = " << value << '\n';
    return *feature;
}

double ValueBehind(const Feature& feature, const char* attribute)
{
    QORBaseUnknown_var target;
    Check(feature.FollowLink(attribute, target), "follow a link");
    const QORHandle<Feature> reached(target);
    Check(reached ? S_OK : E_NOINTERFACE, "read the feature behind a link");
    return reached->GetValue();
}

void Design(const fs::path& folder)
{
    // Locked, the documents that the user works on stay in session: without the locks, removing a part would also
    // remove the assembly that points at it, saved or not, and a document would leave with the last link bound to it.
    std::vector<varnholt::DocumentLock> locks;
    Feature& diameter = NewDocumentWith("QORPart", "diameter", 8, locks);
    Feature& thickness = NewDocumentWith("QORPart", "thickness", 3, locks);
    Feature& joint = NewDocumentWith("QORProduct", "joint", 1, locks);
    Check(joint.SetLink("bolt", &diameter), "link the joint to the bolt");
    Check(joint.SetLink("plate", &thickness), "link the joint to the plate");
    std::cout << "Linked the joint to both parts\n";

    History history;
    Check(history.Begin("Widen the bolt"), "begin a command");
    Check(diameter.SetValue(10), "change the diameter");
    std::cout << "Changed: the joint sees a bolt of " << ValueBehind(joint, "bolt") << '\n';
    Check(history.Undo(), "undo");
    std::cout << "Undone:  the joint sees a bolt of " << ValueBehind(joint, "bolt") << '\n';
    if (diameter.SetValue(12) == E_ACCESSDENIED)  // the refusal has no sentence: the tool says what to do
        std::cout << "Refused: after an undo, nothing changes until the next command begins\n";
    Check(history.Redo(), "redo");
    std::cout << "Redone:  the joint sees a bolt of " << ValueBehind(joint, "bolt") << '\n';

    const std::string nowhere = (folder.parent_path() / "nowhere" / "bolt.QORPart").string();
    if (FAILED(QORDocumentServices::SaveAs(*diameter.GetDocument(), nowhere)))
        Tell("Not saved", nowhere);
    for (const auto& [feature, name] : {std::pair(&diameter, "bolt.QORPart"), std::pair(&thickness, "plate.QORPart"),
                                        std::pair(&joint, "assembly.QORProduct")}) {
        const std::string path = (folder / name).string();
        Check(QORDocumentServices::SaveAs(*feature->GetDocument(), path), "save", path);
        std::cout << "Saved " << name << '\n';
    }

    if (FAILED(QORDocumentServices::Remove(*diameter.GetDocument())))
        std::cout << "Not removed: " << TakeFailure().Shown() << '\n';
}

/// What the user may give the tool to open by mistake.
void OpenWrongFiles(const fs::path& folder)
{
    const std::string text = (folder / "notes.QORPart").string();
    std::ofstream(text) << "A text file, not a document.\n";
    const std::string empty = (folder / "empty.QORPart").string();
    std::ofstream{empty}.close();
    const std::string damaged = (folder / "damaged.QORPart").string();
    fs::copy_file(folder / "bolt.QORPart", damaged);
    fs::resize_file(damaged, fs::file_size(damaged) / 2);

    for (const auto& [what, path] :
         {std::pair("Missing", (folder / "missing.QORPart").string()), std::pair("A text file", text),
          std::pair("Empty", empty), std::pair("Damaged", damaged)}) {
        QORDocument* document = nullptr;
        if (FAILED(QORDocumentServices::Open(path, document)))
            Tell(what, path);
    }
}

void Review(const fs::path& folder)
{
    const std::string former = (folder.parent_path() / "drafts" / "bolt.QORPart").string();
    QORDocument* missing = nullptr;
    if (FAILED(QORDocumentServices::Open(former, missing)))
        Tell("The old path is gone", former);
    OpenWrongFiles(folder);

    const std::string path = (folder / "assembly.QORProduct").string();
    QORDocument* assembly = nullptr;
    Check(QORDocumentServices::Open(path, assembly), "open the assembly", path);
    const varnholt::DocumentLock inUse(assembly);
    std::cout << "Opened the assembly alone: " << ListDocuments()->Size() << " document in session\n";

    const FeatureContainer* const features = FeatureContainer::Of(*assembly);
    const Feature* const joint = features ? features->FindFeature("joint") : nullptr;
    Check(joint ? S_OK : E_FAIL, "find the joint");
    for (const char* attribute : {"bolt", "plate"}) {
        const double value = ValueBehind(*joint, attribute);
        std::cout << "Followed the link to the " << attribute << " and read " << value << ": "
                  << ListDocuments()->Size() << " documents in session\n";
    }
}

void InSession(void (*work)(const fs::path&), const fs::path& folder)
{
    QORSession* session = nullptr;
    Check(Create_Session("example", session), "start a session");
    work(folder);
    Check(Delete_Session("example"), "end the session");
    std::cout << "Ended the session\n";
}

}  // namespace

int main()
{
    std::string scratch = fs::temp_directory_path() / "varnholt-XXXXXX";
    Check(mkdtemp(scratch.data()) ? S_OK : E_FAIL, "make a folder");
    const fs::path drafts = fs::path(scratch) / "drafts";
    const fs::path released = fs::path(scratch) / "released";
    fs::create_directory(drafts);

    StartModeler();
    InSession(Design, drafts);
    fs::rename(drafts, released);
    std::cout << "Moved the folder\n";
    InSession(Review, released);
    fs::remove_all(scratch);
}
