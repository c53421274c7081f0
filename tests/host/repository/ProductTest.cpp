/*
 * Builds a small product in a repository of files, then opens, edits, saves, duplicates and links
 * it, comparing what the session holds with what the store gives back. The fixture keeps component
 * ids rather than features, because a session restart ends the life of the objects; tests pass the
 * ids through Again before using them in a later session. StoredValues is how a test proves that a
 * save reached the disk, since it reads only after a restart. The save tests inject faults or
 * process exits into file operations and move the failing step forward one by one until a save
 * runs through.
 */
#include "support/RepositoryTest.h"
#include "support/platform/Reports.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/modeler/Visualisation.h"
#include "varnholt/links/objects/QORTyxLink.h"
#include "varnholt/links/services/PLMLinkFacade.h"
#include "varnholt/links/universal/QORTyxTarvUniversalLink.h"
#include "varnholt/naming/solvers/LinkResolutionCodes.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/storage/FileFaults.h"
#include "varnholt/platform/storage/StorageTypes.h"
#include "varnholt/platform/vault/QORHovUrl.h"
#include "varnholt/virtual_objects/descriptors/PLMTyxVirtualObjectDescriptorImpl.h"
#include "varnholt/virtual_objects/paths/VirtualObjectInterfaces.h"

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace varnholt::test {
namespace {

/// A joint, whose own representation may point at that of the bolt inside its fastener.
class StoredProduct : public RepositoryTest {
protected:
    // The layout hangs directly below the joint with value 1, while the shape, with value 8, is
    // three instances down: joint to fastener, fastener to bolt, bolt to shape. The tests rely on
    // these two values.
    void SetUp() override
    {
        RepositoryTest::SetUp();
        m_joint = NewReference("Joint");
        m_layout = NewRepresentation("Layout", 1);
        m_shape = NewRepresentation("Shape", 8);
        const QORComponentId fastener = Product().CreateReference("Fastener");
        const QORComponentId bolt = Product().CreateReference("Bolt");
        EXPECT_TRUE(Product().CreateInstance(m_joint, m_layout));
        m_path = {Product().CreateInstance(m_joint, fastener), Product().CreateInstance(fastener, bolt),
                  Product().CreateInstance(bolt, m_shape)};
    }

    // A null target is allowed: the link then designates the component that ends the path instead
    // of a feature inside its document. The target is set before the validity check, so the
    // descriptor is checked as it will be used.
    static QORITyxUniversalLink_var Designate(const QORComponentId& path, QORBaseUnknown* target)
    {
        const auto descriptor = QORMakeRef<PLMTyxVirtualObjectDescriptorImpl>(path);
        EXPECT_EQ(S_OK, descriptor->SetTarget(target));
        EXPECT_EQ(descriptor->CheckValidity(), S_OK);
        QORITyxUniversalLink_var link;
        EXPECT_EQ(QORTyxTarvUniversalLink::CreateV2(descriptor.Get(), link.Out()), S_OK);
        return link;
    }

    /// The values of the layout and the shape, as a new session reads them.
    std::pair<double, double> StoredValues()
    {
        // The restart drops unsaved changes, so these are values from the store. The product stays
        // open for editing afterwards, which lets a caller go on to change it without opening it
        // again.
        RestartSession();
        OpenProduct(m_joint.GetPLMID(), LoadingMode::EditMode);
        return {FeatureOf(Again(m_layout)).GetValue(), FeatureOf(Again(m_shape)).GetValue()};
    }

    void ChangeBoth(double value)
    {
        EXPECT_EQ(S_OK, FeatureOf(Again(m_layout)).SetValue(value));
        EXPECT_EQ(S_OK, FeatureOf(Again(m_shape)).SetValue(value));
    }

    /// The vault files of the streams that some record names and that are missing.
    std::vector<std::string> MissingStreams() const
    {
        std::vector<std::string> missing;
        // Each entry in the folder must decode as a record, so a half-written or stray file left
        // there fails the test too.
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path("repository/records"))) {
            const std::string bytes = ReadFile(entry.path());
            host::Record record;
            EXPECT_EQ(host::Record::Decode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, record),
                      S_OK)
                << entry.path();
            for (const QORPLMStreamDefinition& stream : record.streams) {
                QORHovUrl address, file;
                int stamp = 0;
                EXPECT_EQ(S_OK, stream.GetStreamAccess(address, stamp));
                EXPECT_EQ(S_OK, QORHovUrlExposedServices::GetPhysicalUrlPath(address, file));
                if (!std::filesystem::exists(file.GetText().ToStdString()))
                    missing.push_back(address.GetText().ToStdString());
            }
        }
        return missing;
    }

    std::ptrdiff_t CountStreams() const
    {
        return std::ranges::count_if(std::filesystem::recursive_directory_iterator(m_folder.Path("repository/vault")),
                                     [](const auto& entry) { return entry.is_regular_file(); });
    }

    QORComponentId m_joint, m_layout, m_shape;
    // The instances from the joint down to the shape, outermost first; tests build link paths from
    // all three or from a leading part.
    std::vector<QORComponentId> m_path;
};

TEST_F(StoredProduct, IsOpenedSwitchedChangedAndSavedAgain)
{
    ASSERT_EQ(FeatureOf(m_layout).SetLink("bolt", &FeatureOf(m_shape)), S_OK);
    ASSERT_EQ(FeatureOf(m_layout).Update(), S_OK);
    const QORComponentId joint = Reopen(m_joint);
    const std::ptrdiff_t streams = CountStreams();
    const QORComponentId layout = Again(m_layout), shape = Again(m_shape);
    EXPECT_EQ(ModeOf(shape), "PLM_Mode");
    EXPECT_EQ(DocumentCount(), 0);

    SwitchTo(shape, "AuthoringVisu_Mode");
    EXPECT_EQ(host::PictureOf(*(*ListDocuments())[1]), "<feature=8;>");
    SwitchTo(shape);
    SwitchTo(layout);
    EXPECT_EQ(Follow(FeatureOf(layout), "bolt"), &FeatureOf(shape));
    EXPECT_TRUE(FeatureOf(layout).IsUpToDate());
    // Switching modes and following the link must not count as a change, so there is nothing to
    // save.
    EXPECT_EQ(m_repository.Save(joint), S_FALSE);

    // The second save replaces the value of the first: 9 is written, then 10, and only 10 is read
    // back.
    for (const double value : {9, 10}) {
        EXPECT_EQ(S_OK, FeatureOf(shape).SetValue(value));
        EXPECT_EQ(m_repository.Save(joint), S_OK);
    }
    EXPECT_EQ(m_repository.Save(joint), S_FALSE);
    EXPECT_EQ(StoredValues(), std::pair(1.0, 10.0));
    EXPECT_EQ(Follow(FeatureOf(Again(m_layout)), "bolt"), &FeatureOf(Again(m_shape)));
    // The layout was last updated when the shape was 8; the shape is now 10, so the layout is
    // stale although its own value is still 1.
    EXPECT_FALSE(FeatureOf(Again(m_layout)).IsUpToDate());
    // Two saves with new content leave as many vault files as before, so replaced streams do not
    // pile up.
    EXPECT_EQ(CountStreams(), streams);
}

TEST_F(StoredProduct, ALinkGoesThroughAPathOfInstances)
{
    ASSERT_EQ(FeatureOf(m_layout).SetLink("bolt", Designate(PathOf(m_path), &FeatureOf(m_shape)).Get()), S_OK);
    // This path stops at the bolt's instance and has no target, unlike the first, which ends in a
    // feature.
    ASSERT_EQ(FeatureOf(m_layout).SetLink("place", Designate(PathOf({m_path[0], m_path[1]}), nullptr).Get()), S_OK);
    // Ids are looked up anew on each call, so the same checks hold before and after the product is
    // reopened.
    const auto check = [&] {
        const Feature& pointing = FeatureOf(Again(m_layout));
        QORBaseUnknown_var found, target;
        ASSERT_EQ(pointing.FollowLink("bolt", found), S_OK);
        const QORHandle<QORITyxVirtualObject> snapshot = found;
        ASSERT_TRUE(snapshot);
        QORRef<QORIPLMComponent> root;
        ASSERT_EQ(snapshot->GetTarget(target.Out()), S_OK);
        ASSERT_EQ(snapshot->GetRoot(root.Out()), S_OK);
        EXPECT_EQ(QORHandle<Feature>(target).Get(), &FeatureOf(Again(m_shape)));
        EXPECT_EQ(QORImplOf(root.Get()), Again(m_joint).GetObjectInSession());
        EXPECT_EQ(PLMLinkFacade(pointing.GetLink("bolt")).GetTargetId(),
                  PathOf({Again(m_path[0]), Again(m_path[1]), Again(m_path[2]), Again(m_shape)}).GetPLMID());
    };
    check();
    Reopen(m_joint, LoadingMode::EditMode);
    check();

    RestartSession();
    // Only the layout is opened here, not the joint, so the instances on the path are not in
    // session. GetLoadedTarget reports that without loading, with a different code for a link to a
    // feature than for one to a component; FollowLink loads what it needs.
    const Feature& alone = FeatureOf(OpenProduct(m_layout.GetPLMID(), LoadingMode::EditMode));
    QORBaseUnknown_var target;
    EXPECT_EQ(alone.GetLink("bolt")->GetLoadedTarget(target.Out()), HR_LINKSOLVE_DocumentNotLoaded);
    EXPECT_EQ(alone.GetLink("place")->GetLoadedTarget(target.Out()), HR_LINKSOLVE_ComponentNotInSession);
    EXPECT_EQ(alone.FollowLink("bolt", target), S_OK) << "which opens the path";
    EXPECT_TRUE(Again(m_shape).IsLoaded());
}

TEST_F(StoredProduct, ALinkMayNotLeaveItsSpace)
{
    const LogCapture log;
    const auto other = ProductStructure::InNewSpace("Other", "TST", QORPLMSpaceCategory::Remote);
    // The link itself can be made to a component of another space; it is SetLink that refuses it.
    const QORComponentId far =
        other.CreateInstance(other.CreateReference("Root"), other.CreateReference("Part"), "Far");
    EXPECT_TRUE(FAILED(FeatureOf(m_layout).SetLink("far", Designate(far, nullptr).Get())));
    EXPECT_TRUE(log.Contains("Cannot create inter-VRIM relation from Layout (ZYREX3D VRIM) to Far (Other VRIM)"));
}

TEST_F(StoredProduct, ASaveThatFailsAtAnyStepChangesNothingAndCanBeRepeated)
{
    const LogCapture log;
    Reopen(m_joint, LoadingMode::EditMode);
    ChangeBoth(20);
    // Maps file names to bytes, so an added, lost or altered record shows up as a difference.
    const auto contents = [&] {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path("repository/records")))
            files[entry.path()] = ReadFile(entry.path());
        return files;
    };
    const auto before = contents();

    // Each round fails one later step: with failing at 2, steps 0 and 1 pass and the third reports
    // a full medium. The changes stay in the session after a failed save, so the next round
    // repeats it without setting them again. Once failing exceeds the number of steps, no fault
    // fires and the save ends the loop.
    for (int failing = 0;; ++failing) {
        int step = 0;
        // Steps are counted only for operations from Sync onward; earlier kinds pass without
        // raising the count.
        const FileFaults fault([&](FileOperation operation, const std::string&) {
            return operation >= FileOperation::Sync && step++ == failing ? STG_E_MEDIUMFULL : S_OK;
        });
        if (SUCCEEDED(m_repository.Save(Again(m_joint))))
            break;
        ASSERT_EQ(contents(), before) << failing;
        EXPECT_THAT(MissingStreams(), testing::IsEmpty()) << failing;
    }
    EXPECT_EQ(StoredValues(), std::pair(20.0, 20.0));
}

TEST_F(StoredProduct, ASaveThatIsKilledAtAnyStepLeavesEachComponentOldOrNew)
{
    SaveProduct(m_joint);
    auto old = StoredValues();
    // The child inherits the open product, changes it and saves, exiting with 1 at the rename
    // numbered fatal, 0 after a full save, or 2 if the save returns anything but S_OK. Status
    // starts at 1 just to enter the loop, which ends with the first child that gets through.
    for (int fatal = 0, status = 1; status != 0; ++fatal) {
        // A value of its own for each round, 100, 101 and so on, tells this round's writes from
        // those of earlier ones.
        const double value = 100 + fatal;
        if (fork() == 0) {
            int step = 0;
            const FileFaults kill([&](FileOperation operation, const std::string&) {
                if (operation == FileOperation::Rename && step++ == fatal)
                    _exit(1);
                return S_OK;
            });
            ChangeBoth(value);
            EXPECT_TRUE(Product().CreatePort(Again(m_joint), "Port"));
            // Leaves without running destructors or exit handlers, which belong to the parent's
            // run of the test.
            _exit(m_repository.Save(Again(m_joint)) == S_OK ? 0 : 2);
        }
        wait(&status);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) < 2);

        const auto now = StoredValues();
        // After a killed save each component may be old or new independently: from 1 and 8, round
        // 0 may leave 100 and 8. After a full save only the new value is accepted.
        EXPECT_THAT(now.first, testing::AnyOf(value, status ? old.first : value));
        EXPECT_THAT(now.second, testing::AnyOf(value, status ? old.second : value));
        // A killed save may have replaced one component already, so the next round compares with
        // what is stored now.
        old = now;
    }
}

TEST_F(StoredProduct, ADuplicateHasStreamsAndRelationsOfItsOwn)
{
    ASSERT_EQ(FeatureOf(m_layout).SetLink("bolt", &FeatureOf(m_shape)), S_OK);
    QORComponentId copy;
    ASSERT_EQ(QORPLMSessionDuplicateServicesForDWC::DuplicateComponentForDWC(m_layout, m_bag, copy, nullptr, nullptr),
              S_OK);
    SwitchTo(copy);
    // Only the layout is duplicated, so the copy's link still leads to the original shape.
    EXPECT_EQ(Follow(FeatureOf(copy), "bolt"), &FeatureOf(m_shape));
    EXPECT_EQ(S_OK, FeatureOf(copy).SetValue(2));
    EXPECT_EQ(FeatureOf(m_layout).GetValue(), 1);
    EXPECT_EQ(FeatureOf(Reopen(copy, LoadingMode::EditMode)).GetValue(), 2);
}

TEST_F(StoredProduct, LeavesTheSessionWithItsDocumentsWhenItsBagIsEmptied)
{
    Reopen(m_joint, LoadingMode::EditMode);
    // One document for the layout and one for the shape; the other components add none.
    EXPECT_EQ(DocumentCount(), 2);
    EXPECT_EQ(S_OK, m_bag.RemoveAll());
    EXPECT_FALSE(Again(m_shape).IsLoaded());
    EXPECT_EQ(DocumentCount(), 0);
    OpenProduct(m_joint.GetPLMID(), LoadingMode::EditMode);
    EXPECT_EQ(FeatureOf(Again(m_shape)).GetValue(), 8);
}

}  // namespace
}  // namespace varnholt::test
