/*
 * Moves a part between loading modes and checks which streams and documents are in the session
 * after each move. Each test starts from a part built with feature value 3, and the saved picture
 * of it, "<feature=3;>", carries the same number, so a value found later tells which state a
 * stream was written from. The switches go through Access, the streams manager or the link
 * services, and all of them act on the same representation. The checks compare three things that
 * must agree: the current mode, the keys of the loaded streams and the number of documents.
 */
#include "support/StreamsTest.h"
#include "varnholt/host/modeler/Visualisation.h"
#include "varnholt/host/repository/Record.h"
#include "varnholt/links/services/QORTyxLinkProtectedServices.h"
#include "varnholt/naming/services/QORITyxComponentObject.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/components/QORPLMStreamDefinition.h"
#include "varnholt/platform/vault/VaultFiles.h"
#include "varnholt/streams/access/QORTyxComponentStreamsManager.h"
#include "varnholt/streams/representations/RepRefInterfaces.h"

#include <filesystem>

using namespace varnholt::test;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

class Switch : public StreamsTest {
protected:
    // The key must name a stream that the representation has, because the descriptor is
    // dereferenced at once.
    static std::string FileOf(const QORComponentId& representation, const Key& key)
    {
        std::string path;
        Require(varnholt::vault::GetFileOf(Access(representation).GetSDByKey(key)->GetIndexUrl(), path), "GetFileOf");
        return path;
    }

    static std::string Picture(const QORComponentId& representation)
    {
        // A null document means that the visualisation is not loaded; the text returned then
        // cannot be mistaken for a picture.
        QORDocument* const visualisation = Access(representation).GetDocumentByKey(Key::AuthoringVisu());
        return visualisation ? varnholt::host::PictureOf(*visualisation) : "not loaded";
    }

    static bool IsUnmodified(const QORComponentId& representation)
    {
        return QORITyxRepRefLoadingStatus_var(representation.GetObjectInSession())->IsUnmodified();
    }
};

TEST_F(Switch, EachModeLoadsItsOwnStreamsOfAReopenedPart)
{
    // Not const, because Reopen gives back an id that replaces this one. A new part counts as
    // modified until its first save.
    QORComponentId part = NewRepresentation("part", 3);
    EXPECT_EQ(ModeOf(part), "AuthoringFullEdit_Mode");
    EXPECT_FALSE(IsUnmodified(part));
    SaveProduct(part);
    EXPECT_TRUE(IsUnmodified(part));
    EXPECT_EQ(ReadFile(FileOf(part, Key::AuthoringVisu())), "<feature=3;>");

    part = Reopen(part);
    EXPECT_EQ(ModeOf(part), "PLM_Mode");
    // After reopening, both descriptors are known although no document exists: knowing a stream
    // does not load it.
    EXPECT_THAT(KeysOf(Access(part).GetSDs()), ElementsAre("Authoring++", "AuthoringVisu++"));
    EXPECT_EQ(DocumentCount(), 0);

    QORTyxComponentStreamsManager manager(part);
    ASSERT_EQ(manager.SwitchToLoadingMode("AuthoringVisu_Mode"), S_OK);
    EXPECT_THAT(LoadedKeys(part), ElementsAre("AuthoringVisu++"));
    EXPECT_EQ(Picture(part), "<feature=3;>");
    // A loaded picture does not make the part globally loaded; that takes the main stream.
    EXPECT_FALSE(QORTyxLinkProtectedServices::IsGloballyLoaded(part.GetObjectInSession()));

    ASSERT_EQ(manager.SwitchToLoadingMode("AuthoringFullEdit_Mode"), S_OK);
    // The visualisation is given up in the same switch, so the document count stays at 1 instead
    // of rising to 2.
    EXPECT_THAT(LoadedKeys(part), ElementsAre("Authoring++"));
    EXPECT_EQ(DocumentCount(), 1);
    EXPECT_EQ(FeatureOf(part).GetValue(), 3);
    EXPECT_TRUE(IsUnmodified(part));
    EXPECT_TRUE(QORTyxLinkProtectedServices::IsGloballyLoaded(part.GetObjectInSession()));

    ASSERT_EQ(manager.SwitchToLoadingMode("PLM_Mode"), S_OK);
    EXPECT_EQ(DocumentCount(), 0);
}

TEST_F(Switch, APartlyLoadedPartIsCompletedWithoutBeingOpenedAgain)
{
    const QORComponentId part = Reopen(NewRepresentation("part", 3));
    SwitchTo(part, "PartBRep_Mode");
    // The address serves as the identity of the document. Completing the load has to keep this
    // object, since other code may hold pointers to it.
    QORDocument* const document = &DocumentOf(part);
    EXPECT_FALSE(QORTyxLinkProtectedServices::IsGloballyLoaded(part.GetObjectInSession()));

    SwitchTo(part, "AuthoringFullEdit_Mode");
    EXPECT_EQ(&DocumentOf(part), document);
    EXPECT_EQ(FeatureOf(part).GetValue(), 3);
    EXPECT_THAT(LoadedKeys(part), ElementsAre("Authoring++"));
}

TEST_F(Switch, TheLinkServicesLoadAPartGloballyAndFindItsFeaturesInItsMainStream)
{
    const QORComponentId part = Reopen(NewRepresentation("part", 3));
    // Starts from a reopened part with nothing switched, so the change to full edit mode is the
    // work of this call alone.
    ASSERT_EQ(QORTyxLinkProtectedServices::LoadGlobally(part.GetObjectInSession()), S_OK);
    EXPECT_EQ(ModeOf(part), "AuthoringFullEdit_Mode");
    EXPECT_TRUE(QORTyxLinkProtectedServices::IsGloballyLoaded(part.GetObjectInSession()));

    // Starts as false so that the expected true can come only from the call.
    bool isInMain = false;
    EXPECT_EQ(QORTyxLinkProtectedServices::IsInMainSD(QORILinkableObject_var(&FeatureOf(part)).Get(), isInMain), S_OK);
    EXPECT_TRUE(isInMain);

    // A document knows the representation from whose stream it was read; a document of no stream knows none.
    QORIComponent_var component;
    EXPECT_EQ(QORITyxComponentObject_var(&DocumentOf(part))->GetComponent(component), S_OK);
    EXPECT_EQ(component, QORIComponent_var(part.GetObjectInSession()));
    // component still holds the part from the call above, so the check after this one shows that
    // the S_FALSE answer clears the output.
    EXPECT_EQ(QORITyxComponentObject_var(&NewDocument())->GetComponent(component), S_FALSE);
    EXPECT_FALSE(component);
    EXPECT_EQ(QORITyxComponentObject_var(&NewDocument())->LoadGlobally(), E_FAIL);
}

TEST_F(Switch, UnsavedWorkSurvivesAnUnload)
{
    QORComponentId part = Reopen(NewRepresentation("part", 3));
    SwitchTo(part);
    EXPECT_EQ(S_OK, FeatureOf(part).SetValue(4));
    const Access access(part);
    // Without an option, a switch that would unload modified data is refused and the edited
    // document stays in place.
    EXPECT_EQ(access.SwitchToLoadingMode("PLM_Mode"), E_FAIL);
    EXPECT_EQ(FeatureOf(part).GetValue(), 4);

    // With UnloadModifiedData the document may go, but the edit is kept for the session: the
    // picture shows 4 and so does the feature when it is loaded again. The part still counts as
    // modified, since the product has not been saved.
    ASSERT_EQ(access.SwitchToLoadingMode("AuthoringVisu_Mode", QORTyxSwitchOption::UnloadModifiedData), S_OK);
    EXPECT_EQ(Picture(part), "<feature=4;>");
    SwitchTo(part);
    EXPECT_EQ(FeatureOf(part).GetValue(), 4);
    EXPECT_FALSE(IsUnmodified(part));

    // Here the save runs while no document is loaded, so the value 4 must come from what the
    // unload kept. Reopening then shows that both streams were saved with it.
    ASSERT_EQ(access.SwitchToLoadingMode("PLM_Mode", QORTyxSwitchOption::UnloadModifiedData), S_OK);
    SaveProduct(part);
    EXPECT_EQ(DocumentCount(), 0);
    EXPECT_TRUE(IsUnmodified(part));

    part = Reopen(part);
    SwitchTo(part, "AuthoringVisu_Mode");
    EXPECT_EQ(Picture(part), "<feature=4;>");
    SwitchTo(part);
    EXPECT_EQ(FeatureOf(part).GetValue(), 4);
}

TEST_F(Switch, AMissingOrCutStreamLeavesThePartInItsSourceMode)
{
    // One pass removes the file, the other cuts it to a third of its size. The cut file still
    // exists, so looking for the file is not enough to notice the damage.
    for (const bool isCut : {false, true}) {
        const QORComponentId part = Reopen(NewRepresentation("part", 3));
        // The visualisation is loaded first to give the failing switch a source mode with a
        // document that can be lost.
        SwitchTo(part, "AuthoringVisu_Mode");
        const std::string file = FileOf(part, Key::Authoring());
        if (isCut)
            std::filesystem::resize_file(file, std::filesystem::file_size(file) / 3);
        else
            std::filesystem::remove(file);

        const Access access(part);
        EXPECT_EQ(access.SwitchToLoadingMode("AuthoringFullEdit_Mode"), E_FAIL);
        // A failed switch must leave no transition request behind, and the picture from before it
        // is still the one document in the session.
        EXPECT_FALSE(access.GetCurrentTransitionRequest());
        EXPECT_EQ(ModeOf(part), "AuthoringVisu_Mode");
        EXPECT_EQ(Picture(part), "<feature=3;>");
        EXPECT_EQ(DocumentCount(), 1);
    }
}

TEST_F(Switch, AFailedLoadDoesNotDiscardTheEditsOfAnotherStream)
{
    const QORComponentId part = Reopen(NewRepresentation("part", 3));
    SwitchTo(part);
    const Access access(part);
    // The descriptor gets a key and an extension but no file address, so the extended mode
    // includes a stream that cannot be loaded.
    ASSERT_EQ(Add(access, {Authoring("EXTENDED", "lost.txt"), "txt"}), S_OK);
    EXPECT_EQ(S_OK, FeatureOf(part).SetValue(4));

    EXPECT_EQ(access.SwitchToLoadingMode("AuthoringFullExtended_Mode"), E_FAIL);
    EXPECT_EQ(ModeOf(part), "AuthoringFullEdit_Mode");
    // The main stream was loaded and edited before the failed switch. Undoing that switch must not
    // unload or reread it, or the unsaved 4 would fall back to 3.
    EXPECT_EQ(FeatureOf(part).GetValue(), 4);
}

TEST_F(Switch, AStaleVisualisationIsRefusedUntilItIsGeneratedAgain)
{
    const QORComponentId part = Reopen(NewRepresentation("part", 3));
    // A foreign synchro stamp makes the visualisation look as if it was generated from another
    // state of the main stream.
    Access(part).GetSDByKey(Key::AuthoringVisu())->SetSynchroStamp(kStamp);
    // Held for the whole test, so the same object has to answer false now and true after the save,
    // without remembering its first answer.
    const QORITyxRepRefLoadingModeAccess_var modes = part.GetObjectInSession();
    EXPECT_FALSE(modes->CanSwitchToMode("AuthoringVisu_Mode"));
    EXPECT_EQ(Access(part).SwitchToLoadingMode("AuthoringVisu_Mode"), E_FAIL);
    EXPECT_THAT(LoadedKeys(part), IsEmpty());

    SwitchTo(part);
    EXPECT_EQ(S_OK, FeatureOf(part).SetValue(4));
    // The save writes the visualisation again from the edited part, which brings its stamp back in
    // line with the main stream.
    SaveProduct(part);
    EXPECT_TRUE(modes->CanSwitchToMode("AuthoringVisu_Mode"));
}

TEST_F(Switch, DeletingTheLastAlternativeVisualisationLeavesItsMode)
{
    const QORComponentId part = Reopen(NewRepresentation("part", 3));
    const Access access(part);
    const SD& authoring = *access.GetMainAuthoringSD();
    // Both added visualisations carry this stamp of the main stream, in the descriptor and in the
    // repository record alike.
    const int stamp = authoring.GetWatermarkStamp();
    QORHovUrl url;
    EXPECT_EQ(S_OK, QORHovUrlUtils::FromNativeFilePathToUrl(m_folder.WriteFile("cut.txt", "a cut"), url));
    QORRef<SD> added;
    varnholt::host::Record record;  // the repository holds the streams, or they would be out of date
    ASSERT_EQ(m_repository.GetRecords().Read(part.GetPLMID().GetPhysicalId(), record), S_OK);
    // Each alternative is entered twice with the same address and stamps: as a descriptor in the
    // session and as a definition in the record. The record is written once, after the loop, with
    // both in it.
    for (const char* name : {"first.txt", "second.txt"}) {
        ASSERT_EQ(access.PrivAddStreamDescriptor({Visu("ALTERNATIVE", name), "txt", url, kStamp, stamp, {}}, added),
                  S_OK);
        QORPLMStreamDefinition stream(QORTyxStreamDescriptorFormat_AuthoringVisu, "ALTERNATIVE", "txt", "", name,
                                      stamp);
        stream.SetStreamAccess(url, kStamp);
        record.streams.push_back(stream);
    }
    ASSERT_EQ(m_repository.GetRecords().Write(record), S_OK);

    // An unknown name is answered as a wrong argument, not as a failed load.
    EXPECT_EQ(access.SwitchToAlternativeVisu("absent"), E_INVALIDARG);
    ASSERT_EQ(access.SwitchToAlternativeVisu("first.txt"), S_OK);
    ASSERT_EQ(access.SwitchToAlternativeVisu("second.txt"), S_OK);
    // The second alternative takes the place of the first; they are not loaded side by side.
    EXPECT_THAT(LoadedKeys(part), ElementsAre("AuthoringVisu+ALTERNATIVE+second.txt"));

    // The first alternative is not the loaded one and another remains, so the mode holds. Deleting
    // the second leaves none, and the part falls back to the standard visualisation and loads it.
    ASSERT_EQ(access.DeleteSD(Visu("ALTERNATIVE", "first.txt")), S_OK);
    EXPECT_EQ(ModeOf(part), "AuthoringVisuAlternative_Mode");
    ASSERT_EQ(access.DeleteSD(Visu("ALTERNATIVE", "second.txt")), S_OK);
    EXPECT_EQ(ModeOf(part), "AuthoringVisu_Mode");
    EXPECT_THAT(LoadedKeys(part), ElementsAre("AuthoringVisu++"));
}

}  // namespace
