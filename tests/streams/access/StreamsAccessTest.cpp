/*
 * Tests of the access object through which a representation's streams are found, added, deleted
 * and switched between loading modes. Most tests describe a few streams by key and late type,
 * without documents, and check return codes and the keys that remain. Several access objects on
 * one component work on the same streams, so a test may change them through one and look through
 * another. The later tests cover clipboard documents, creation from a file, containers, pivots for
 * earlier releases and two services that depend on process-wide settings.
 */
#include "support/StreamsTest.h"
#include "support/platform/FreshProcess.h"
#include "varnholt/clipboard/transfer/ClipboardDocuments.h"
#include "varnholt/platform/collections/QORQuvKeyValueBlock.h"
#include "varnholt/platform/components/QORProxyTransaction.h"
#include "varnholt/platform/system/SoftwareLevel.h"
#include "varnholt/streams/access/QORTyxComponentStreamsManager.h"
#include "varnholt/streams/access/QORTyxPrivateStreamAccess.h"
#include "varnholt/streams/access/QORTyxRepRefInitServicesForVALDRIV.h"
#include "varnholt/streams/loading_modes/QORTyxLoadingMode.h"

using namespace varnholt::test;
using testing::ElementsAre;

namespace {

class StreamsAccess : public StreamsTest {
protected:
    const Stream m_part{Key::Authoring(), "QORPart"};
    const Stream m_visu{Key::AuthoringVisu(), "vmz"};
    // One authoring stream, the collaborative stream and the two derived from it. The deletion
    // tests rely on these links.
    const std::vector<Stream> m_collaborative{m_part,
                                              {Key::AuthoringCollaborative(), "QORNonZYREXDocument"},
                                              {Key::AuthoringDerivedFromCollaborative(), "QORPart"},
                                              {Key::AuthoringVisuDerivedFromCollaborative(), "vmz"}};
};

TEST_F(StreamsAccess, FindsStreamsByKeyAndFamily)
{
    const Access access =
        Described({m_part, {Visu("", "named"), "vmz"}, {Authoring("EXTENDED", "a.txt"), "QORNonZYREXDocument"}});
    // A key without role or name finds the visualisation called "named". An extended key without a
    // name does not find a.txt, so the name counts there.
    EXPECT_TRUE(access.GetSDByKey(Key::AuthoringVisu()));
    EXPECT_FALSE(access.GetSDByKey(Authoring("EXTENDED")));
    // The authoring family includes the extended streams, while the extended family leaves the
    // main one out.
    EXPECT_THAT(KeysOf(access.GetSDFamily(QORTyxSD::Family::Authoring)),
                ElementsAre("Authoring++", "Authoring+EXTENDED+a.txt"));
    EXPECT_THAT(KeysOf(access.GetSDFamily(QORTyxSD::Family::ExtendedAuthoring)),
                ElementsAre("Authoring+EXTENDED+a.txt"));
    EXPECT_EQ(Access(access.GetRepRef()).GetMainAuthoringSD(), access.GetSDByKey(Key::Authoring()));

    const Access older = Described({{Key::AuthoringZYREXGub(), "QORPart"}});
    // An older authoring stream counts as the main one only when the argument allows it.
    EXPECT_TRUE(older.GetMainAuthoringSD(true));
    EXPECT_FALSE(older.GetMainAuthoringSD(false));
    // An access without a representation answers with null and does not fail.
    EXPECT_FALSE(Access().GetMainAuthoringSD());
}

TEST_F(StreamsAccess, ListsTheArchivesOfEveryFormatAndNoUnnamedFamily)
{
    QORIxoDevStatus::env().streamsOnEntities = true;
    const Access access = Described({{{QORQuvKeyString("scan"), "Archive", "a.txt"}, "ArchiveDocument"},
                                     m_visu,
                                     {{QORQuvKeyString("photo"), "Archive", "b.jpg"}, "ArchiveDocument"}});
    // The family gathers streams by the role Archive whatever their format, skips the
    // visualisation between them and keeps their order.
    EXPECT_THAT(KeysOf(access.GetSDFamily(QORTyxSD::Family::Archive)),
                ElementsAre("scan+Archive+a.txt", "photo+Archive+b.jpg"));
    // 7 is not a named family. The lookup stops the process, so gtest runs it in a child process.
    EXPECT_DEATH(access.GetSDFamily(QORTyxSD::Family{7}), "AssertionFailed:0");
}

TEST_F(StreamsAccess, CollaborativeAccessShowsTheDerivedStreams)
{
    const Access access = Described(m_collaborative);
    EXPECT_TRUE(access.HasCollaborativeSDs());
    EXPECT_TRUE(SUCCEEDED(access.GetMediator()->SwitchStreamsAccess(RepRefDataAccess::CollaborativeAccess)));
    // After the switch the derived stream acts as the main one, and the plain authoring stream is
    // no longer listed in its family.
    EXPECT_EQ(access.GetMainAuthoringSD(), access.GetDerivedFromCollaborativeSD());
    EXPECT_THAT(KeysOf(access.GetSDFamily(QORTyxSD::Family::Authoring)),
                ElementsAre("Authoring+DerivedFromCollaborative+"));
}

TEST_F(StreamsAccess, TellsWhichStreamsAreInSynchro)
{
    using enum QORTyxSDSyncStatus::Status;
    // The visualisation's stamp is one below that of the authoring stream, so it counts as out of
    // date, and its record names the authoring stream as reference.
    const Access access = Described({m_part, {Key::AuthoringVisu(), "vmz", kStamp - 1}});
    QORQuvArray<QORTyxSDSyncStatus> records;
    ASSERT_EQ(access.GetSDsSyncStatus(records), S_OK);
    // An empty array is filled with one record per stream. An array that has records is answered
    // entry by entry, so this added key gives a third record even though no such stream exists.
    records.Append(QORTyxSDSyncStatus(Key::JpegThumbnail()));
    ASSERT_EQ(access.GetSDsSyncStatus(records), S_OK);
    ASSERT_EQ(records.Size(), 3);
    EXPECT_EQ(records[0].status, InSynchro);
    EXPECT_EQ(records[1].status, NotInSynchro);
    EXPECT_EQ(records[1].referenceKey, Key::Authoring());
    EXPECT_EQ(records[2].status, NoSuchSD);
    // An absent stream has nothing to be compared with, so its reference stays the default key.
    EXPECT_EQ(records[2].referenceKey, Key());

    // Without streams every record is reset to the default key and fails.
    ASSERT_EQ(Access().GetSDsSyncStatus(records), E_FAIL);
    for (const QORTyxSDSyncStatus& record : records) {
        EXPECT_EQ(record.status, NotComputed);
        EXPECT_EQ(record.referenceKey.GetFormat(), QORTyxStreamDescriptorFormat(0));
    }
}

TEST_F(StreamsAccess, ServesAComponentThatIsKnownOnlyByItsIdentifier)
{
    const QORPLMID identifier = Keep(Product().CreateRepresentation("far")).GetPLMID();
    Access access;
    EXPECT_TRUE(SUCCEEDED(access.InitNoVRIMMode(identifier, QORPLMCompletionLevel_Light)));
    // The stream is added through a copy of the access and found below through the original, so
    // both share the same streams.
    ASSERT_EQ(Add(Access(access), m_part), S_OK);

    QORPLMID given;
    EXPECT_EQ(access.GetPLMID(given), S_OK);
    EXPECT_EQ(given, identifier);
    EXPECT_EQ(access.GetCompletionLevel(), QORPLMCompletionLevel_Light);
    EXPECT_TRUE(access.GetMainAuthoringSD());
    // The identifier and completion level are known, but no component is, so code that needs one
    // must be ready for an empty result.
    EXPECT_FALSE(access.GetComponentId());
}

TEST_F(StreamsAccess, RefusesAnAdditionThatWouldMakeTheStreamsIncoherent)
{
    // This stream is present from the start, so the case that repeats its format and role under
    // another name meets an existing one.
    const Key navigation(QORTyxStreamDescriptorFormat_NavRep, "DefaultNavRep");
    // Each case breaks one rule against the same three streams. E_FAIL and E_INVALIDARG are told
    // apart: a second main visualisation gives the first, a late type that does not suit its key
    // gives the second.
    const struct {
        Stream stream;
        HRESULT result;
    } cases[] = {
        {{Visu("", "second"), "vmz"}, E_FAIL},
        {{Authoring("", "second"), "QORShape"}, E_FAIL},
        {{{navigation.GetFormat(), navigation.GetRole(), "second"}, "vmz"}, E_INVALIDARG},
        {{Visu("ALTERNATIVE", "../escape"), "fea"}, E_FAIL},
        {{Visu("ALTERNATIVE"), "fea"}, E_INVALIDARG},
        {{Key::AuthoringVisu2(), "QORPart"}, E_INVALIDARG},
        {{Authoring("EXTENDED", "old"), "QORGubArchiveDocument"}, E_INVALIDARG},
    };
    // Capture starts before the first refusal, so the incidents of all the cases are collected.
    const LogCapture log;
    const Access access = Described({m_part, m_visu, {navigation, "vmz"}});
    for (const auto& [stream, result] : cases)
        EXPECT_EQ(Add(access, stream), result) << stream.key.GetKeyAsString();
    // No refused stream was left behind, and among all the refusals only one kind of incident was
    // recorded, once.
    EXPECT_EQ(access.GetSDs().size(), 3u);
    EXPECT_THAT(IncidentKeys(), ElementsAre("ERR_TYX_SD_013"));
}

TEST_F(StreamsAccess, AForeignFileKeepsItsExtensionAsPersistencyType)
{
    const Access access = Described({m_part});
    // One name has a space before the extension's file name part, which must not upset how the
    // extension is found.
    for (const char* name : {"declares.memo", "is declared.memo"}) {
        ASSERT_EQ(Add(access, {Authoring("EXTENDED", name), "memo"}), S_OK);
        const SD& added = *access.GetSDByKey(Authoring("EXTENDED", name));
        // The stream is asked for as "memo" but typed as a general foreign document. The extension
        // is kept as the persistency type.
        EXPECT_EQ(added.GetLateType(), "QORNonZYREXDocument");
        EXPECT_EQ(added.GetPersistencyType(), "memo");
    }
}

TEST_F(StreamsAccess, DeletesOnlyOptionalUnmodifiedStreamsOutsideTransactions)
{
    const Key cut = Visu("ALTERNATIVE", "cut");
    const Key edited = Visu("ALTERNATIVE", "edited");
    const Access access = Described({m_part, {cut, "fea"}, {edited, "fea"}});
    // Marking one of the two optional streams as modified gives the test a refusal and a success
    // that differ in nothing else.
    access.GetSDByKey(edited)->MarkSDAsModifiedSinceLastStreamOperation(false);
    // A required stream and an absent one give the same code, so the code alone does not tell
    // which it was.
    EXPECT_EQ(access.DeleteSD(Key::Authoring()), E_TYX_BadSDKey);
    EXPECT_EQ(access.DeleteSD(Visu("ALTERNATIVE", "absent")), E_TYX_BadSDKey);
    EXPECT_EQ(access.DeleteSD(edited), E_UNEXPECTED);
    {
        // The save transaction lasts until the end of this block. The same deletion that fails
        // inside it succeeds right after.
        const varnholt::ScopedProxyTransaction save({}, QorPLMTransactionSave);
        EXPECT_EQ(access.DeleteSD(cut), E_UNEXPECTED);
    }

    EXPECT_EQ(access.DeleteSD(cut), S_OK);
    // The deleted stream is remembered, and its key cannot be used again while it is.
    EXPECT_TRUE(access.FindRemovedSD(cut));
    EXPECT_EQ(Add(access, {cut, "fea"}), E_INVALIDARG);
    // The second argument forces the deletion of the authoring stream refused above. No global
    // master remains afterwards.
    EXPECT_EQ(access.DeleteSD(Key::Authoring(), true), S_OK);
    EXPECT_FALSE(access.GetGlobalMasterSD());
}

TEST_F(StreamsAccess, DeletingACollaborativeStreamTakesThoseDerivedFromIt)
{
    const Access access = Described(m_collaborative);
    // A derived stream cannot be deleted by itself. It goes only with the collaborative stream it
    // comes from.
    EXPECT_EQ(access.DeleteSD(Key::AuthoringVisuDerivedFromCollaborative()), E_TYX_BadSDKey);
    EXPECT_EQ(access.DeleteSD(Key::AuthoringCollaborative()), S_OK);
    EXPECT_THAT(KeysOf(access.GetSDs()), ElementsAre("Authoring++"));

    const Access suppressed = Described(m_collaborative);
    // With the cascade suppressed the deletion still succeeds, but the derived streams stay, so
    // the representation still counts as having collaborative ones.
    suppressed.GetMediator()->GetData().deletionCascadeSuppressed = true;
    EXPECT_EQ(suppressed.DeleteSD(Key::AuthoringCollaborative()), S_OK);
    EXPECT_TRUE(suppressed.HasCollaborativeSDs());
}

TEST_F(StreamsAccess, TheFirstModeIsPLMAndLaterOnesFollowTransitions)
{
    const QORComponentId representation = Keep(Product().CreateRepresentation("bare"));
    const Access access(representation);
    QORUnicodeString mode;
    // No mediator exists yet, so there is nowhere to keep a mode. Checking a transition works all
    // the same and leaves no request behind.
    EXPECT_EQ(access.SetCurrentLoadingMode("PLM_Mode"), E_FAIL);
    EXPECT_EQ(access.CheckTransitionToMode("AuthoringVisu_Mode", 0), S_OK);
    EXPECT_FALSE(access.GetCurrentTransitionRequest());
    access.SetCurrentTransitionRequest(nullptr);

    ASSERT_EQ(access.CreateMediator(), S_OK);
    // A new mediator has no mode until one is set, and the first may only be PLM_Mode.
    EXPECT_EQ(access.GetCurrentLoadingMode(mode), E_FAIL);
    EXPECT_EQ(access.SetCurrentLoadingMode("AuthoringVisu_Mode"), E_FAIL);
    ASSERT_EQ(access.SetCurrentLoadingMode("PLM_Mode"), S_OK);
    // From now on a mode change gives the same result as the transition check. The mode is still
    // PLM_Mode afterwards and no target name is left over.
    EXPECT_EQ(access.SetCurrentLoadingMode("AuthoringVisu_Mode"),
              access.CheckTransitionToMode("AuthoringVisu_Mode", 0));
    EXPECT_EQ(ModeOf(representation), "PLM_Mode");
    EXPECT_TRUE(access.GetTransitionTargetModeName().IsEmpty());
    QORUnicodeString source, target;
    EXPECT_EQ(QORTyxComponentStreamsManager(representation).GetCurrentLoadingModeTransition(source, target), E_FAIL);

    QORTyxStreamDescriptorsMediator& mediator = *access.GetMediator();
    // This name leads to the mode that reports itself as AuthoringFullEdit_Mode, as the last check
    // shows.
    mediator.SetCurrentMode(QORTyxLoadingMode::Find("AuthoringOlvix_Mode"));
    mediator.SetModeInitialized(false);
    // The mode's name is filled in even though the result is an error, so a caller can tell which
    // mode is not ready.
    EXPECT_EQ(access.GetCurrentLoadingMode(mode), E_TYX_ModeNotInitialized);
    EXPECT_EQ(mode, "AuthoringFullEdit_Mode");
}

TEST_F(StreamsAccess, OnlyAnExtendedAuthoringStreamHasALocalStorage)
{
    const Key extended = Authoring("EXTENDED", "a.txt");
    const Access access = Described({m_part, m_visu, {extended, "QORNonZYREXDocument"}});
    QORUnicodeString path;
    // Export and import must refuse each key with the same code. The reason is text for the
    // failure message only.
    const struct {
        Key key;
        const char* reason;
    } refusals[] = {
        {Key::AuthoringVisu(), "not extended"},
        {Authoring("EXTENDED", "absent.txt"), "absent"},
        {extended, "not loaded"},
    };
    for (const auto& [key, reason] : refusals) {
        EXPECT_EQ(access.ExportSD(key, path), E_TYX_BadSDKey) << reason;
        EXPECT_EQ(access.ImportSD(key, "b.txt"), E_TYX_BadSDKey) << reason;
    }

    FD::FileDescriptionBehavior behavior{};
    EXPECT_FALSE(access.ReadLocalRepresentation(Key::AuthoringVisu(), behavior));
    EXPECT_EQ(access.ModifyLocalRepresentation(Key::AuthoringVisu(), true), E_TYX_BadSDKey);
    // The flag for a local representation can be set on a stream that is not loaded, unlike export
    // and import. It is absent at first, the first setting gives S_OK, and repeating it gives
    // S_FALSE because nothing changes.
    EXPECT_FALSE(access.ReadLocalRepresentation(extended, behavior));
    ASSERT_EQ(access.ModifyLocalRepresentation(extended, true), S_OK);
    EXPECT_EQ(access.ModifyLocalRepresentation(extended, true), S_FALSE);
    EXPECT_TRUE(access.ReadLocalRepresentation(extended, behavior));
    // Reading the local representation also returns its behaviour, which is a locked copy here.
    EXPECT_EQ(behavior, FD::FileDescriptionBehavior::LockedCopy);
}

TEST_F(StreamsAccess, AClipboardDocumentIsAttachedUnderAStreamOfItsOwn)
{
    // The source document is made once, when the lambda is created. Each call then makes a new
    // clipboard document that refers to that same source.
    const auto clipboardCopy = [source = &NewDocument()]() -> QORDocument& {
        QORDocument& copy = NewDocument("QORSpecClip");
        QORTyxSetSourceDocument(&copy, source);
        return copy;
    };
    const QORComponentId representation = Keep(Product().CreateRepresentation("pasted"));
    QORDocument& clipboard = clipboardCopy();
    // An ordinary document is refused, since only one of the clipboard type with a source may be
    // attached.
    EXPECT_EQ(__TESTONLY_QORTyxAttachClipboardDocument(representation, Key::Authoring(), NewDocument()), E_INVALIDARG);
    ASSERT_EQ(__TESTONLY_QORTyxAttachClipboardDocument(representation, Key::Authoring(), clipboard), S_OK);

    const Access access(representation);
    EXPECT_EQ(access.GetDocumentByKey(Key::Authoring()), &clipboard);
    EXPECT_EQ(access.GetSDByKey(Key::Authoring())->GetLateType(), "QORSpecClip");
    // Another clipboard document cannot take a key in use, and a document already attached cannot
    // go under a second key. The codes differ, and one stream remains after both.
    EXPECT_EQ(__TESTONLY_QORTyxAttachClipboardDocument(representation, Key::Authoring(), clipboardCopy()), E_FAIL);
    EXPECT_EQ(__TESTONLY_QORTyxAttachClipboardDocument(representation, Key::AuthoringVisu(), clipboard), E_INVALIDARG);
    EXPECT_EQ(access.GetSDs().size(), 1u);
}

TEST_F(StreamsAccess, CreatesTheAuthoringDocumentFromAFile)
{
    QORDocument& original = NewDocument();
    AddFeature(original, "feature", 12);
    QORHovUrl url;
    EXPECT_EQ(S_OK, QORHovUrlUtils::FromNativeFilePathToUrl(SaveAs(original, "a.QORPart"), url));
    // Restarting the session drops the open document, so the value 12 found below must have been
    // read from the file.
    RestartSession();

    const QORComponentId part = Keep(Product().CreateRepresentation("imported"));
    ASSERT_EQ(Access(part).InitForCreation("QORPart", url, nullptr), S_OK);
    EXPECT_EQ(ModeOf(part), "AuthoringFullEdit_Mode");
    EXPECT_EQ(FeatureOf(part).GetValue(), 12);
    // The content came from outside and is not saved yet, so the stream must count as modified or
    // a save could pass it over.
    EXPECT_FALSE(Access(part).GetMainAuthoringSD()->IsUnmodified());

    const QORComponentId missing = Keep(Product().CreateRepresentation("missing"));
    EXPECT_EQ(S_OK, QORHovUrlUtils::FromNativeFilePathToUrl(m_folder.Path("none.QORPart"), url));
    // The URL is well formed but its file does not exist. The failed creation must leave the
    // component in PLM_Mode and add no document, so the count is still the 1 of the imported part.
    EXPECT_TRUE(FAILED(Access(missing).InitForCreation("QORPart", url, nullptr)));
    EXPECT_EQ(ModeOf(missing), "PLM_Mode");
    EXPECT_EQ(DocumentCount(), 1);
}

TEST_F(StreamsAccess, KeepsApplicativeContainersInTheMainDocument)
{
    QORBaseUnknown_var made, found;
    QORTyxComponentStreamsManager manager(NewRepresentation("part"));
    ASSERT_EQ(manager.CreateContainer("notes", DataContainer::kType, "", made), S_OK);
    EXPECT_EQ(manager.GetContainer("notes", found), S_OK);
    EXPECT_EQ(found, made);
    // A name can be used once per document, and a failed lookup below gives the same code.
    EXPECT_EQ(manager.CreateContainer("notes", DataContainer::kType, "", made), E_FAIL);
    EXPECT_EQ(manager.GetContainer("other", found), E_FAIL);
    // The described part has a main stream but no loaded document, so there is no place to look
    // for a container. That differs from a name that is not found.
    EXPECT_EQ(QORTyxComponentStreamsManager(Described({m_part}).GetComponentId()).GetContainer("notes", found),
              E_INVALIDARG);
}

TEST_F(StreamsAccess, APivotIsMadeOnlyForAnEarlierReleaseOfThisGeneration)
{
    using Pivots = QORTyxRepRefInitServicesForVALDRIV;
    // Sets the running level to version 6, release 216, so that the results do not depend on the
    // level of the build. The releases below are judged against it.
    varnholt::SetSoftwareLevel({6, 216, 0, "01-01-2020.00.00", 0});
    const QORComponentId pivot = Keep(Product().CreateRepresentation("pivot"));
    // Every call works on the same component, so the success at the end also shows that the
    // refused calls left it fit for use.
    const auto init = [&](const char* level, const char* lateType) {
        QORQuvKeyValueBlock parameters;
        parameters.Set("PivotSoftLevel", level);
        parameters.Set("Latetype", lateType);
        return Pivots::InitPivotRepRef(pivot, parameters);
    };
    // Refused in turn: release 213, the current release 216, another generation, a missing release
    // number, a number too large for 32 bits, and an empty text. Release 214 is accepted below.
    for (const char* level : {"ZYREXV6R213", "ZYREXV6R216", "ZYREXV5R21", "ZYREXV6R", "ZYREXV6R99999999999", ""})
        EXPECT_EQ(init(level, "QORPart"), E_INVALIDARG) << level;
    // The level is acceptable here, so the refusal comes from the drawing type.
    EXPECT_EQ(init("ZYREXV6R214", "QORDrawing"), E_INVALIDARG);

    ASSERT_EQ(init("ZYREXV6R214", "QORPart"), S_OK);
    // The document of the pivot is marked as downgraded, while one made in the usual way is not.
    EXPECT_TRUE(Pivots::isDocumentDowngraded(DocumentOf(pivot)));
    EXPECT_FALSE(Pivots::isDocumentDowngraded(DocumentOf(NewRepresentation("ordinary"))));
}

// The stage is asked once per process, so it is chosen in a fresh one.
TEST_F(StreamsAccess, DevelopmentChecksOnlyReportAModeThatDoesNotSuitTheType)
{
    EXPECT_IN_A_FRESH_PROCESS({
        varnholt::SetDevelopmentStage(true);
        const struct {
            const char* mode;
            const char* lateType;
            bool isReported;
        } cases[] = {
            {"AuthoringVisu_Mode", "QORPart", false},        {"AuthoringVisu_Mode", "QORProduct", true},
            {"VisuRep_Mode", "QORDMURepSpec", false},        {"VisuRep_Mode", "KrevDwDocument", true},
            {"AuthoringFullEdit_Mode", "QORProduct", false},
        };
        for (const auto& [mode, lateType, isReported] : cases) {
            // A new capture for each case keeps a message of an earlier case from being found
            // again.
            const LogCapture log;
            Access::CheckModeAllowedForType(mode, lateType);
            // The check returns nothing that is tested, so the log text is the only evidence. It
            // must appear for the unsuitable pairs and be absent for the others.
            EXPECT_EQ(log.Contains(std::string(mode) + " is forbidden for " + lateType + " RepRef"), isReported)
                << mode << " " << lateType;
        }
    });
}

TEST_F(StreamsAccess, TheTestApiWorksOnlyOnTheInputDataOfTheHarness)
{
    const QORComponentId representation = Keep(Product().CreateRepresentation("tested"));
    // The folder comes from an environment variable, which is set before each construction. A path
    // outside the harness stops the process, so this runs as a death test.
    setenv("PESK_GWIN_IN", "/elsewhere", 1);
    EXPECT_DEATH(QORTyxPrivateTestApi{representation}, "AssertionFailed");

    // A raw string keeps the backslashes as written, so the value has both single and double
    // separators and must still be recognised.
    setenv("PESK_GWIN_IN", R"(D:\\Varnholt_PLM.tst\FunctionTests\\InputData)", 1);
    QORRef<SD> added;
    EXPECT_EQ(QORTyxPrivateTestApi(representation).AddSD({Key::Authoring(), "QORPart", {}, 1, 1, {}}, added), S_OK);
    // The descriptor handed back is the one the access finds as the main authoring stream, not a
    // separate object.
    EXPECT_EQ(added, Access(representation).GetMainAuthoringSD());
}

}  // namespace
