/*
 * Tests of the mediator, which holds the streams of one representation and the state they share:
 * master flags, generation requests, the kind of access and records waiting to be applied. Most
 * tests describe a set of streams without real documents and question the mediator directly. Those
 * about touching the main document build and save a real part, since they need a loaded document
 * that starts out unmodified.
 */
#include "support/StreamsTest.h"
#include "varnholt/platform/events/QOREventSubscriber.h"
#include "varnholt/streams/access/QORTyxComponentStreamsManager.h"
#include "varnholt/streams/representations/QORTyxRepRefSerializer.h"
#include "varnholt/undo/manager/QORIModelUndoRedoManager.h"

using namespace varnholt::test;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

class Mediator : public StreamsTest {
protected:
    const Stream m_part{Key::Authoring(), "QORPart"};

    // A component without streams may give a null iterator. The loop condition tests it first, so
    // the result is then empty.
    static std::vector<std::string> Iterated(const QORComponentId& representation)
    {
        std::vector<std::string> keys;
        const QORIVrimIterator_var iterator = QORPLMStreamAccess::GetIterator(representation);
        for (QORIVrimStreamDescriptorStreamAccess_var stream; iterator && iterator->Next(stream) == S_OK;)
            keys.push_back(std::string(stream->GetFormat().View()) + "+" + stream->GetRole().ToStdString());
        return keys;
    }
};

TEST_F(Mediator, TheElectedMasterAndTheFamilyAreMarkedOnEveryStream)
{
    QORIxoDevStatus::env().streamsOnEntities = true;
    // The streams are given with the master in third place, so its election cannot come from being
    // first.
    const Access access = Described({{{QORQuvKeyString("scan"), "Archive", "a.txt"}, "ArchiveDocument"},
                                     {Key::AuthoringZYREXGub(), "QORPart"},
                                     m_part,
                                     {Key::AuthoringVisu(), "vmz"}});
    std::vector<unsigned> flags;
    for (const QORRef<SD>& descriptor : access.GetSDs()) {
        // Packs three flags into one number so that a single comparison covers every stream. 0x300
        // is global master plus master family, 0x600 is master family plus not global master, and
        // 0x400 is not global master alone.
        flags.push_back(descriptor->HasFlag(SD::GlobalMaster) * 0x100 + descriptor->HasFlag(SD::MasterFamily) * 0x200
                        + descriptor->HasFlag(SD::NotGlobalMaster) * 0x400);
    }
    EXPECT_THAT(flags, ElementsAre(0x600, 0x600, 0x300, 0x400));

    QORTyxComponentStreamsManager manager(access.GetComponentId());
    bool isMaster = false, isCandidate = false, isNotMaster = false;
    ASSERT_EQ(manager.GetSDMasterStatus(Key::AuthoringZYREXGub(), isMaster, isCandidate, isNotMaster), S_OK);
    // The older authoring stream belongs to the master's family, so it is a candidate, but it was
    // not elected.
    EXPECT_TRUE(!isMaster && isCandidate && isNotMaster);
    EXPECT_EQ(manager.GetSDMasterStatus(Key::JpegThumbnail(), isMaster, isCandidate, isNotMaster), E_FAIL);
    EXPECT_EQ(manager.GetGlobalMasterSDKey(), Key::Authoring());

    // With only a visualisation there is no main authoring stream, and the key returned has the
    // unknown format.
    const Access visualisations = Described({{Key::AuthoringVisu(), "vmz"}});
    EXPECT_EQ(QORTyxComponentStreamsManager(visualisations.GetComponentId()).GetMainAuthoringSDKey().GetFormat(),
              QORTyxStreamDescriptorFormat_Unknown);
}

TEST_F(Mediator, OnlyAuthoringArchiveAndPendingStreamsCountAsModified)
{
    const Access access = Described({{Key::AuthoringVisu(), "vmz"}});
    QORTyxStreamDescriptorsMediator& mediator = *access.GetMediator();
    access.GetSDByKey(Key::AuthoringVisu())->MarkSDAsModifiedSinceLastStreamOperation(false);
    // The value 2 is neither answer, so finding 0 or 1 afterwards proves that the call wrote it.
    // It is set again before each question for that reason.
    unsigned char modified = 2;
    // The visualisation was just marked as modified, yet alone it does not make the representation
    // modified.
    EXPECT_EQ(mediator.IsModified(modified), S_FALSE);
    EXPECT_EQ(modified, 0);

    // A pending generation request for that same stream is enough to change the answer to S_OK
    // with 1.
    mediator.GetGenerationRequests().emplace_back(Key::AuthoringVisu(), "vmz", 0, nullptr, nullptr);
    modified = 2;
    EXPECT_EQ(mediator.IsModified(modified), S_OK);
    EXPECT_EQ(modified, 1);
    modified = 2;
    EXPECT_EQ(mediator.IsModifiedForPurpose(QORVrimStampPurpose::LastStream, modified), S_OK);
    EXPECT_EQ(modified, 1);
    mediator.GetGenerationRequests().clear();

    ASSERT_EQ(Add(access, m_part), S_OK);
    modified = 2;
    EXPECT_EQ(mediator.IsModified(modified), S_OK);
    // The return code and the output value are separate answers: with an authoring stream and no
    // request left, the code is S_OK while the value is 0.
    EXPECT_EQ(modified, 0);
}

TEST_F(Mediator, TheRepositoryIteratesOverTheStreamsInTheirOrder)
{
    const Access access = Described({m_part, {Key::AuthoringVisu(), "vmz"}});
    // Each entry is the format number and the role: 1 for authoring, 2 for visualisation, both
    // with an empty role.
    EXPECT_THAT(Iterated(access.GetComponentId()), ElementsAre("1+", "2+"));
    EXPECT_THAT(Iterated(Keep(Product().CreateRepresentation("none"))), IsEmpty());
}

TEST_F(Mediator, TheStreamsAccessKindComesBackAfterAGeneration)
{
    QORTyxStreamDescriptorsMediator& mediator = *Described({}).GetMediator();
    // No generation has begun, so there is nothing to end.
    EXPECT_EQ(mediator.EndStreamsAccessGeneration(), E_FAIL);
    EXPECT_EQ(mediator.ForgetSDUnderDeletion(Key::AuthoringVisu()), S_FALSE);

    EXPECT_TRUE(SUCCEEDED(mediator.SwitchStreamsAccess(RepRefDataAccess::CollaborativeAccess)));
    // Plain collaborative access is not a generation, so ending it changes nothing and gives
    // S_FALSE. Only the switch to write access is undone, back to the kind that was set before it,
    // and only once.
    EXPECT_EQ(mediator.EndStreamsAccessGeneration(), S_FALSE);
    EXPECT_TRUE(SUCCEEDED(mediator.SwitchStreamsAccess(RepRefDataAccess::CollaborativeAccessWrite)));
    EXPECT_EQ(mediator.EndStreamsAccessGeneration(), S_OK);
    EXPECT_EQ(mediator.GetStreamsAccess(), RepRefDataAccess::CollaborativeAccess);
    EXPECT_EQ(mediator.EndStreamsAccessGeneration(), S_FALSE);
}

TEST_F(Mediator, TheMainDocumentIsTouchedOnlyWhenLoaded)
{
    // Here the stream is described but no document is loaded for it, so there is nothing to touch.
    EXPECT_EQ(Described({m_part}).GetMediator()->TouchMainAuthoringDocument(true), E_FAIL);
    const QORComponentId part = NewRepresentation("part");
    // The part is saved first because a new one is modified already, which would hide the effect
    // of the touch.
    SaveProduct(part);
    ASSERT_TRUE(Access(part).GetMainAuthoringSD()->IsUnmodified());
    EXPECT_EQ(Access(part).GetMediator()->TouchMainAuthoringDocument(true), S_OK);
    EXPECT_FALSE(Access(part).GetMainAuthoringSD()->IsUnmodified());
}

TEST_F(Mediator, TheMainDocumentStaysModifiedWhenTheChangesBeforeItsTouchAreUndone)
{
    QOREventSubscriber client;
    QORIModelUndoRedoManager_var undo;
    ASSERT_EQ(GetUndoRedoClient(&client, "test", undo), S_OK);
    const QORComponentId part = NewRepresentation("part");
    SaveProduct(part);
    QORDocument& document = DocumentOf(part);
    ASSERT_FALSE(document.Dirty());

    // The order matters: the document is made dirty after the first transaction opens and touched
    // after the second. Undoing then goes back over the first change, and the document must stay
    // dirty because of the touch.
    TyxUndoRedoErrorId error{};
    const std::uint32_t change = undo->NewTransaction(WixUndoRedoContext("command"), error);
    document.SetDirty(true);
    const std::uint32_t next = undo->NewTransaction(WixUndoRedoContext("command"), error);
    ASSERT_EQ(Access(part).GetMediator()->TouchMainAuthoringDocument(true), S_OK);
    ASSERT_EQ(undo->UndoTransactions(next, change, error), S_OK);
    EXPECT_TRUE(document.Dirty());
    // Redoing the same span must not lose the mark either.
    ASSERT_EQ(undo->RedoTransactions(change, next, error), S_OK);
    EXPECT_TRUE(document.Dirty());
}

TEST_F(Mediator, ARecordReadForAMediatorThatGoesIsNotAppliedLater)
{
    QORBinary record;
    // The record comes from another representation, so the mediator below has no streams of its
    // own when it reads it.
    ASSERT_EQ(Described({m_part}).GetMediator()->SerializeRepRef(record), S_OK);
    {
        Access unnamed;
        EXPECT_TRUE(SUCCEEDED(unnamed.InitNoVRIMMode(Keep(Product().CreateRepresentation("unnamed")).GetPLMID(),
                                                     QORPLMCompletionLevel_Light)));
        QORUnicodeString mode;
        ASSERT_EQ(unnamed.GetMediator()->UnserializeRepRef(record, mode), S_OK);
        EXPECT_EQ(mode, "PLM_Mode");
        // Reading the record only queues the mediator. Until the record is applied the pending
        // list refers to it.
        EXPECT_THAT(QORTyxRepRefSerializer::GetPendingRepRefs(), ElementsAre(unnamed.GetMediator()));
    }
    // Leaving the block ended the access and its mediator, which must take its entry along. An
    // entry left behind would let the record be applied to an object that is gone.
    EXPECT_THAT(QORTyxRepRefSerializer::GetPendingRepRefs(), IsEmpty());
}

}  // namespace
