#include "support/SessionTest.h"
#include "varnholt/document/notifications/QORIContentObjectEvents.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXDocumentExt.h"
#include "varnholt/exchange/foreign/QORTyxOleNonZYREXDocument.h"
#include "varnholt/platform/desktop/Desktop.h"
#include "varnholt/platform/desktop/IStorage.h"
#include "varnholt/platform/desktop/OleServer.h"
#include "varnholt/platform/events/QOREventSubscriber.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace varnholt::test {
namespace {

/// The application of spreadsheets. It runs in the process and shows which verb it was asked for.
class SheetServer : public OleServer {
public:
    static constexpr CLSID kClassId = CLSID::FromText("{5EE75EE7-0000-4000-8000-000000000001}");

    SheetServer()
        : OleServer(kClassId)
    {
        newest = this;
    }
    ~SheetServer() override
    {
        if (newest == this)
            newest = nullptr;
    }

    HRESULT Load(IStorage&) override { return S_OK; }
    HRESULT Save(IStorage&) override { return S_OK; }
    HRESULT LoadFile(const QORUnicodeString& path) override
    {
        file = path;
        return S_OK;
    }
    HRESULT GetExtent(DVASPECT, SIZEL& size) override
    {
        size = {1, 1};
        return S_OK;
    }
    HRESULT Draw(DVASPECT, Bitmap&, const RECTL&) override { return S_OK; }
    HRESULT DoVerb(OLEIVERB verb, IOleClientSite* site) override
    {
        if (verb != OLEIVERB_HIDE)
            lastVerb = verb;
        return OleServer::DoVerb(verb, site);
    }

    std::size_t SinkCount() const { return GetSinks().size(); }

    /// The sheet that was opened last, while it lives.
    static inline SheetServer* newest = nullptr;

    QORUnicodeString file;
    std::optional<OLEIVERB> lastVerb;
};

class OlePresentation : public SessionTest {
protected:
    OlePresentation()
    {
        m_folder.WriteFile("install/code/NonZYREXStreamDescriptor/Office.ExtDefinition",
                           "Extensions[xls] RegisteredAs[xls] Inherits[NonZYREXDocument]\n");
        setenv("QORInstallPath", m_folder.Path("install").c_str(), 1);
    }

    static void RegisterSheets(std::vector<QORUnicodeString> verbs)
    {
        InProcessDesktop::Get().RegisterServer(
            {SheetServer::kClassId, [] { return QORMakeRef<SheetServer>(); }, ".xls", std::move(verbs)});
    }

    QORDocument& OpenBook()
    {
        QORDocument* document = nullptr;
        Require(QORDocumentServices::Open(m_folder.WriteFile("book.xls", "cells"), document), "Open");
        return *document;
    }

    static QORUnicodeString Project(QORDocument& document)
    {
        QORUnicodeString path;
        Require(QORTyxNonZYREXDocumentExt::Get(&document)->ProjectFile(nullptr, path), "ProjectFile");
        return path;
    }
};

TEST_F(OlePresentation, WithoutWorkingFileThereIsNothingToShow)
{
    RegisterSheets({"Edit"});
    QORDocument& book = OpenBook();
    const QORITyxOleNonZYREXDocument_var ole = &book;
    ASSERT_TRUE(ole);
    EXPECT_EQ(ole->Open(), S_FALSE);
    EXPECT_EQ(ole->Edit(), S_FALSE);
    EXPECT_EQ(SheetServer::newest, nullptr);
}

TEST_F(OlePresentation, EditsOnlyWithAVerbNamedEditExactly)
{
    const struct {
        const char* extension;
        std::vector<QORUnicodeString> verbs;
        bool edits;
    } cases[] = {
        {".two", {"Open", "Edit"}, true},
        {".lower", {"edit"}, false},
        {".none", {}, false},
    };
    for (const auto& [extension, verbs, edits] : cases) {
        InProcessDesktop::Get().RegisterServer(
            {SheetServer::kClassId, [] { return QORMakeRef<SheetServer>(); }, extension, verbs});
        EXPECT_EQ(QORTyxOleNonZYREXDocument::HasEditVerb(extension), edits) << extension;
    }
    EXPECT_FALSE(QORTyxOleNonZYREXDocument::HasEditVerb(".unknown"));

    RegisterSheets({"edit"});
    QORDocument& book = OpenBook();
    Project(book);
    EXPECT_FALSE(QORTyxNonZYREXDocumentExt::Get(&book)->IsEditableByApplication());
    ASSERT_EQ(QORITyxOleNonZYREXDocument_var(&book)->Edit(), S_OK);
    ASSERT_NE(SheetServer::newest, nullptr);
    EXPECT_EQ(SheetServer::newest->lastVerb, OLEIVERB_PRIMARY);
}

TEST_F(OlePresentation, OpensTheEditVerbAndReportsChangesUntilClosed)
{
    RegisterSheets({"Open", "Edit"});
    QORDocument& book = OpenBook();
    const QORUnicodeString working = Project(book);
    const QORITyxOleNonZYREXDocument_var ole = &book;
    const QORIContentObjectEvents_var events = &book;
    ASSERT_TRUE(ole && events);

    std::vector<std::string> heard;
    QOREventSubscriber subscriber;
    for (const char* event :
         {events->EvtModifyNotification(), events->EvtViewNotification(), events->EvtCloseNotification()}) {
        subscriber.AddSubscription(
            events.Get(), event, [&](const char* name, auto, auto, auto) { heard.emplace_back(name); },
            "QORIContentObjectEvents");
    }

    ASSERT_EQ(ole->Open(), S_OK);
    ASSERT_EQ(ole->Open(), S_OK);
    ASSERT_EQ(ole->Edit(), S_OK);
    SheetServer* sheet = SheetServer::newest;
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->lastVerb, OLEIVERB_OPEN);
    EXPECT_EQ(sheet->file, working);
    EXPECT_EQ(sheet->SinkCount(), 1u);

    heard.clear();
    sheet->SendChange();
    EXPECT_EQ(heard, (std::vector<std::string>{events->EvtModifyNotification(), events->EvtViewNotification()}));

    EXPECT_EQ(ole->Close(), S_OK);
    EXPECT_EQ(SheetServer::newest, nullptr);  // the link let its source go
    heard.clear();
    EXPECT_EQ(ole->Close(), S_OK);
    EXPECT_TRUE(heard.empty());
}

TEST_F(OlePresentation, OpenReadiesTheOleServicesOfItsThreadFirst)
{
    class Counting : public InProcessDesktop {
    public:
        HRESULT OleInitialize() override
        {
            ++readied;
            return S_OK;
        }
        int readied = 0;
    } counting;
    counting.RegisterServer(
        {SheetServer::kClassId, [] { return QORMakeRef<SheetServer>(); }, ".xls", std::vector<QORUnicodeString>{}});
    QORDocument& book = OpenBook();
    Project(book);

    // The services are readied once for each thread, so only a thread of its own shows the call.
    Desktop::Install(&counting);
    std::thread([&] {
        EXPECT_EQ(QORITyxOleNonZYREXDocument_var(&book)->Open(), S_OK);
        EXPECT_EQ(QORITyxOleNonZYREXDocument_var(&book)->Close(), S_OK);
    }).join();
    Desktop::Install(nullptr);
    EXPECT_EQ(counting.readied, 1);
}

}  // namespace
}  // namespace varnholt::test
