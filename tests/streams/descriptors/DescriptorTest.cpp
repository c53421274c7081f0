/*
 * Checks stream descriptors with stamps, documents and records that the tests set by hand, so no
 * full save or load is needed to reach a state. Descriptors are added to a component, whose
 * mediator ties them together, and much of what one descriptor answers depends on the others
 * beside it. A derived stream is in synchro when its synchro stamp equals the watermark stamp of
 * the stream it was made from. The last tests write and read the stored record byte by byte and
 * apply it to a descriptor. SetUp gives each test a new component, and tests that go through
 * several cases ask for another one per case.
 */
#include "support/Descriptors.h"
#include "support/RepositoryTest.h"
#include "support/StoredBytes.h"
#include "support/platform/Reports.h"
#include "varnholt/base/support/QORStreamDefinition.h"
#include "varnholt/document/containers/QORTyxWDoc.h"
#include "varnholt/platform/collections/QORUuid.h"
#include "varnholt/platform/storage/StorageTypes.h"
#include "varnholt/platform/vault/QORHovEnv.h"
#include "varnholt/platform/vault/QORHovLocalFileLocker.h"
#include "varnholt/storage/properties/QORTyxPropertyServices.h"
#include "varnholt/streams/descriptors/QORITyxStreamDescriptor.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorSerializer.h"

namespace varnholt::test {
namespace {

using namespace stored;
using Key = QORTyxLoadableDataUniqueKey;
using SD = QORTyxStreamDescriptorObjectImpl;
using Stamps = QORTyxSDModificationStatus;
using Kind = SD::ExtendedKind;

class Descriptor : public RepositoryTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, since NewComponent creates its representation in the
        // product.
        RepositoryTest::SetUp();
        NewComponent();
    }

    void NewComponent() { m_component = Keep(Product().CreateRepresentation("part")); }
    QORTyxStreamDescriptorsMediator& Mediator() { return *QORTyxComponentStreamsAccess(m_component).GetMediator(); }

    // The defaults are equal, so a stream added without stamps fits a main stream that was added
    // the same way.
    SD& Add(const Key& key, int watermarkStamp = 7, int synchroStamp = 7)
    {
        return AddStoredStream(m_component, key, "QORPart", watermarkStamp, synchroStamp);
    }

    SD& AddExtended() { return Add({QORTyxStreamDescriptorFormat_Authoring, "EXTENDED", "a.txt"}); }

    /// The answer, and the octet given beside it, which must say the same.
    static HRESULT IsSynchronized(SD& descriptor)
    {
        // Starts at 2, which is neither answer, so an octet that the call leaves unset is noticed.
        // Failures count as not synchronized, just like S_FALSE.
        unsigned char synchronized = 2;
        const HRESULT answer = QORITyxStreamDescriptor_var(&descriptor)->IsSynchronized(synchronized);
        EXPECT_EQ(synchronized, answer == S_OK ? 1 : 0);
        return answer;
    }

    static HRESULT Read(QORTyxStreamDescriptorSerializer& record, const std::string& bytes)
    {
        QORStreamDefinition stream(bytes.data(), bytes.size());
        return record.Deserialize(stream);
    }

    QORComponentId m_component;
};

TEST_F(Descriptor, AModificationRenewsTheSessionStampAndReachesTheComponent)
{
    SD& main = Add(Key::Authoring());
    // Its own watermark is 8, but its synchro stamp 7 matches the watermark 7 of the main stream,
    // and that is what counts.
    SD& visu = Add(Key::AuthoringVisu(), 8, 7);
    // Without this the component could be marked as changed already, and the status check after
    // the modification would prove nothing.
    Require(Product().MarkSaved(m_component), "MarkSaved");
    unsigned char modified = 2;
    EXPECT_EQ(Mediator().IsModified(modified), S_OK);
    EXPECT_EQ(modified, 0);
    EXPECT_EQ(IsSynchronized(visu), S_OK);

    main.MarkSDAsModifiedSinceLastStreamOperation(true);

    // The old session stamp 7 moves to the previous one, and the size becomes -1 because the
    // stored length no longer describes the content.
    EXPECT_EQ(main.GetPreviousSessionStamp(), 7);
    EXPECT_EQ(main.GetStreamSize(), -1);
    EXPECT_EQ(m_component.GetCIDStatus(), QORCIDStatus::Changed);
    EXPECT_TRUE(SUCCEEDED(Mediator().IsModified(modified)));
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(IsSynchronized(visu), S_FALSE);

    const QORTyxComponentStreamsAccess access(m_component);
    QORTyxSynchroData data{access};
    // The source decides the answer: against the session the visualisation is out of date, but
    // against the last save, where the main stream still has its old stamp, it fits.
    EXPECT_EQ(visu.IsSynchronized(data, QORTyxSynchroSource::LastSave), S_OK);
}

TEST_F(Descriptor, WithoutAMainStreamOnlyAnIndexIsInSynchro)
{
    // With no main stream there is nothing for the visualisation to match, so its equal stamps do
    // not help.
    EXPECT_EQ(IsSynchronized(Add({QORTyxStreamDescriptorFormat_VisuRep, "DefaultVisuRep"})), S_FALSE);
    EXPECT_EQ(IsSynchronized(Add(Key(QORTyxStreamDescriptorFormat_IndexRep))), S_OK);
    unsigned char modified = 2;
    // S_FALSE with the octet at 0 marks the missing main stream; with one present the unmodified
    // answer was S_OK.
    EXPECT_EQ(Mediator().IsModified(modified), S_FALSE);
    EXPECT_EQ(modified, 0);
}

TEST_F(Descriptor, AMainStreamWithAForeignSynchroStampIsOnlyReported)
{
    LogCapture log;
    // A main stream is the reference for the others, so the difference between 7 and 3 does not
    // put it out of synchro; it just leaves a line in the log.
    EXPECT_EQ(IsSynchronized(Add(Key::Authoring(), 7, 3)), S_OK);
    EXPECT_TRUE(log.Contains("ExpressionCheck:_CurSynchroStamp"));
}

TEST_F(Descriptor, EachLinkOfTheCollaborativeChainMustHold)
{
    // Each synchro stamp repeats the watermark before it: native 1, collaborative 2 made from 1,
    // derived 3 made from 2, visualisation 4 made from 3. The visualisation is added first to show
    // that an incomplete chain is a failure, not merely out of date.
    SD& native = Add(Key::Authoring(), 1, 1);
    SD& visu = Add(Key::AuthoringVisuDerivedFromCollaborative(), 4, 3);
    EXPECT_EQ(IsSynchronized(visu), E_FAIL);

    SD& collaborative = Add(Key::AuthoringCollaborative(), 2, 1);
    SD& derived = Add(Key::AuthoringDerivedFromCollaborative(), 3, 2);
    for (SD* const link : {&collaborative, &derived, &visu})
        EXPECT_EQ(IsSynchronized(*link), S_OK);

    // Only the first link breaks, 9 against 1, yet the later streams are out of date as well,
    // although their own stamps still match their neighbours.
    native.SetWatermarkStamp(9);
    for (SD* const link : {&collaborative, &derived, &visu})
        EXPECT_EQ(IsSynchronized(*link), S_FALSE);

    collaborative.MarkSDAsModifiedSinceLastStreamOperation(false);
    // The refusal arrives as an exception and comes before a change of state: the native stream is
    // still unmodified afterwards.
    EXPECT_THROW(native.MarkSDAsModifiedSinceLastStreamOperation(false), QORError);
    EXPECT_TRUE(native.IsUnmodified());
    const QORRef<QORError> refused = FindIncident("ERR_TYX_0902");
    ASSERT_TRUE(refused);
    EXPECT_STREQ(refused->GetMsgCatalog(), "QOROMSaveLoadError.QORNls");
    EXPECT_TRUE(refused->HasNLSMessage()) << refused->GetNLSMessage().ToStdString();
}

TEST_F(Descriptor, TakesOnlyTheDocumentThatWasWrittenForIt)
{
    // Each row gives the stamp of the stream, the property stored in the document and the expected
    // answer. The iteration number must be an integer equal to the stamp, and 0 is refused even
    // when both are 0. The creation text joins the document type and the stamp, which is written
    // unsigned: -1 becomes 4294967295, that is 2^32 - 1.
    const struct {
        int lastStream;
        const char* property;
        CORBAAny value;
        HRESULT result;
    } cases[] = {
        {7, "IterationChecker", CORBAAny(7), S_OK},
        {7, "IterationChecker", CORBAAny(8), E_FAIL},
        {0, "IterationChecker", CORBAAny(0), E_FAIL},
        {7, "IterationChecker", CORBAAny(QORUnicodeString("7")), E_FAIL},
        {12, "CreationChecker", CORBAAny(QORUnicodeString("QORPart,12")), S_OK},
        {-1, "CreationChecker", CORBAAny(QORUnicodeString("QORPart,4294967295")), S_OK},
        {12, "CreationChecker", CORBAAny(QORUnicodeString("QORShape,12")), E_FAIL},
        {12, "CreationChecker", CORBAAny(QORUnicodeString("QORPart,x")), E_FAIL},
        {12, "CreationChecker", CORBAAny(12), E_FAIL},
    };
    for (const auto& row : cases) {
        // The distance from the first row is its index, which names the failing case in the
        // output.
        SCOPED_TRACE(&row - cases);
        NewComponent();
        SD& descriptor = Add(Key::Authoring(), row.lastStream);
        QORDocument& document = NewDocument();
        // The property has to be in the document before AttachDocument, which compares it with the
        // descriptor.
        QORTyxPropertyServices::RetrieveQORSummaryInformation(&document, false)
            ->define_property(row.property, row.value);

        EXPECT_EQ(descriptor.AttachDocument(&document, SD::AttachMode::New), row.result);
        EXPECT_EQ(QORTyxWDoc::GetDocumentSD(&document), row.result == S_OK ? &descriptor : nullptr);
        // A refused document was not linked at all, so there is nothing to detach and the answer
        // is S_FALSE.
        EXPECT_EQ(descriptor.DetachDocument(true), row.result == S_OK ? S_OK : S_FALSE);
        EXPECT_EQ(QORTyxWDoc::GetDocumentSD(&document), nullptr);
    }
}

TEST_F(Descriptor, KeepsALockedDocument)
{
    SD& descriptor = Add(Key::Authoring());
    Require(descriptor.AttachDocument(&NewDocument(), SD::AttachMode::New), "AttachDocument");
    {
        // The inner block limits the lock: the unload fails while it is held and succeeds once the
        // block has ended.
        const DocumentLock lock(descriptor.GetDocument());
        EXPECT_EQ(descriptor.UnloadDocument(), E_FAIL);
        EXPECT_NE(descriptor.GetDocument(), nullptr);
    }
    EXPECT_EQ(descriptor.UnloadDocument(), S_OK);
    EXPECT_EQ(DocumentCount(), 0);
    EXPECT_EQ(descriptor.UnloadDocument(), S_FALSE);
}

TEST_F(Descriptor, ResetsForgetWhereTheContentWent)
{
    SD& descriptor = Add(Key::Authoring());
    // Six different numbers show which stamps a reset clears. The third one survives here because
    // 3 differs from the second, 2.
    descriptor.SetModificationStatus({1, 2, 3, 4, 5, 6});
    descriptor.ResetStampsForDuplicate();
    EXPECT_EQ(descriptor.GetModificationStatus(), (Stamps{0, 0, 3, 0, 5, 6}));
    // The same input except for the third value, which now equals the second and is cleared along
    // with it. The reset for a copy then also clears the fifth, and the sixth stays.
    descriptor.SetModificationStatus({1, 2, 2, 4, 5, 6});
    descriptor.ResetStampsForDuplicate();
    EXPECT_EQ(descriptor.GetModificationStatus(), (Stamps{0, 0, 0, 0, 5, 6}));
    descriptor.ResetStampsForCopy();
    EXPECT_EQ(descriptor.GetModificationStatus(), (Stamps{0, 0, 0, 0, 0, 6}));
    EXPECT_EQ(descriptor.GetSynchroStamp(), 0);
}

TEST_F(Descriptor, TheFirstStreamOfTheHighestRankIsTheMaster)
{
    SD& visu = Add(Key::AuthoringVisu());
    SD& archive = Add({QORQuvKeyString("custom"), "Archive", "a"});
    SD& collaborative = Add(Key::AuthoringCollaborative());
    // Being master is not settled when a descriptor is added: the archive holds the place here and
    // has lost it by the end, without a call on the archive itself.
    EXPECT_TRUE(archive.IsGlobalMaster());
    EXPECT_TRUE(Add(Key::AuthoringZYREXGub()).IsGlobalMaster());
    SD& main = Add(Key::Authoring());
    EXPECT_FALSE(Add(Key::AuthoringZYREXGubINZil()).IsGlobalMaster());

    EXPECT_TRUE(main.IsGlobalMaster() && !main.HasFlag(SD::NotGlobalMaster));
    // The two flags can stand together: the stream belongs to the family that can supply a master,
    // but another one outranks it.
    EXPECT_TRUE(collaborative.HasFlag(SD::MasterFamily) && collaborative.HasFlag(SD::NotGlobalMaster));
    EXPECT_FALSE(visu.HasFlag(SD::MasterFamily) || archive.IsGlobalMaster());
}

TEST_F(Descriptor, OnlyASuccessfulSaveMakesADeletionFinal)
{
    // The reference keeps the descriptor alive after the mediator has dropped it, so its state can
    // still be asked at the end.
    const QORRef<SD> deleted = &Add(Key::JpegThumbnail());
    // Moves all descriptors into the list of deletions and leaves an empty list in their place.
    Mediator().GetData().sdsUnderDeletion = std::exchange(Mediator().GetSDs(), {});

    const std::pair<QORTyxTransactionType, bool> endings[] = {{QORTyxTransactionType::Save, false},
                                                              {QORTyxTransactionType::LocalSave, true},
                                                              {QORTyxTransactionType::Save, true}};
    for (const auto& [type, success] : endings) {
        // These checks look at what the pass before left behind: after the failed save and after
        // the local save the descriptor is still waiting and its preparation has been undone, so
        // it must be prepared again.
        ASSERT_EQ(QORTyxGetSDsUnderDeletion(m_component).Size(), 1);
        EXPECT_FALSE(deleted->HasFlag(SD::PreparedForDeletion));
        EXPECT_TRUE(QORTyxPrepareStreamDeletion(deleted.Get()));
        static_cast<void>(
            QORTyxTransactionIsCompleted(m_component, type, success));  // the descriptors it leaves are looked at
    }
    EXPECT_FALSE(Mediator().IsSDUnderDeletion(Key::JpegThumbnail()));
    EXPECT_TRUE(deleted->IsNull());
}

TEST_F(Descriptor, TheLockFollowsTheWorkingFileFromSaveToSave)
{
    QORHovEnv::env.manageLocalStorageLock = true;
    SD& descriptor = AddExtended();
    QORHovUrl file;
    EXPECT_EQ(S_OK, QORHovUrlUtils::FromNativeFilePathToUrl(m_folder.WriteFile("a.txt", "text"), file));
    // Plays through one save. The file to lock is named again each time, and the references let
    // the second run see the changed kind of the descriptor.
    const auto save = [&] {
        descriptor.GetPrivateData().fileToLockAtNextStream = file;
        EXPECT_TRUE(SUCCEEDED(descriptor.SetLocalStorage(descriptor.GetIndexUrl(), descriptor.GetSessionStamp())));
        EXPECT_EQ(descriptor.Stream(true), S_OK);
    };

    // A main stream takes no extended information. For the extended stream S_FALSE means that
    // nothing changed, both when an absent mark is removed and when a present one is set again.
    EXPECT_EQ(Add(Key::Authoring()).SetExtendedInfo(true, Kind::LockedCopy), E_INVALIDARG);
    EXPECT_EQ(descriptor.SetExtendedInfo(false, Kind::LockedCopy), S_FALSE);
    EXPECT_EQ(descriptor.SetExtendedInfo(true, Kind::LockedCopy), S_OK);
    EXPECT_EQ(descriptor.SetExtendedInfo(true, Kind::LockedCopy), S_FALSE);
    save();
    // Another context cannot get the lock, which proves that the save took it.
    EXPECT_EQ(QORHovLocalFileLocker::LockLocalFileToContexts(file, "another"), STG_E_LOCKVIOLATION);

    // The request also carries the result back: after the failure the Locked bit must not be set.
    std::uint8_t request = SD::Lock | SD::Unlock;
    EXPECT_EQ(descriptor.LockLocalFile(request, file, file, nullptr), E_UNEXPECTED);
    EXPECT_FALSE(request & SD::Locked);
    ASSERT_TRUE(FindIncident("ERR_TYX_SD_004"));
    EXPECT_EQ(FindIncident("ERR_TYX_SD_004")->GetNLSMessage(), "Unlocking the local file of a stream failed.");

    // No longer a locked copy, so the next save gives the lock up and the other context can take
    // it.
    descriptor.SetExtendedKind(Kind::Reference, true);
    save();
    EXPECT_FALSE(descriptor.GetPrivateData().lockedFile.IsSet());
    EXPECT_EQ(QORHovLocalFileLocker::LockLocalFileToContexts(file, "another"), S_OK);
}

// Four counted texts, then six 32-bit stamps. The last two stand as 6 and 5, the reverse of their
// order in the status, so a mix-up between them shows.
const std::string kExtendedFields = Counted("EXTENDED") + Counted("QORPart") + Counted("") + Counted("a.txt") + U32(1)
                                    + U32(2) + U32(3) + U32(4) + U32(6) + U32(5);
// Must follow kExtendedFields, since constants at this level are initialised in the order they are
// written. The explicit length 3 is needed because the text starts with a zero byte, where a plain
// C string would end.
const std::string kRecord = "\1" + U16(5) + "\1" + Counted("1") + kExtendedFields + std::string("\0\1\3", 3);

TEST_F(Descriptor, ItsRecordHoldsTheSessionStampBeforeTheLastStream)
{
    SD& descriptor = AddExtended();
    descriptor.SetModificationStatus({1, 2, 3, 4, 5, 6});
    descriptor.SetExtendedKind(Kind::Reference, false);
    QORStreamDefinition stream;
    EXPECT_EQ(QORTyxStreamDescriptorSerializer::Serialize(descriptor, stream), S_OK);
    EXPECT_EQ(AsChars(stream.GetMemoryBytes()), kRecord);
}

TEST_F(Descriptor, ARecordOfAnyVersionAppliesOnce)
{
    LogCapture log;
    // Version 2 has two names in front of the shared fields and one more number at the end. It has
    // to give the same descriptor as version 5.
    const std::string older = "\1" + U16(2) + Counted("QORTyxStreamDescriptorSerializer") + Counted("Authoring")
                              + kExtendedFields + std::string("\0\1\3", 3) + U32(0);
    for (const std::string& bytes : {kRecord, older}) {
        NewComponent();
        SD& descriptor = AddExtended();
        QORTyxStreamDescriptorSerializer record;
        ASSERT_EQ(Read(record, bytes), S_OK);
        EXPECT_EQ(record.ApplyTo(descriptor), S_OK);

        Kind kind{};
        EXPECT_EQ(descriptor.GetModificationStatus(), (Stamps{1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(descriptor.GetSynchroStamp(), 5);
        EXPECT_TRUE(descriptor.GetExtendedKind(kind) && kind == Kind::Reference);
        // A record is used up by its first application, so applying it again fails even on the
        // same descriptor.
        EXPECT_EQ(record.ApplyTo(descriptor), E_FAIL);
    }
}

TEST_F(Descriptor, ABadRecordIsRefused)
{
    LogCapture log;
    QORTyxStreamDescriptorSerializer record;
    // Tries each shorter beginning of a good record, from 0 bytes up to one byte less than the
    // whole. The same serializer is used throughout, so a failed read must not spoil the later
    // good one.
    for (std::size_t length = 0; length < kRecord.size(); ++length)
        EXPECT_EQ(Read(record, kRecord.substr(0, length)), E_FAIL) << length;
    // Versions 1 and 6 and a foreign class name are wrong arguments, E_INVALIDARG, while a record
    // that breaks off is a failure, E_FAIL.
    for (const std::string& bytes : {"\1" + U16(1), "\1" + U16(6), "\1" + U16(4) + Counted("other")})
        EXPECT_EQ(Read(record, bytes), E_INVALIDARG);

    SD& other = Add(Key::Authoring());
    ASSERT_EQ(Read(record, kRecord), S_OK);
    // The record belongs to the extended stream a.txt, so the main stream refuses it and keeps 7
    // in all its stamps.
    EXPECT_EQ(record.ApplyTo(other), E_FAIL);
    EXPECT_EQ(other.GetModificationStatus(), Stamps::All(7));

    SD& withoutForeignDocument = AddExtended();
    const std::string foreign = "\1" + U32(9) + Counted("/a.txt") + "\1\1";
    ASSERT_EQ(
        Read(record, "\1" + U16(5) + "\1" + Counted("1") + kExtendedFields + foreign + "\1\3" + Counted("/b.txt")),
        S_OK);
    // The record speaks of a foreign document that the descriptor does not have. This failure
    // comes after the stamps were taken over, so the session stamp is 6 and no longer 7; a caller
    // cannot count on an untouched descriptor.
    EXPECT_EQ(record.ApplyTo(withoutForeignDocument), E_FAIL);
    EXPECT_EQ(withoutForeignDocument.GetSessionStamp(), 6);
}

}  // namespace
}  // namespace varnholt::test
