/*
 * Exercises copy, paste and drag against an in-process desktop, and then the tables that pair
 * copied objects with pasted ones. Most clipboard cases hand objects over with Copy, which closes
 * the clipboard at its end. They then look at the result from two sides: the program's own
 * getters, which can return the very object, and ReadAsOtherProgram, which sees the rendered block
 * or file. Listen records the events raised from the moment it is called, so its place in a test
 * decides which ones are counted. Several tests end the session midway to see what formats,
 * objects and files outlive it.
 */
#include "varnholt/clipboard/transfer/Clipboard.h"
#include "support/SessionTest.h"
#include "support/platform/FreshProcess.h"
#include "support/platform/Reports.h"
#include "varnholt/clipboard/transfer/ClipboardDocuments.h"
#include "varnholt/clipboard/transfer/FormatSupport.h"
#include "varnholt/clipboard/transfer/QORBaseUnknown_Associations.h"
#include "varnholt/clipboard/transfer/QORSystemFormat.h"
#include "varnholt/lifecycle/transactions/QORLifeCycleTransaction.h"
#include "varnholt/platform/desktop/Desktop.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/object/ScopeExit.h"

#include <filesystem>
#include <fstream>

using namespace varnholt;
using namespace varnholt::test;
using testing::ElementsAre;

namespace {

// Renders a text object into a file, and counts its live instances so that a test can tell when
// the session has deleted them.
class TextFileFormat : public QORSystemFileFormat {
public:
    explicit TextFileFormat(QORFormat* format)
        : QORSystemFileFormat(format)
    {
        ++alive;
    }
    // A copy would not pass through the counting constructor, yet its destructor would still lower
    // the count.
    TextFileFormat(const TextFileFormat&) = delete;
    ~TextFileFormat() override { --alive; }

    /// Each lives as long as the format that it serves.
    static inline int alive = 0;

    // Derived formats answer numbers, as the base does.
    int ObjectToTempoFile(QORBaseUnknown* object, QORUnicodeString& path) override
    {
        // The variable is null when the object offers no text interface. The test then stops
        // before the stream is built, so no file is created and the answer is 0. The stream is a
        // temporary that closes as the return completes, so the caller finds the text written out.
        const QORIText_var text = object;
        return text && std::ofstream(path.ToStdString()) << text->Text() ? 1 : 0;
    }
};

class Clipboard : public SessionTest {
protected:
    static QORFormat* FileFormat()
    {
        // Looking the name up first keeps one pointer per session, which the comparisons by
        // pointer rely on. After a restart the registry is empty, and the next call builds a new
        // pair.
        QORFormat* format = QORFormat::GetRegisteredFormat("TextFile");
        return format ? format : (new TextFileFormat(new QORFormat("TextFile")))->Format();
    }

    static QORBaseUnknown_var Text(const char* text) { return QORMakeRef<QORTextTempo>(text); }

    // Sets the same object once per format, then closes. Formats set before the call without a
    // close in between belong to the same copy, and a null format may be passed.
    static void Copy(const QORBaseUnknown_var& object, std::initializer_list<QORFormat*> formats)
    {
        for (QORFormat* format : formats)
            QORSetClipboard(object.Get(), format);
        QORCloseClipboard();
    }

    /// What another program gets when it pastes that format: the block, or the path of the file.
    std::u16string ReadAsOtherProgram(QORFormat* format)
    {
        IDataObject_var data;
        STGMEDIUM medium;
        EXPECT_EQ(m_desktop.OleGetClipboard(data), S_OK);
        if (data->GetData(format->GetImpl()->SystemFormat(), &medium) != S_OK)
            return u"refused";
        // A medium carries either a block or a file. Without a block the locked span has no data,
        // so the null pointer selects the file name instead.
        const auto* characters = reinterpret_cast<const char16_t*>(GlobalLock(medium.hGlobal).data());
        std::u16string content = characters ? characters : medium.lpszFileName;
        // The content has been copied into the string by now, because the block and the file name
        // go with the medium. The rendered file itself is still there afterwards: callers open it
        // by the returned path.
        ReleaseStgMedium(&medium);
        return content;
    }

    // Callbacks are added from here on, so a test that calls this after Copy does not hear the
    // events of that copy.
    void Listen()
    {
        for (const auto& [event, name] :
             {std::pair(QORCLE::GetEmptyClipEvent(), "empty"), {QORCLE::IsModifiedEvent(), "modified"}})
            m_listener.AddCallback(QORGetObjectClipboard(), event, [this, name](auto...) { m_heard.push_back(name); });
    }

    // Makes a document that stands for one copied format of the source. It must be named before it
    // is registered with its source, and it can be registered once.
    static QORDocument& NewClipboardDocument(const std::string& formatName, QORDocument& source)
    {
        QORDocument& document = NewDocument("QORSpecClip");
        // The lookup by format goes by this name: the ending "Text" makes the document the answer
        // for the format registered as "Text". A name without this pattern stops the lookup with
        // an assertion.
        document.storageName(("ccp_dummy12_Format_" + formatName).c_str());
        QORTyxSetSourceDocument(&document, &source);
        return document;
    }

    InProcessDesktop& m_desktop = InProcessDesktop::Get();
    QOREventSubscriber m_listener;
    std::vector<std::string> m_heard;
};

TEST_F(Clipboard, GivesItsOwnObjectsBackAndRendersThemForOthers)
{
    Listen();
    const QORBaseUnknown_var text = Text("Größe");
    Copy(text, {TextBindNativeFormat(), FileFormat(), nullptr});

    // Three formats were set, one of them null, yet one event of each kind is heard: they are
    // raised per copy, not per format.
    EXPECT_THAT(m_heard, ElementsAre("empty", "modified"));
    EXPECT_EQ(QORGetClipboard(FileFormat()), text.Get());
    // This format was not part of the copy, so there is nothing to give. The null format likewise
    // leaves no entry in the list below.
    EXPECT_EQ(QORGetClipboard(CommandBindNativeFormat()), nullptr);
    EXPECT_THAT(QORGetClipboardFormats(), ElementsAre(TextBindNativeFormat(), FileFormat()));
    EXPECT_EQ(ReadAsOtherProgram(TextBindNativeFormat()), u"Größe");
    EXPECT_EQ(ReadFile(QORUnicodeString::FromUtf16(ReadAsOtherProgram(FileFormat())).ToStdString()), "Größe");
}

TEST_F(Clipboard, PastesTheLastObjectOfAFormatButRendersTheFirst)
{
    const QORBaseUnknown_var second = Text("second");
    // The temporary reference ends with this statement, so the clipboard has to hold its own for
    // "first" to be rendered later. No close follows, so the next object joins the same copy.
    QORSetClipboard(Text("first").Get(), TextBindNativeFormat());
    Copy(second, {TextBindNativeFormat()});
    EXPECT_EQ(QORGetClipboard(TextBindNativeFormat()), second.Get());
    EXPECT_EQ(ReadAsOtherProgram(TextBindNativeFormat()), u"first");
}

TEST_F(Clipboard, AdoptsAnotherProgramsTextEvenWithoutItsTerminator)
{
    m_desktop.SetRunningApplication(true);
    Copy(Text("ours"), {TextBindNativeFormat(), FileFormat()});
    Listen();

    const auto foreign = QORMakeRef<RenderedData>();
    // Six UTF-16 units take 12 bytes. Cutting to 11 splits the last unit, so five whole ones
    // remain, "their", with no terminator behind them. The reader must therefore go by the size of
    // the block.
    foreign->AddBlock(CF_UNICODETEXT, std::as_bytes(std::span(u"theirs", 6)).first(11));
    // No registered format answers to this name, so it must not show up among the formats listed
    // below.
    foreign->AddFile(m_desktop.RegisterClipboardFormatA("Unknown here"), u"/nowhere");
    m_desktop.PutForeignData(foreign.Get());

    // Data from elsewhere raises no "empty", unlike a copy of our own. The file format offered
    // earlier is gone from the list as well.
    EXPECT_THAT(m_heard, ElementsAre("modified"));
    EXPECT_EQ(IsSessionClipViewerLaunched(), 2);
    EXPECT_THAT(QORGetClipboardFormats(), ElementsAre(TextBindNativeFormat()));
    EXPECT_EQ(QORIText_var(QORGetClipboard(TextBindNativeFormat()))->Text(), "their");
}

TEST_F(Clipboard, AnOpeningForOleKeepsTheFormatsOnOffer)
{
    Copy(Text("x"), {TextBindNativeFormat()});
    Listen();
    // This opening raises "empty" like the ordinary one, but the list of formats survives it. The
    // second opening clears the list, which gives two events in total.
    QOROpenClipboardOle();
    EXPECT_THAT(QORGetObjectClipboard()->GetFormats(), ElementsAre(TextBindNativeFormat()));
    QOROpenClipboard();
    EXPECT_TRUE(QORGetObjectClipboard()->GetFormats().IsEmpty());
    EXPECT_THAT(m_heard, ElementsAre("empty", "empty"));
}

TEST_F(Clipboard, PastesWhatTheSystemKeptWhenSettingItFails)
{
    Copy(Text("kept"), {TextBindNativeFormat()});
    // The desktop refuses the next copy and so still holds the first one. Pasting has to follow
    // what the desktop holds, not the object handed over last.
    m_desktop.SetClipboardResult(E_FAIL);
    Copy(Text("lost"), {TextBindNativeFormat()});
    m_desktop.SetClipboardResult(S_OK);
    EXPECT_EQ(QORIText_var(QORGetClipboard(TextBindNativeFormat()))->Text(), "kept");
}

TEST_F(Clipboard, ADragDeliversItsObjectAndLeavesTheClipboardAlone)
{
    Copy(Text("copied"), {TextBindNativeFormat()});
    // Nothing has been set for dragging, so there is nothing to close, and the copied text does
    // not count.
    EXPECT_EQ(QORCloseDrag(), 0);
    const QORBaseUnknown_var dragged = Text("dragged");
    QORSetDrag(dragged.Get(), FileFormat());
    ASSERT_EQ(QORCloseDrag(), 1);

    // A data object with no content is refused with 0, while the program's own drag is accepted
    // with 1 on the next line.
    EXPECT_EQ(QORSetSystemDrag(QORMakeRef<RenderedData>().Get()), 0);
    ASSERT_EQ(QORSetSystemDrag(QORGetSystemDrag()), 1);
    EXPECT_THAT(QORGetDragFormats(), ElementsAre(FileFormat()));
    EXPECT_EQ(QORGetDrag(FileFormat()), dragged.Get());
    // Registering a name again returns the number it already has, so this is a way to ask for the
    // number of "TextFile".
    EXPECT_EQ(QORGetLastDragDataFormat(), m_desktop.RegisterClipboardFormatA("TextFile"));

    // An object that the text format cannot render is offered, but gives nothing.
    QORSetDrag(QORMakeRef<QORBaseUnknown>().Get(), TextBindNativeFormat());
    QORCloseDrag();
    EXPECT_THAT(QORGetDragFormats(), ElementsAre(TextBindNativeFormat()));
    EXPECT_EQ(QORGetDrag(TextBindNativeFormat()), nullptr);
    // The failed read resets the number to 0 instead of leaving that of the file format read
    // before.
    EXPECT_EQ(QORGetLastDragDataFormat(), 0);
    EXPECT_EQ(ReadAsOtherProgram(TextBindNativeFormat()), u"copied");
}

TEST_F(Clipboard, ADataObjectKeepsRegisteredFormatsAliveAndLeavesOthersToTheirOwner)
{
    QORFormat* registered = FileFormat();
    // Lives on the stack under a name that is already taken, so it stays out of the registry.
    // Nothing else may delete it.
    QORFormat namesake("TextFile");
    QORSetDrag(Text("a").Get(), &namesake);
    QORSetDrag(Text("b").Get(), registered);
    QORCloseDrag();
    IDataObject_var data = QORGetSystemDrag();

    RestartSession();
    EXPECT_TRUE(QORFormat::GetAllRegisteredFormats().IsEmpty());
    // Two formats were set but one offer is listed: the namesake has been given no system format.
    // Listing still works after the session has ended because the data object keeps the registered
    // format alive.
    EXPECT_EQ(ListOffers(*data).size(), 1U);
    // Dropping the data object lets go of what it kept alive. The namesake is read afterwards to
    // show that it was not deleted along with it.
    data.Reset();
    EXPECT_STREQ(namesake.Name(), "TextFile");
}

TEST_F(Clipboard, TheEndOfTheSessionLeavesNoFormatNoObjectAndNoFileOfItsOwn)
{
    QORBaseUnknown_var text = Text("x");
    const QORBaseUnknown_WR watcher(text.Get());
    // Moves the test's own reference into a temporary that ends with the call. From then on the
    // object lives by what the clipboard holds, which lets the watcher show when that is released.
    Copy(std::exchange(text, nullptr), {FileFormat(), TextBindNativeFormat()});
    QORSetDrag(Text("dragged").Get(), FileFormat());
    QORCloseDrag();
    const std::filesystem::path file = ReadAsOtherProgram(FileFormat());
    ASSERT_TRUE(exists(file));
    // The clipboard and the drag both use the file format, and they share a single instance.
    ASSERT_EQ(TextFileFormat::alive, 1);

    RestartSession();
    EXPECT_TRUE(QORFormat::GetAllRegisteredFormats().IsEmpty());
    EXPECT_EQ(TextFileFormat::alive, 0);
    EXPECT_FALSE(watcher.Lock());
    EXPECT_FALSE(exists(file));
    // What the system kept can still be pasted, as a copy.
    EXPECT_EQ(QORIText_var(QORGetClipboard(TextBindNativeFormat()))->Text(), "x");
}

TEST_F(Clipboard, TheEnumeratorWalksSkipsAndClones)
{
    IDataObject_var data;
    IEnumFORMATETC_var formats, clone;
    // A null format adds no offer, so the desktop gets a data object with nothing to enumerate.
    Copy(Text("x"), {nullptr});
    ASSERT_EQ(m_desktop.OleGetClipboard(data), S_OK);
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_GET, formats.Out()), DV_E_FORMATETC);
    EXPECT_TRUE(QORGetClipboardFormats().IsEmpty());

    // A repeated format is offered again, so the enumerator walks three records: text, file, file.
    Copy(Text("x"), {TextBindNativeFormat(), FileFormat(), FileFormat()});
    ASSERT_EQ(m_desktop.OleGetClipboard(data), S_OK);
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_SET, formats.Out()), DV_E_FORMATETC);
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, formats.Out()), S_OK);

    FORMATETC records[3];
    std::uint32_t fetched = 0;
    // The count may be left out only when a single record is asked for. The failed call does not
    // move the position.
    EXPECT_EQ(formats->Next(2, records, nullptr), E_POINTER);
    // Skipping 4 of 3 records fails and leaves the position at 0, otherwise the next skip could
    // not succeed.
    EXPECT_EQ(formats->Skip(4), S_FALSE);
    EXPECT_EQ(formats->Skip(1), S_OK);
    // The clone starts at position 1, where the original stands, so it has 3 - 1 = 2 records left.
    // Reading it does not move the original, which can still skip 2 and arrive exactly at the end.
    ASSERT_EQ(formats->Clone(clone.Out()), S_OK);
    EXPECT_EQ(clone->Next(3, records, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 2U);
    EXPECT_EQ(clone->Next(1, records + 2, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0U);
    EXPECT_EQ(formats->Skip(2), S_OK);
    EXPECT_EQ(formats->Next(0, records + 2, &fetched), S_FALSE);
    // The first record that the clone read is the one at position 1, a file. The text record at
    // position 0 had been skipped.
    EXPECT_EQ(records[0].tymed, TYMED_FILE);
    EXPECT_EQ(data->GetCanonicalFormatEtc(&records[0], &records[2]), DATA_S_SAMEFORMATETC);
    // Without a medium to fill, nothing can be provided, and the answer is false.
    EXPECT_FALSE(FileFormat()->GetImpl()->ProvideTempoData(Text("x").Get(), &records[0], nullptr));
}

TEST_F(Clipboard, ClipboardDocumentsGoWithTheirSource)
{
    QORDocument& source = NewDocument();
    QOROpenClipboard();
    QORDocument& copy = NewClipboardDocument("Text", source);
    DataContainer& content = AddData(copy, "Copied", "x");
    QORSetSourceDocument(&source);
    Copy(&content, {TextBindNativeFormat()});
    EXPECT_EQ(QORTyxGetClipboard(TextBindNativeFormat()), &copy);
    // A clipboard document exists for "Text" alone, so the file format finds none.
    EXPECT_EQ(QORTyxGetClipboard(FileFormat()), nullptr);
    EXPECT_TRUE(IsClipboard(&content));

    Listen();
    {
        // This transaction is computed but not carried out. It shows that the removal is known
        // beforehand to need the clipboard emptied.
        const ScopedLifeCycleTransaction removal(QORLifeCycleOperation::REMOVE);
        EXPECT_EQ(S_OK, removal->AddRootEntity(&source));
        EXPECT_EQ(S_OK, removal->Compute(QORLifeCycleComputationMode::VALIDATE));
        EXPECT_TRUE(removal->IsClipboardFlushRequired());
    }
    ASSERT_EQ(QORDocumentServices::Remove(source), S_OK);
    // Listening began before the validation above, so a count of one covers both the validation
    // and the removal.
    EXPECT_EQ(std::ranges::count(m_heard, "empty"), 1);
    EXPECT_EQ(DocumentCount(), 0);
    EXPECT_TRUE(QORTyxGetAllClipboards().IsEmpty());
}

TEST_F(Clipboard, IsEmptiedWhenItsSourceGoesAlongWithAnotherDocument)
{
    QORDocument& target = NewDocument();
    QORDocument& source = NewDocument();
    // The link makes the source depend on the target, so removing the target takes the source
    // along, and the clipboard document with it. The three documents made here leave none behind.
    ASSERT_EQ(AddFeature(source, "pointing").SetLink("at", &AddFeature(target, "pointed")), S_OK);
    QOROpenClipboard();
    QORDocument& copy = NewClipboardDocument("Text", source);
    DataContainer& content = AddData(copy, "Copied", "x");
    QORSetSourceDocument(&source);
    Copy(&content, {TextBindNativeFormat()});
    Listen();

    ASSERT_EQ(QORDocumentServices::Remove(target), S_OK);
    EXPECT_TRUE(source.IsNull()) << "it points at the removed document";
    EXPECT_EQ(std::ranges::count(m_heard, "empty"), 1);
    EXPECT_EQ(QORGetClipboard(TextBindNativeFormat()), nullptr);
    EXPECT_EQ(DocumentCount(), 0);
}

TEST_F(Clipboard, ForgetsASourceDocumentThatIsRemoved)
{
    QORDocument& source = NewDocument();
    QORSetSourceDocument(&source);
    // Even with the clipboard check turned off, the removed document must no longer count as the
    // source.
    EXPECT_EQ(QORDocumentServices::Remove(source, /*clipboardCheck=*/false), S_OK);
    EXPECT_FALSE(QORClipIsDocSource(&source));
}

TEST_F(Clipboard, ReportsClipboardDocumentsOfTwoCopies)
{
    // The counts of openings are the process's: they start from nothing here, whatever opened the clipboard before.
    const ScopedValue opened(Num_Copy_Formats, 0);
    const ScopedValue openedBefore(Num_Copy_Formats_Old, 0);
    LogCapture log;
    QORDocument& source = NewDocument();
    QORDocument& early = NewClipboardDocument("Early", source);
    EXPECT_TRUE(log.Contains("Num_Copy_Formats = 0, Num_Copy_Formats_Old = 0"));
    ASSERT_EQ(QORDocumentServices::Remove(early), S_OK);
    EXPECT_TRUE(QORTyxGetAllClipboards().IsEmpty());
    EXPECT_FALSE(QORTyxRemoveClipboardDocument(&early));  // forgotten with its removal
    // Cleared so that the empty log below speaks for A and B alone: two documents made after the
    // same opening are in order and report nothing.
    log.Clear();

    QOROpenClipboard();
    NewClipboardDocument("A", source);
    NewClipboardDocument("B", source);
    EXPECT_EQ(log.Text(), "");
    QOROpenClipboard();
    NewClipboardDocument("C", source);
    // A and B follow the first opening and C the second, so three documents give two distinct
    // values in IntSet. They share one source, which keeps SourceDocSet at 1.
    EXPECT_TRUE(log.Contains("IntSet.Size() = 2, SourceDocSet.Size() = 1, Num_Copy_Formats = 2"));
}

TEST_F(Clipboard, StopsAtAClipboardDocumentRegisteredTwiceOrMisnamed)
{
    QORDocument& source = NewDocument();
    QOROpenClipboard();
    QORDocument& copy = NewClipboardDocument("Text", source);
    // The helper has registered the document already, so a second registration trips the
    // assertion. The statement runs in a child process, and this one carries on unchanged.
    EXPECT_DEATH(QORTyxSetSourceDocument(&copy, &source), "AssertionFailed:!Doc");
    copy.storageName("pasted");
    EXPECT_DEATH(QORTyxGetClipboard(TextBindNativeFormat()), "AssertionFailed:Regex.Match\\( ClipName \\)");
    // The renaming took place in this process and not in the child, so it is undone before the
    // fixture ends the session.
    copy.storageName("ccp_dummy12_Format_Text");
}

TEST_F(Clipboard, StopsAtClipboardDocumentsOfTwoCopiesWhenAskedToVerify)
{
    // The switch is read once per process: the death test runs in a fresh one, where it is set from the start.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("ZERK_CCP_VERIF_SOURCE_DOCUMENT", "1", 1);
    QORDocument& source = NewDocument();
    QOROpenClipboard();
    // One opening and one document satisfy the check. The next document follows a second opening,
    // which brings IntSet to 2 where 1 is demanded.
    NewClipboardDocument("A", source);
    QOROpenClipboard();
    EXPECT_DEATH(NewClipboardDocument("B", source), "AssertionFailed:IntSet.Size\\(\\)==1");
}

class TextOntoFeature : public QORECCPFormatSupport {
    QOR_CLASS(TextOntoFeature, QORECCPFormatSupport);
};
// The name joins that of the format and that of the target class. "Text" with a Feature finds this
// entry, whereas "TextFile" has no such entry and fails.
QOR_DEFINE_EXTENSION(TextOntoFeature, "Text_To_Feature", QORExtensionKind::Data);
QOR_ANSWERS(TextOntoFeature, QORICCPFormatSupport);

TEST_F(Clipboard, FindsTheSupportOfAFormatForAClass)
{
    Feature& feature = AddFeature(NewDocument(), "hole");
    QORICCPFormatSupport* support = nullptr;
    EXPECT_EQ(QORCreateCCPFormatSupport(FileFormat(), &feature, &support), E_FAIL);
    ASSERT_EQ(QORCreateCCPFormatSupport(TextBindNativeFormat(), &feature, &support), S_OK);
    EXPECT_EQ(support->GetFormat(), TextBindNativeFormat());
    EXPECT_EQ(support->GetTarget(), &feature);
    // A support obtained from QORCreateCCPFormatSupport is handed back through this call once it
    // is no longer needed.
    EXPECT_EQ(QORDeleteCCPFormatSupport(support), S_OK);
}

TEST_F(Clipboard, ARequestFindsTheFormatWhoseRecordSuitsItBest)
{
    QORFormat* text = TextBindNativeFormat();
    QORFormat* command = CommandBindNativeFormat();
    QORFormat* file = FileFormat();
    const CLIPFORMAT fileId = file->GetImpl()->SystemFormat()->cfFormat;
    // The text and command formats both answer to CF_UNICODETEXT, so the rows differ in how
    // closely the request fits. In the first two rows the later candidate wins. Without a fitting
    // aspect, the third row falls back to the earlier one, and an unknown number finds nothing.
    const struct {
        QORListPtrQORFormat formats;
        FORMATETC request;
        QORFormat* found;
    } cases[] = {
        {{text, command}, {.cfFormat = CF_UNICODETEXT, .tymed = TYMED_HGLOBAL}, command},  // the later full match
        {{command, text}, {.cfFormat = CF_UNICODETEXT}, text},
        {{text, command}, {.cfFormat = CF_UNICODETEXT, .dwAspect = DVASPECT_NONE}, text},  // the earlier by format
        {{file, text, file}, {.cfFormat = fileId, .tymed = TYMED_FILE}, file},             // by aspect
        {{text, file}, {.cfFormat = 1}, nullptr},
    };
    // Taken by value, since the table is constant and the lookup is given the address of a request
    // that may be written to.
    for (auto [formats, request, found] : cases)
        EXPECT_EQ(QORFormat_LocateFormatEtc(formats, &request), found);
    EXPECT_EQ(QORFormat_LocateFormatEtc({text}, nullptr), nullptr);
    // Positions count from 1. The null entry is passed over but keeps its place, which makes the
    // text format the third.
    EXPECT_EQ(QORFormat_LocateMatching({nullptr, file, text}, QORFormat::GetRegisteredFormat("Text")), 3);
}

TEST_F(Clipboard, TheFormatsGoWhenTheirLastSessionCloses)
{
    QORFormat* text = TextBindNativeFormat();
    QORFormat namesake("Text");
    // The format registered first keeps the name; making the namesake does not displace it.
    EXPECT_EQ(QORFormat::GetRegisteredFormat("Text"), text);
    EXPECT_EQ(namesake.Match(nullptr), 0);
    EXPECT_EQ(namesake.Match("Text"), 1);

    // Openings are counted: 1, 2, then back to 1 and 0. The formats go when the count reaches 0,
    // so the text pointer must not be used after that. A further close answers -1.
    EXPECT_EQ(QORFormat::OpenSession(), 1);
    EXPECT_EQ(QORFormat::OpenSession(), 2);
    EXPECT_EQ(QORFormat::CloseSession(), 1);
    EXPECT_THAT(QORFormat::GetAllRegisteredFormats(), ElementsAre(text));
    EXPECT_EQ(QORFormat::CloseSession(), 0);
    EXPECT_TRUE(QORFormat::GetAllRegisteredFormats().IsEmpty());
    EXPECT_EQ(QORFormat::CloseSession(), -1);
}

TEST_F(Clipboard, SystemFormatsCarryTextInABlockAndObjectsInAFile)
{
    QORSystemTextFormat& text = *static_cast<QORSystemTextFormat*>(TextBindNativeFormat()->GetImpl());
    FORMATETC request{};
    STGMEDIUM medium;
    ASSERT_EQ(text.ProvideTempoData(Text("").Get(), &request, &medium), 1);
    EXPECT_EQ(request.cfFormat, CF_UNICODETEXT);
    // An empty text still has its terminator: one UTF-16 unit, 2 bytes.
    EXPECT_EQ(GlobalSize(medium.hGlobal), 2U);
    // The failed call leaves the medium as it was. The block of the empty text is still in it and
    // is read back below.
    EXPECT_EQ(text.ProvideTempoData(QORMakeRef<QORBaseUnknown>().Get(), &request, &medium), 0);

    QORBaseUnknown* pasted = nullptr;
    // Mislabels the medium as a file to see it refused. The true kind is restored before the block
    // is read and released.
    medium.tymed = TYMED_FILE;
    EXPECT_EQ(text.ProvideTempoObject(&request, &medium, pasted), 0);
    EXPECT_EQ(pasted, nullptr);
    medium.tymed = TYMED_HGLOBAL;
    ASSERT_EQ(text.ProvideTempoObject(&request, &medium, pasted), 1);
    EXPECT_EQ(QORIText_var(pasted)->Text(), "");
    // The pasted object arrives as a raw pointer with a reference that belongs to the caller.
    pasted->Release();
    ReleaseStgMedium(&medium);

    TextFileFormat& file = *new TextFileFormat(new QORFormat("Scratch"));  // the format's from now on
    const std::string held = m_folder.WriteFile("held.txt", "");
    EXPECT_EQ(file.HoldFile(held.c_str()), 1);
    // One file is held at a time: a second is refused, and the first path stays in place.
    EXPECT_EQ(file.HoldFile(m_folder.Path("other.txt").c_str()), 0);
    EXPECT_STREQ(file.HoldedFile(), held.c_str());
    // The text goes into the held file instead of a new one, and a null request is accepted.
    ASSERT_EQ(file.ProvideTempoData(Text("written").Get(), nullptr, &medium), 1);
    EXPECT_EQ(medium.lpszFileName, QORUnicodeString(held).ToUtf16());
    EXPECT_EQ(ReadFile(held), "written");
    // Releasing the data deletes the file and also ends the holding, which is why ReleaseFile then
    // finds nothing and answers 0.
    EXPECT_EQ(file.ReleaseTempoData(&medium), 1);
    EXPECT_FALSE(std::filesystem::exists(held));
    EXPECT_EQ(file.ReleaseFile(), 0);
    EXPECT_EQ(file.ProvideTempoObject(&request, &medium, pasted), 1);
    EXPECT_EQ(file.FileToTempoObject("anywhere", pasted), 0);

    QORFormat* const unnamed = new QORFormat(nullptr);  // registered, and so deleted with the session
    EXPECT_EQ((new QORSystemTextFormat(unnamed))->SystemFormat(), nullptr);
}

// Makes SetImpl publicly callable, so that a test can attach and detach system formats by hand.
class PlainFormat : public QORFormat {
public:
    using QORFormat::QORFormat;
    using QORFormat::SetImpl;
};

TEST_F(Clipboard, AFormatTakesOneSystemFormatAndGivesItUpToItsHolder)
{
    auto* format = new PlainFormat("Plain");
    // Constructing it with a format attaches it at once, without a call to SetImpl.
    auto* system = new QORSystemFormat(format);
    EXPECT_EQ(format->GetImpl(), system);
    QORSystemFormat other;
    // A format that already has a system format refuses another and leaves it untouched. Accepting
    // this one would have the format own a local variable.
    EXPECT_EQ(format->SetImpl(&other), 0);
    EXPECT_EQ(other.Format(), nullptr);

    // Detaching clears both directions: the system format loses its format and its record too,
    // while the format stays registered under its name.
    ASSERT_EQ(format->SetImpl(nullptr), 1);
    EXPECT_EQ(system->Format(), nullptr);
    EXPECT_EQ(system->SystemFormat(), nullptr);
    delete system;  // given up, so the format no longer deletes it
    EXPECT_EQ(QORFormat::GetRegisteredFormat("Plain"), format);
}

class Associations : public testing::Test {
protected:
    const QORBaseUnknown_var a = QORMakeRef<QORTextTempo>(), b = QORMakeRef<QORTextTempo>();
    const QORBaseUnknown_var x = QORMakeRef<QORTextTempo>(), y = QORMakeRef<QORTextTempo>();
};

TEST_F(Associations, AreFoundBothWaysThroughAnyInterface)
{
    // The null and the second a are dropped, which leaves a at position 1 and b at position 2,
    // without any new objects yet.
    QORBaseUnknown_Associations table(QORListValQORBaseUnknown_var{a, nullptr, b, a});
    EXPECT_TRUE(table.GetIsAssociatedTo().IsEmpty());
    // Passing another interface of a must reach the entry at position 1 instead of adding a third.
    table.AddAssociation(QORIText_var(a), x);
    table.AddAssociation(b, x);
    // x now belongs to both a and b, and the earlier position wins.
    EXPECT_EQ(table.WasAssociatedTo(QORIText_var(x)), a);

    // Replaces x at position 1 and leaves b with x at position 2, so the new objects read y, x.
    table.AddAssociation(a, y);
    EXPECT_THAT(table.GetWasAssociatedTo(), ElementsAre(a, b));
    EXPECT_THAT(table.GetIsAssociatedTo(), ElementsAre(y, x));
    EXPECT_EQ(table.LocateIndexFromIs(y), 1);
    EXPECT_FALSE(table.IsAssociatedTo(3));
    // A copied table starts out empty; the pairs do not go with it.
    EXPECT_EQ(QORBaseUnknown_Associations(table).Size(), 0);
    // The search compares identities and reports the last match, counted from 1: a appears at 1
    // and 3, so the answer is 3.
    EXPECT_EQ(QORBaseUnknown_Locate({a, b, QORIText_var(a), x}, a), 3);
}

// The rule is read once per process, so it is set in a fresh one.
TEST_F(Associations, BecomeAmbiguousUnderTheOlderRule)
{
    setenv("TYX_OLD_CCP_ASSOCIATION", "1", 1);
    // Under this rule a second new object does not replace the first. The lookup from a then gives
    // nothing, while x and y both still lead back to it and the table keeps one entry.
    EXPECT_IN_A_FRESH_PROCESS({
        QORBaseUnknown_Associations table;
        table.AddAssociation(a, x);
        table.AddAssociation(a, y);
        EXPECT_FALSE(table.IsAssociatedTo(a));
        EXPECT_TRUE(table.GetIsAssociatedTo().IsEmpty());
        EXPECT_EQ(table.WasAssociatedTo(x), a);
        EXPECT_EQ(table.WasAssociatedTo(y), a);
        EXPECT_EQ(table.Size(), 1);
    });
}

TEST_F(Associations, KeepTheirPositionsWhileTheTableGrows)
{
    QORBaseUnknown_Associations table;
    QORListValQORBaseUnknown_var copied, pasted;
    for (int i = 0; i < 30; ++i) {
        copied.Append(QORMakeRef<QORTextTempo>());
        pasted.Append(QORMakeRef<QORTextTempo>());
        // The lists count from 1, so index i + 1 is the element appended just above.
        table.AddAssociation(copied[i + 1], pasted[i + 1]);
    }
    EXPECT_EQ(table.Size(), 30);
    EXPECT_EQ(table.GetWasAssociatedTo(), copied);
    EXPECT_EQ(table.LocateIndexFromWas(copied[17]), 17);
    EXPECT_EQ(table.WasAssociatedTo(pasted[25]), copied[25]);
}

TEST_F(Associations, ForgetTheNewObjectsThatOthersReplaced)
{
    QORBaseUnknown_Associations table;
    QORListValQORBaseUnknown_var copied, pasted, repasted;
    constexpr int kPairs = 500;
    for (int i = 1; i <= kPairs; ++i) {
        copied.Append(QORMakeRef<QORTextTempo>());
        pasted.Append(QORMakeRef<QORTextTempo>());
        repasted.Append(QORMakeRef<QORTextTempo>());
        table.AddAssociation(copied[i], pasted[i]);
    }
    // Replaces the new objects at 1, 4, 7 and so on up to 499, 167 in all. The check below selects
    // the same ones by i % 3 == 1.
    for (int i = 1; i <= kPairs; i += 3)
        table.AddAssociation(copied[i], repasted[i]);

    for (int i = 1; i <= kPairs; ++i) {
        const bool replaced = i % 3 == 1;
        EXPECT_EQ(table.LocateIndexFromWas(copied[i]), i);
        // A replaced object has to vanish from the reverse lookup, where 0 means not found. The
        // copied object keeps its position.
        EXPECT_EQ(table.LocateIndexFromIs(pasted[i]), replaced ? 0 : i) << i;
        EXPECT_EQ(table.LocateIndexFromIs(repasted[i]), replaced ? i : 0) << i;
        EXPECT_EQ(table.IsAssociatedTo(copied[i]), replaced ? repasted[i] : pasted[i]);
    }
    // The replacements went into existing entries, so 667 calls still leave 500 pairs.
    EXPECT_EQ(table.Size(), kPairs);
}

}  // namespace
