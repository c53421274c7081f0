/*
 * Takes embedded and linked objects through their life with a handler: made, edited, stored,
 * loaded again, drawn and refused. The fixture is itself the listener of its handlers: it records
 * their notifications in order in m_heard, and m_linkable is the file link that they read and
 * replace. Stored objects and bitmaps are also checked byte by byte, without help from the
 * handler. NoteServer::newest reaches the server side of the object made last, so a test that
 * needs an earlier object keeps its own reference before making another.
 */
#include "support/NoteServer.h"
#include "support/SessionTest.h"
#include "varnholt/clipboard/ole/PackedBitmap.h"
#include "varnholt/clipboard/ole/QORTyxOleObjectHandler.h"
#include "varnholt/naming/linkables/QORTyxOleLinkable.h"
#include "varnholt/naming/names/QORNameServices.h"

#include <cstring>
#include <thread>

using namespace std::string_view_literals;
using namespace varnholt;
using namespace varnholt::test;
using testing::ElementsAre;
using Handler = QORTyxOleObjectHandler;

namespace {

// Being the listener as well, it passes itself to the handlers as their owner and outlives those
// that a test keeps in local variables.
class OleObject : public SessionTest, public QORTyxOleListener {
protected:
    // The note class must be known before a test can make an object from its class identifier or
    // from a .note file.
    OleObject() { NoteServer::Register(); }

    void OnDataChange(FORMATETC*, STGMEDIUM*) override { m_heard.push_back("data"); }
    void OnViewChange(DVASPECT, std::int32_t) override { m_heard.push_back("view"); }
    void OnRename(const QORUnicodeString& path) override { m_heard.push_back("rename " + path); }
    void OnSave() override { m_heard.push_back("save"); }
    void OnClose() override { m_heard.push_back("close"); }
    void OnLinkSrcChange(const QORUnicodeString& path) override { m_heard.push_back("source " + path); }
    QORRef<QORTyxOleLinkable> GetOleLinkable() override { return m_linkable; }
    void SetOleLinkable(QORTyxOleLinkable* linkable) override { m_linkable = linkable; }

    static _SEQUENCE_octet Stored(Handler& handler)
    {
        _SEQUENCE_octet stored;
        EXPECT_EQ(handler.GetStoredSequence(stored), S_OK);
        return stored;
    }

    /// The class of the root storage, as a compound file of 512-byte sectors stores it: in the first entry of the
    /// directory, whose sector the header names at 0x30, 0x50 bytes into the entry.
    static std::string_view RootClassOf(const _SEQUENCE_octet& stored)
    {
        constexpr std::size_t kSectorSize = 512;
        EXPECT_EQ(AsChars(stored).substr(0, 8), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv);
        std::uint32_t directorySector = 0;
        // Copied byte by byte because the stored bytes need not be aligned for an integer.
        std::memcpy(&directorySector, stored.data() + 0x30, sizeof directorySector);
        // The header takes the space of one sector, so sector 0 starts at 512 and sector 1 at
        // 1024.
        const std::size_t root = (directorySector + 1) * kSectorSize;
        // Entry names are stored in two-byte characters; finding the start of the root's name
        // confirms that the offset is right.
        EXPECT_EQ(AsChars(stored).substr(root, 10), "R\0o\0o\0t\0 \0"sv);
        return AsChars(stored).substr(root + 0x50, 16);
    }

    static QORUnicodeString SourceOf(Handler& handler)
    {
        QORUnicodeString name;
        EXPECT_EQ(IOleLink_var(handler.GetOleObject())->GetSourceDisplayName(name), S_OK);
        return name;
    }

    // Makes a data object that offers a single format, so a test decides exactly what the handler
    // can find in it.
    static QORRef<RenderedData> Offer(const char* format, std::string_view bytes)
    {
        auto data = QORMakeRef<RenderedData>();
        data->AddBlock(Desktop::Get().RegisterClipboardFormatA(format), std::as_bytes(std::span(bytes)));
        return data;
    }

    std::vector<QORUnicodeString> m_heard;
    QORRef<QORTyxOleLinkable> m_linkable;
};

/// A note of 2 by 1 pixels: its left half red, its right half white, its row padded to 8 bytes.
constexpr std::string_view kNoteBitmap =
    "BM\x3E\0\0\0\0\0\0\0\x36\0\0\0"
    "\x28\0\0\0\2\0\0\0\1\0\0\0\1\0\x18\0\0\0\0\0\x08\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"
    "\0\0\xFF\xFF\xFF\xFF\0\0"sv;

TEST_F(OleObject, AnEmbeddedObjectIsEditedStoredAndLoadedAgain)
{
    const Handler::Owner handler = Handler::CreateOleEmbeddedH(*this, NoteServer::kClassId, true);
    ASSERT_TRUE(handler);
    // Kept now, because the LoadOleH below makes another object and newest then names that one.
    NoteServer& note = *NoteServer::newest;
    handler->SetHostName("Sheet");
    EXPECT_EQ(note.GetHostTitle(), "ZYREX - Sheet");
    EXPECT_EQ(handler->GetClassIdText(), "{11111111-2222-3333-4444-555555555555}");
    EXPECT_EQ(Handler::IsEmbeddedSequence(Stored(*handler)), S_OK);
    // Each group of the identifier repeats one digit, so the order in which its bytes are stored
    // makes no difference here.
    EXPECT_EQ(RootClassOf(Stored(*handler)), "\x11\x11\x11\x11\x22\x22\x33\x33\x44\x44\x55\x55\x55\x55\x55\x55"sv);
    EXPECT_EQ(Handler::LoadOleH(*this, Stored(*handler))->GetKind(), Handler::Kind::Embedded);

    ASSERT_EQ(handler->DoPrimaryVerb(), S_OK);
    EXPECT_EQ(note.text, "+");
    EXPECT_EQ(handler->Save(), S_OK);
    EXPECT_THAT(m_heard, ElementsAre("data", "view", "save"));
    EXPECT_EQ(handler->Close(), S_OK);
    EXPECT_EQ(handler->Close(), S_OK);  // no longer running: nothing to do
    EXPECT_THAT(m_heard, ElementsAre("data", "view", "save", "close"));

    // Stored after the edit, so both copies below have to come up with the text +.
    const _SEQUENCE_octet stored = Stored(*handler);
    // The same bytes come back in two ways: as the stored sequence, and as data offered for
    // embedding.
    for (const bool pasted : {false, true}) {
        const Handler::Owner copy =
            pasted ? Handler::CreateOleEmbeddedH(*this, *Offer(kEmbedSourceFormat, AsChars(stored)), true)
                   : Handler::LoadOleH(*this, stored);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->GetKind(), Handler::Kind::Embedded);
        EXPECT_EQ(NoteServer::newest->text, "+");
        _SEQUENCE_octet bitmap;
        ASSERT_EQ(copy->GetBitmap(bitmap), S_OK);
        // The file has 62 bytes: 14 of file header, 40 of bitmap header and one row of 8, made of
        // two pixels of 3 bytes and 2 of padding.
        EXPECT_EQ(AsChars(bitmap), kNoteBitmap);
    }
}

TEST_F(OleObject, AFailedSaveKeepsTheStoredObjectLoadable)
{
    const Handler::Owner handler = Handler::CreateOleEmbeddedH(*this, m_folder.WriteFile("a.note", "text"), false);
    NoteServer& note = *NoteServer::newest;
    note.refuseSave = true;
    // The refusal of the server reaches the caller unchanged. The listener still hears of a save,
    // and what was stored before remains loadable.
    EXPECT_EQ(handler->Save(), E_ACCESSDENIED);
    EXPECT_THAT(m_heard, ElementsAre("save"));
    EXPECT_TRUE(Handler::LoadOleH(*this, Stored(*handler)));
}

TEST_F(OleObject, MayOutliveItsHandler)
{
    // The handler is a temporary and is gone after this statement; only the object is kept.
    const IOleObject_var object = Handler::CreateOleEmbeddedH(*this, NoteServer::kClassId, true)->GetOleObject();
    EXPECT_EQ(object->DoVerb(OLEIVERB_PRIMARY, nullptr), S_OK);
    // Closing with a save fails once the handler is gone, and the former listener hears nothing of
    // either call.
    EXPECT_EQ(object->Close(OLECLOSE_SAVEIFDIRTY), E_FAIL);
    EXPECT_TRUE(m_heard.empty());
}

TEST_F(OleObject, IsDrawnIntoABitmapFile)
{
    const Handler::Owner handler = Handler::CreateOleEmbeddedH(*this, NoteServer::kClassId, true);
    const IViewObject2_var view = handler->GetOleObject();  // what draws it
    SIZEL extent;
    ASSERT_TRUE(view);
    EXPECT_EQ(view->GetExtent(DVASPECT_CONTENT, extent), S_OK);
    // The extent is in hundredths of a millimetre: 2 pixels at 96 per inch are 2 * 2540 / 96 =
    // 52.9, rounded to 53.
    EXPECT_EQ(extent.cx, 53);
    ASSERT_EQ(handler->SaveAsBitmapFile(m_folder.Path("a.bmp")), S_OK);
    EXPECT_EQ(ReadFile(m_folder.Path("a.bmp")), kNoteBitmap);
    EXPECT_EQ(handler->SaveAsBitmapFile(m_folder.Path("missing/a.bmp")), E_FAIL);
    EXPECT_EQ(handler->SaveAsBitmapFile(""), E_FAIL);

    _SEQUENCE_octet bytes;
    // No width, negative sides and sides too large for a bitmap all have to end in an error
    // instead of an allocation.
    for (const SIZEL extent : {SIZEL{0, 100}, SIZEL{-100, -100}, SIZEL{INT32_MAX, INT32_MAX}}) {
        NoteServer::newest->extent = extent;
        EXPECT_EQ(handler->GetBitmap(bytes), E_FAIL);
    }
}

TEST(PackedBitmap, HasAColourTableAndItsLastRowFirst)
{
    Bitmap bitmap({3, 2});
    bitmap.FillRect({1, 0, 2, 1}, {});
    const GlobalPtr packed = DibFromBitmap(&bitmap, BI_RGB, 1);
    // Behind the 40-byte header come two colours, black and white, and then the rows, each padded
    // to 4 bytes. The lower row comes first: E0 is 111, all white. A0 is 101, the upper row with
    // its middle pixel filled black.
    EXPECT_EQ(AsChars(GlobalLock(packed.get()).subspan(40)), "\0\0\0\0\xFF\xFF\xFF\0\xE0\0\0\0\xA0\0\0\0"sv);
    EXPECT_FALSE(DibFromBitmap(&bitmap, BI_RGB, 7));
}

TEST_F(OleObject, ALinkToAFileFollowsItsOwnersMovedPathAndKeepsItsItem)
{
    const std::string path = m_folder.WriteFile("old/A.note", "text");
    const Handler::Owner handler = Handler::CreateOleLinkedH(*this, path, true);
    ASSERT_TRUE(handler && m_linkable);
    // Kept as a plain pointer to compare identities: an update that finds the same path must leave
    // the linkable object in place.
    const QORTyxOleLinkable* bound = m_linkable.Get();
    EXPECT_EQ(handler->GetLinkPath(), path);
    // The file name is answered in lower case, while the path keeps its capital A.
    EXPECT_EQ(m_linkable->GetFileName(), "a.note");
    EXPECT_TRUE(handler->IsSourceAvailable());
    handler->UpdateLink(false);
    EXPECT_EQ(m_linkable.Get(), bound);  // the same path binds nothing new

    // The source names an item of the file; the linkable keeps the file.
    ASSERT_EQ(handler->DoPrimaryVerb(), S_OK);
    NoteServer::newest->SendRename(path + "!item");
    EXPECT_EQ(handler->GetLinkPath(), path);
    const _SEQUENCE_octet stored = Stored(*handler);
    // S_FALSE says that the bytes were read and hold a link, as opposed to the error for
    // unreadable ones.
    EXPECT_EQ(Handler::IsEmbeddedSequence(stored), S_FALSE);
    // The class of the standard OLE link, 00000300-0000-0000-C000-000000000046, with its first
    // three groups stored low byte first.
    EXPECT_EQ(RootClassOf(stored), "\0\x03\0\0\0\0\0\0\xC0\0\0\0\0\0\0\x46"sv);

    // Stands for an owner whose file has moved. Loading puts this path, with its dots resolved, in
    // place of the stored one and keeps the item behind the exclamation mark.
    m_linkable = QORTyxOleLinkable::Bind(m_folder.Path("old/../new/A.note"));
    const Handler::Owner moved = Handler::LoadOleH(*this, stored);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->GetKind(), Handler::Kind::Linked);
    EXPECT_EQ(SourceOf(*moved), m_folder.Path("new/A.note!item"));

    // An owner that keeps no linkable leaves the source as it was stored.
    m_linkable = nullptr;
    EXPECT_EQ(SourceOf(*Handler::LoadOleH(*this, stored)), path + "!item");
}

TEST_F(OleObject, ALinkMadeFromDataTakesTheFileOfItsSource)
{
    const std::string path = m_folder.WriteFile("A.note", "text");
    const Handler::Owner handler = Handler::CreateOleLinkedH(*this, *Offer(kLinkSourceFormat, path + "!item"), true);
    ASSERT_TRUE(handler && m_linkable);
    EXPECT_EQ(m_linkable->GetPath(), path);
    EXPECT_EQ(SourceOf(*handler), path + "!item");
    // Data that offers only an object to embed names no source, so no link can be made from it.
    EXPECT_FALSE(Handler::CreateOleLinkedH(*this, *Offer(kEmbedSourceFormat, AsChars(Stored(*handler))), true));
}

TEST_F(OleObject, ALinkSavesItselfWhenItsSourceChanges)
{
    const std::string path = m_folder.WriteFile("a.note", "text");
    const Handler::Owner handler = Handler::CreateOleLinkedH(*this, path, true);
    ASSERT_EQ(handler->DoPrimaryVerb(), S_OK);
    NoteServer::newest->SendRename("/moved/b.note!item");
    // The path is announced without its item. The link is saved before the listener hears of the
    // new source.
    EXPECT_THAT(m_heard, ElementsAre("data", "save", "view", "save", "source /moved/b.note"));
    // The linkable still names the old file after the notification; only the update below binds it
    // to the new one.
    EXPECT_EQ(handler->GetLinkPath(), path);

    handler->UpdateLink(false);
    EXPECT_EQ(m_linkable->GetPath(), "/moved/b.note");
}

TEST_F(OleObject, TheFileOfALinkIsATargetLikeAnyOther)
{
    const std::string path = m_folder.WriteFile("a.note", "text");
    QORDocument& drawing = NewDocument("QORDrawing");
    ASSERT_EQ(AddFeature(drawing, "frame").SetLink("file", QORTyxOleLinkable::Bind(path).Get()), S_OK);
    SaveAs(drawing, "sheet.QORDrawing");
    // After the restart the link has to come from the saved document and not from objects still in
    // memory.
    RestartSession();

    QORBaseUnknown_var target;
    ASSERT_EQ(GetFeature(Open("sheet.QORDrawing"), "frame").FollowLink("file", target), S_OK);
    EXPECT_EQ(QORHandle<QORTyxOleLinkable>(target)->GetPath(), path);
}

TEST_F(OleObject, IsRefusedWhenItCannotBeMadeOrRead)
{
    // In turn: an empty class, a file that no server is registered for, a missing file, bytes that
    // are no compound file, and no bytes at all.
    EXPECT_FALSE(Handler::CreateOleEmbeddedH(*this, CLSID(), true));
    EXPECT_FALSE(Handler::CreateOleEmbeddedH(*this, m_folder.WriteFile("a.unknown", ""), true));
    EXPECT_FALSE(Handler::CreateOleLinkedH(*this, m_folder.Path("missing.note"), true));
    EXPECT_FALSE(Handler::LoadOleH(*this, {1, 2, 3}));
    EXPECT_EQ(Handler::IsEmbeddedSequence({}), E_FAIL);
}

TEST_F(OleObject, IsRefusedWhenTheDesktopCannotStartItsOleServices)
{
    const std::string path = m_folder.WriteFile("a.note", "text");
    // Made while the services still work, so the failures below come from the desktop and not from
    // the bytes.
    const _SEQUENCE_octet stored = Stored(*Handler::CreateOleEmbeddedH(*this, NoteServer::kClassId, true));

    // The services are readied once for each thread, so a second thread sees the desktop installed now.
    class Broken : public InProcessDesktop {
        HRESULT OleInitialize() override { return E_ACCESSDENIED; }
    } broken;
    Desktop::Install(&broken);
    std::thread([&] {
        EXPECT_EQ(Handler::IsEmbeddedSequence(stored), E_ACCESSDENIED);
        EXPECT_FALSE(Handler::LoadOleH(*this, stored));
        EXPECT_FALSE(Handler::CreateOleEmbeddedH(*this, path, true));
        EXPECT_FALSE(Handler::CreateOleLinkedH(*this, path, true));
    }).join();
    // The replaced desktop is a local object, so it is taken out again before it goes, and only
    // after the thread has been joined. This thread had its services ready already and reads the
    // bytes as before.
    Desktop::Install(nullptr);
    EXPECT_EQ(Handler::IsEmbeddedSequence(stored), S_OK);
}

TEST(OlderStoredForm, CarriesTheObjectInItsHint)
{
    // Builds an older name whose hint carries the given bytes in its third field, where the
    // handler looks for the object.
    const auto nameWith = [](std::string_view data) {
        return QORAssembleName_B(AsOctets("Undef"), {}, AsOctets("QORWin"),
                                 QORAssembleHint_B(AsOctets("t"), AsOctets("f"), AsOctets(data), {}));
    };
    EXPECT_EQ(Handler::ExtractDataFromOldSequence(nameWith("object")), _SEQUENCE_octet(AsOctets("object")));
    // An empty field counts as no object, not as an object of length 0.
    EXPECT_FALSE(Handler::ExtractDataFromOldSequence(nameWith("")));
}

}  // namespace
