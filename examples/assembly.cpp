// An assembly that points into two other documents: changed, undone, saved, moved and opened again.

#include "varnholt/base/reporting/QORIReporter.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/modeler/FeatureContainer.h"
#include "varnholt/host/modeler/History.h"
#include "varnholt/host/modeler/Modeler.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;
using namespace varnholt::host;

namespace {

/// What the session reports of its errors, in the words of the library's message catalogs.
QORUnicodeString ReportedErrors()
{
    QORUnicodeString errors;
    if (const QORIReporter_var reporter = QORSession::GetPtrSession()) {
        for (const QORIReporterInfo_var& error : *reporter->ListReportedInfos())
            error->FillInfo(errors);
        reporter->Clear();
    }
    return errors;
}

/// Stops with the session's errors when a step has failed.
void Check(HRESULT result, const char* step)
{
    if (SUCCEEDED(result))
        return;
    std::cerr << "Could not " << step << " (0x" << std::hex << result << ")\n" << ReportedErrors() << std::endl;
    std::exit(EXIT_FAILURE);
}

/// A new document that holds one feature.
Feature& NewDocumentWith(const char* type, const char* name, double value)
{
    QORDocument* document = nullptr;
    Check(QORDocumentServices::New(type, document), "make a document");
    Feature* feature = FeatureContainer::Of(*document)->AddFeature(name, value);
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

void Save(Feature& feature, const fs::path& path)
{
    Check(QORDocumentServices::SaveAs(*feature.GetDocument(), path.string()), "save");
    std::cout << "Saved " << path.filename().string() << '\n';
}

void Design(const fs::path& folder)
{
    Feature& diameter = NewDocumentWith("QORPart", "diameter", 8);
    Feature& thickness = NewDocumentWith("QORPart", "thickness", 3);
    Feature& joint = NewDocumentWith("QORProduct", "joint", 1);
    Check(joint.SetLink("bolt", &diameter), "link to the bolt");
    Check(joint.SetLink("plate", &thickness), "link to the plate");
    std::cout << "Linked the joint to both parts\n";

    History history;
    Check(history.Begin("Widen the bolt"), "begin a command");
    Check(diameter.SetValue(10), "change the diameter");
    std::cout << "Changed: the joint sees a bolt of " << ValueBehind(joint, "bolt") << '\n';
    Check(history.Undo(), "undo");
    std::cout << "Undone:  the joint sees a bolt of " << ValueBehind(joint, "bolt") << '\n';
    Check(history.Redo(), "redo");
    std::cout << "Redone:  the joint sees a bolt of " << ValueBehind(joint, "bolt") << '\n';

    Save(diameter, folder / "bolt.QORPart");
    Save(thickness, folder / "plate.QORPart");
    Save(joint, folder / "assembly.QORProduct");
}

void Review(const fs::path& folder)
{
    QORDocument* missing = nullptr;
    if (FAILED(QORDocumentServices::Open((folder.parent_path() / "drafts" / "bolt.QORPart").string(), missing)))
        std::cout << "The old path is gone: " << ReportedErrors();

    QORDocument* assembly = nullptr;
    Check(QORDocumentServices::Open((folder / "assembly.QORProduct").string(), assembly), "open the assembly");
    std::cout << "Opened the assembly alone: " << ListDocuments()->Size() << " document in session\n";

    const FeatureContainer* features = FeatureContainer::Of(*assembly);
    const Feature* joint = features ? features->FindFeature("joint") : nullptr;
    Check(joint ? S_OK : E_FAIL, "find the joint");
    for (const char* attribute : {"bolt", "plate"}) {
        const double value = ValueBehind(*joint, attribute);
        std::cout << "Followed the link to the " << attribute << " and read " << value << ": "
                  << ListDocuments()->Size() << " documents in session\n";
    }

    Check(QORDocumentServices::Remove(*assembly), "remove the assembly");
    std::cout << "Removed the assembly: " << ListDocuments()->Size() << " documents in session\n";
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
