// A product in a repository: built and saved, then opened, switched, changed and saved again by other processes.

#include "varnholt/document/session/QORSession.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/modeler/Failure.h"
#include "varnholt/host/modeler/FeatureContainer.h"
#include "varnholt/host/repository/Repository.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sys/wait.h>
#include <unistd.h>

using namespace varnholt;
using namespace varnholt::host;

namespace {

/// Stops with the sentence of a failure when a step has failed.
void Check(HRESULT result, const char* step)
{
    if (SUCCEEDED(result))
        return;
    std::cerr << "Could not " << step << ": " << TakeFailure().Shown() << " (0x" << std::hex << result << ")\n";
    // Ends the process without unwinding the stack. In a child of InNewProcess the session isn't
    // deleted, and the parent sees a nonzero status.
    std::exit(EXIT_FAILURE);
}

// Either lookup ends the process when it gives null, so callers get a usable reference and needn't
// test it.
FeatureContainer& FeaturesOf(const QORComponentId& representation)
{
    QORDocument* const document = Repository::GetAuthoringDocument(representation);
    Check(document ? S_OK : E_FAIL, "find the document of a representation");
    FeatureContainer* const features = FeatureContainer::Of(*document);
    Check(features ? S_OK : E_FAIL, "read the features of a representation");
    return *features;
}

/// Gives a reference a representation that holds one feature.
Feature& Represent(const QORComponentId& reference, const char* name, double value)
{
    const auto product = ProductStructure::Authoring();
    const QORComponentId representation = product.CreateRepresentation(name);
    // Widen and Review find the representation through Inside by this same word, so the three
    // places must agree.
    Check(product.CreateInstance(reference, representation, "representation") ? S_OK : E_FAIL,
          "place the representation");
    Check(Repository::CreateAuthoringStream(representation, "QORPart"), "make a document");
    Feature* const feature = FeaturesOf(representation).AddFeature(name, value);
    Check(feature ? S_OK : E_FAIL, "add a feature");
    return *feature;
}

/// What the instance of that name in `owner` instantiates.
QORComponentId Inside(const QORComponentId& owner, const char* name)
{
    QORListValQORComponentId instances;
    // Handed back as it is when no alias matches, without a failure here. The loop doesn't stop at
    // a match, so among instances of one alias the last decides.
    QORComponentId reference;
    Check(owner.HasAggregatedComponents(instances), "list the instances");
    for (const QORComponentId& instance : instances) {
        if (ProductStructure::GetProperties(instance).alias == name)
            Check(instance.IsInstanceOf(reference), "find what an instance instantiates");
    }
    return reference;
}

void Switch(const QORComponentId& representation, const char* mode)
{
    Check(QORTyxComponentStreamsAccess(representation).SwitchToLoadingMode(mode), "switch the loading mode");
    std::cout << "Switched the bolt to " << mode << ": " << ListDocuments()->Size() << " documents in session\n";
}

// The identifier was chosen before the fork, so Widen and Review can open the joint by it in
// processes of their own.
void Design(const Repository& repository, const QORPLMID& identifier, QORPLMBag& bag)
{
    const auto product = ProductStructure::Authoring();
    QORComponentId joint;
    Check(product.Create({.type = PLMType_CoreReference, .properties = {.alias = "joint"}}, joint,
                         identifier.GetLastElement()),
          "make the joint");
    Check(bag.InsertRoot(joint), "keep the joint");
    const QORComponentId bolt = product.CreateReference("bolt");
    // Both instances stand for one reference, so a change to the bolt's diameter reaches left and
    // right alike.
    Check(product.CreateInstance(joint, bolt, "left") ? S_OK : E_FAIL, "place the left bolt");
    Check(product.CreateInstance(joint, bolt, "right") ? S_OK : E_FAIL, "place the right bolt");

    // The bolt is represented before the joint, since the hole's link needs the diameter feature
    // to point to.
    Feature& diameter = Represent(bolt, "diameter", 8);
    Check(Represent(joint, "hole", 1).SetLink("bolt", &diameter), "link the hole to the bolt");
    Check(repository.Save(joint), "save");
    std::cout << "Saved a joint with two bolts of diameter 8, and a hole that follows them\n";
}

void Widen(const Repository& repository, const QORPLMID& identifier, QORPLMBag& bag)
{
    QORComponentId joint;
    Check(repository.Open(identifier, bag, joint), "open");
    std::cout << "Opened the structure: " << ListDocuments()->Size() << " documents in session\n";

    // From the joint to the bolt through "left", then from the bolt to its shape; going through
    // "right" would end at the same one.
    const QORComponentId shape = Inside(Inside(joint, "left"), "representation");
    Switch(shape, "AuthoringVisu_Mode");
    Switch(shape, "AuthoringFullEdit_Mode");
    Feature* const diameter = FeaturesOf(shape).FindFeature("diameter");
    Check(diameter ? diameter->SetValue(10) : E_FAIL, "change the diameter");
    Check(repository.Save(joint), "save");
    std::cout << "Saved a diameter of 10\n";
}

void Review(const Repository& repository, const QORPLMID& identifier, QORPLMBag& bag)
{
    QORComponentId joint;
    Check(repository.Open(identifier, bag, joint, Repository::LoadingMode::EditMode), "open");
    Feature* const found = FeaturesOf(Inside(joint, "representation")).FindFeature("hole");
    Check(found ? S_OK : E_FAIL, "find the hole");
    Feature& hole = *found;
    QORBaseUnknown_var target;
    Check(hole.FollowLink("bolt", target), "follow the link");
    // The link gives only a base object; the handle is empty if that object is no Feature, which
    // the next line checks before it is used.
    const QORHandle<Feature> diameter(target);
    Check(diameter ? S_OK : E_NOINTERFACE, "read the feature behind the link");
    std::cout << "Opened everything: the hole sees a bolt of " << diameter->GetValue() << " and is "
              << (hole.IsUpToDate() ? "up to date\n" : "out of date\n");
}

template <class Work>
bool InNewProcess(Work work, const std::string& folder, const QORPLMID& identifier)
{
    // A failed fork gives -1, so the parent goes on to wait, which has no child to report, and the
    // step counts as failed.
    if (fork() == 0) {
        const Repository repository(folder);
        QORPLMBag bag;
        QORSession* session = nullptr;
        Check(Create_Session("example", session), "start a session");
        work(repository, identifier, bag);
        Check(Delete_Session("example"), "end the session");
        std::cout << "Ended the process\n";
        // Without this the child would return into main, run the next steps itself and delete the
        // folder.
        std::exit(EXIT_SUCCESS);
    }
    int status = 0;
    // Zero means a normal exit with code 0. An exit with code 1 gives 256 on Linux, and a death by
    // signal is nonzero too.
    return wait(&status) > 0 && status == 0;
}

}  // namespace

int main()
{
    std::string folder = std::filesystem::temp_directory_path() / "varnholt-XXXXXX";
    Check(mkdtemp(folder.data()) ? S_OK : E_FAIL, "make a folder");

    const QORPLMID joint = ProductStructure::Authoring().NewIdentifier(PLMType_CoreReference);
    // Each step needs what the one before saved, and && stops at the first failure.
    const bool succeeded = InNewProcess(Design, folder, joint) && InNewProcess(Widen, folder, joint)
                           && InNewProcess(Review, folder, joint);
    // Reached after a failed step too, as Check ends just the child.
    std::filesystem::remove_all(folder);
    return succeeded ? EXIT_SUCCESS : EXIT_FAILURE;
}
