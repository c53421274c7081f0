/*
 * Tests of archives, components whose streams are independent files keyed by format, the role
 * Archive and a file name. The fixture switches streams on entities on, builds archives through
 * the non-ZYREX manager and reads content back by exporting it. The tests then add, load, move,
 * import, project and delete single streams, and check the returned code together with the streams
 * that remain. Many of them save and reopen the component first, so that what they read comes from
 * the repository and not from the session.
 */
#include "support/StreamsTest.h"
#include "varnholt/streams/access/QORTyxNonZYREXStreamsManager.h"

using namespace varnholt::test;
using testing::ElementsAre;
using testing::IsEmpty;
using Manager = QORTyxNonZYREXStreamsManager;

namespace {

class Archive : public StreamsTest {
protected:
    // gtest builds a new fixture for each test, so the flag is on again even after a test that
    // switched it off.
    Archive() { QORIxoDevStatus::env().streamsOnEntities = true; }

    static Key Scan(const char* name) { return {QORQuvKeyString("scan"), "Archive", name}; }

    QORHovUrl UrlOfNewFile(const char* name, const char* content) const
    {
        QORHovUrl url;
        EXPECT_EQ(S_OK, QORHovUrlUtils::FromNativeFilePathToUrl(m_folder.WriteFile(name, content), url));
        return url;
    }

    // Each file holds its own name as text, so a later content check also proves that the right
    // stream was read. An empty list gives an archive without streams.
    QORComponentId NewArchive(std::initializer_list<const char*> names)
    {
        const QORComponentId archive = Keep(Product().CreateRepresentation("archive"));
        for (const char* name : names)
            Require(Manager(archive).AddSD(Scan(name), "txt", UrlOfNewFile(name, name)), "AddSD");
        return archive;
    }

    // Each call exports to the same path, so the text is returned by value and does not depend on
    // the file afterwards.
    std::string ContentOf(const QORComponentId& archive, const char* name) const
    {
        const std::string path = m_folder.Path("exported.txt");
        Require(Manager(archive).ExportFile(Scan(name), path, true), "ExportFile");
        return ReadFile(path);
    }
};

TEST_F(Archive, StreamsAreSavedAndLoadedOneByOne)
{
    QORComponentId archive = NewArchive({"a.txt", "b.txt"});
    EXPECT_EQ(ModeOf(archive), "Archive_Mode");
    archive = Reopen(archive);

    QORDocument* document = nullptr;
    // Three outcomes are kept apart: E_FAIL for a name the archive lacks, S_OK for a first load,
    // and S_FALSE when the stream is loaded already.
    EXPECT_EQ(Manager(archive).LoadStream(Scan("c.txt"), document), E_FAIL);
    ASSERT_EQ(Manager(archive).LoadStream(Scan("b.txt"), document), S_OK);
    EXPECT_EQ(Manager(archive).LoadStream(Scan("b.txt"), document), S_FALSE);
    // Loading b.txt leaves a.txt unloaded, yet its content and type can still be asked for below.
    EXPECT_THAT(LoadedKeys(archive), ElementsAre("scan+Archive+b.txt"));
    EXPECT_EQ(ContentOf(archive, "a.txt"), "a.txt");
    EXPECT_EQ(Access(archive).GetSDByKey(Scan("a.txt"))->GetPersistencyType(), "txt");

    ASSERT_EQ(Manager(archive).DeleteSD(Scan("a.txt")), S_OK);
    EXPECT_THAT(KeysOf(QORTyxGetSDsUnderDeletion(archive)), ElementsAre("scan+Archive+a.txt"));
    // A key stays taken while its stream is under deletion. The refused addition must not disturb
    // the list either, which still holds one entry.
    EXPECT_EQ(Manager(archive).AddSD(Scan("a.txt"), "txt", {}), E_INVALIDARG);
    EXPECT_EQ(QORTyxGetSDsUnderDeletion(archive).Size(), 1);
    EXPECT_THAT(KeysOf(Access(Reopen(archive)).GetSDs()), ElementsAre("scan+Archive+b.txt"));
}

TEST_F(Archive, JoinsOnlyAComponentOfArchives)
{
    const QORHovUrl url = UrlOfNewFile("a.txt", "a");
    // The refusals in turn: a part, a component with an authoring stream, a key whose role is not
    // Archive, a name already present, and an empty URL.
    EXPECT_EQ(Manager(NewRepresentation("part")).AddSD(Scan("a.txt"), "txt", url), E_INVALIDARG);
    EXPECT_EQ(Manager(Described({{Key::Authoring(), "QORPart"}}).GetComponentId()).AddSD(Scan("a.txt"), "txt", url),
              E_INVALIDARG);
    EXPECT_EQ(Manager(NewArchive({})).AddSD(Authoring("EXTENDED", "a.txt"), "txt", url), E_INVALIDARG);
    EXPECT_EQ(Manager(NewArchive({"a.txt"})).AddSD(Scan("a.txt"), "txt", url), E_INVALIDARG);
    EXPECT_EQ(Manager(NewArchive({})).AddSD(Scan("b.txt"), "txt", {}), E_INVALIDARG);

    // Both streams are deleted by force first, so the last refusal is due to the mode and not to a
    // stream that does not belong in an archive.
    const QORComponentId visualised = Reopen(NewRepresentation("visualised"));
    SwitchTo(visualised, "AuthoringVisu_Mode");
    ASSERT_EQ(Access(visualised).DeleteSD(Key::Authoring(), true), S_OK);
    ASSERT_EQ(Access(visualised).DeleteSD(Key::AuthoringVisu(), true), S_OK);
    EXPECT_EQ(Manager(visualised).AddSD(Scan("a.txt"), "txt", url), E_INVALIDARG);  // not in an archive's mode
}

TEST_F(Archive, AStreamMovesToAnotherComponent)
{
    const QORComponentId source = NewArchive({"a.txt"});
    const QORComponentId target = NewArchive({});
    // The source is saved before the move, so the stream that moves is already stored in the
    // repository.
    SaveProduct(source);
    ASSERT_EQ(Manager(source).MoveSD(Scan("a.txt"), target), S_OK);
    EXPECT_THAT(Access(source).GetSDs(), IsEmpty());
    // The key has left the source, so a second move finds nothing to take.
    EXPECT_EQ(Manager(source).MoveSD(Scan("a.txt"), target), E_FAIL);

    // The receiving component is saved before the one that gave the stream away. Reopening the
    // target then proves that the content came along, not just the key.
    SaveProduct(target);
    SaveProduct(source);
    EXPECT_EQ(ContentOf(Reopen(target), "a.txt"), "a.txt");
}

TEST_F(Archive, AStreamMovesOnlyBetweenEntities)
{
    const QORComponentId source = NewArchive({"a.txt"});
    const QORComponentId target = NewArchive({});
    // The flag goes off only after both archives are built, since it is on while their streams are
    // added. The failed move must leave both sides as they were.
    QORIxoDevStatus::env().streamsOnEntities = false;
    EXPECT_EQ(Manager(source).MoveSD(Scan("a.txt"), target), E_FAIL);
    EXPECT_THAT(KeysOf(Access(source).GetSDs()), ElementsAre("scan+Archive+a.txt"));
    EXPECT_THAT(Access(target).GetSDs(), IsEmpty());
}

TEST_F(Archive, ImportingTheFileOfTheSameNameKeepsTheStream)
{
    const QORComponentId archive = Reopen(NewArchive({"a.txt"}));
    // The descriptor's address is kept to show that the import replaces the content within the
    // same object and does not delete and add a stream.
    const SD* const former = Access(archive).GetSDByKey(Scan("a.txt"));
    Key key = Scan("a.txt");
    ASSERT_EQ(Manager(archive).ImportFile(key, m_folder.WriteFile("again/a.txt", "second"), nullptr, key), S_OK);
    EXPECT_EQ(key, Scan("a.txt"));
    EXPECT_EQ(Access(archive).GetSDByKey(key), former);
    EXPECT_EQ(ContentOf(archive, "a.txt"), "second");
}

TEST_F(Archive, AStreamOfOlderGenerationIsNeitherImportedNorChecked)
{
    const QORComponentId archive = Keep(Product().CreateRepresentation("older"));
    const Key older = Authoring("", "a.txt");
    // The file does not open as a document of that type, so the stream stays without a document.
    EXPECT_EQ(Manager(archive).AddSD(older, "txt", UrlOfNewFile("a.txt", "old"), "QORGubArchiveDocument"), E_FAIL);
    // Although AddSD returned E_FAIL the stream is there, and the component counts as an archive.
    // The rest of the test depends on this.
    ASSERT_TRUE(Access(archive).IsArchiveRepRef());

    Key key = older;
    EXPECT_EQ(Manager(archive).ImportFile(older, m_folder.WriteFile("b.txt", "new"), nullptr, key), E_FAIL);
    EXPECT_EQ(Manager(archive).ForceDirtyCheck(older), E_FAIL);
    EXPECT_THAT(KeysOf(Access(archive).GetSDs()), ElementsAre("Authoring++a.txt"));
}

TEST_F(Archive, AForeignStreamThatIsNotLoadedIsNotLoadedForAnOperation)
{
    const QORComponentId part = NewRepresentation("part");
    const Key extended = Authoring("EXTENDED", "a.txt");
    ASSERT_EQ(Add(Access(part), {extended, "QORNonZYREXDocument"}), S_OK);
    Key key = Scan("left as it was");
    // The output key is overwritten with the input key even though the import fails, so a caller
    // cannot expect its former value to survive.
    EXPECT_EQ(Manager(part).ImportFile(extended, m_folder.WriteFile("a.txt", "a"), nullptr, key), E_FAIL);
    EXPECT_EQ(key, extended);
    QORUnicodeString path;
    EXPECT_EQ(Manager(part).HasBeenProjected(extended, path), E_FAIL);
    // The assignment runs while the arguments are evaluated, so the call receives a key already
    // set to "kept". Unlike ImportFile, this failure leaves it alone.
    EXPECT_EQ(Manager(part).SetProjectionPath(extended, m_folder.Path("a.txt"), key = Scan("kept"), nullptr), E_FAIL);
    EXPECT_EQ(key, Scan("kept"));
    // None of the three refused operations loaded the extended stream as a side effect.
    EXPECT_THAT(LoadedKeys(part), ElementsAre("Authoring++"));
}

TEST_F(Archive, ImportingAnotherFileRenamesTheStream)
{
    QORComponentId archive = Reopen(NewArchive({"a.txt"}));
    Key key = Scan("absent.txt");
    // b.txt is written here and imported again below. The key must name an existing stream, even
    // when the file itself is valid.
    EXPECT_EQ(Manager(archive).ImportFile(key, m_folder.WriteFile("b.txt", "second"), nullptr, key), E_TYX_BadSDKey);
    key = Scan("a.txt");
    // The stream takes the name of the imported file: a.txt becomes b.txt, and the same variable
    // returns the new key.
    ASSERT_EQ(Manager(archive).ImportFile(key, m_folder.Path("b.txt"), nullptr, key), S_OK);
    EXPECT_EQ(key, Scan("b.txt"));

    archive = Reopen(archive);
    EXPECT_THAT(KeysOf(Access(archive).GetSDs()), ElementsAre("scan+Archive+b.txt"));
    EXPECT_EQ(ContentOf(archive, "b.txt"), "second");
}

TEST_F(Archive, AWorkingFileIsProjectedAndRemoved)
{
    Manager manager(Reopen(NewArchive({"a.txt"})));
    QORUnicodeString path, again;
    ASSERT_EQ(manager.MakeProjection(Scan("a.txt"), path, nullptr), S_OK);
    EXPECT_EQ(ReadFile(path.ToStdString()), "a.txt");
    EXPECT_EQ(manager.HasBeenProjected(Scan("a.txt"), again), S_OK);
    EXPECT_EQ(again, path);
    EXPECT_EQ(manager.RemoveProjectedFile(Scan("a.txt"), path), S_OK);
    // S_FALSE means that the stream exists but has no working file. A key that is not in the
    // archive gives E_FAIL, as the last check shows.
    EXPECT_EQ(manager.HasBeenProjected(Scan("a.txt"), again), S_FALSE);

    EXPECT_EQ(manager.SetAsLocalStorage(Scan("a.txt")), E_TYX_BadSDKey);
    EXPECT_EQ(manager.HasBeenProjected(Authoring("EXTENDED", "a.txt"), again), E_FAIL);
}

}  // namespace
