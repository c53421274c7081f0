#pragma once

#include "support/platform/TemporaryFolder.h"
#include "varnholt/platform/desktop/Desktop.h"
#include "varnholt/platform/desktop/IStorage.h"
#include "varnholt/platform/desktop/OleServer.h"

namespace varnholt::test {

/// An OLE server for ".note" files. A note holds a text and draws its left half red; showing it appends a "+".
class NoteServer : public OleServer {
public:
    static constexpr CLSID kClassId = CLSID::FromText("{11111111-2222-3333-4444-555555555555}");

    static void Register(std::vector<QORUnicodeString> verbs = {})
    {
        InProcessDesktop::Get().RegisterServer({kClassId, [] { return QORMakeRef<NoteServer>(); }, ".note", verbs});
    }

    NoteServer()
        : OleServer(kClassId)
    {
        newest = this;
    }

    HRESULT Load(IStorage& storage) override { return storage.ReadStream("Text", text); }
    HRESULT Save(IStorage& storage) override { return refuseSave ? E_ACCESSDENIED : storage.WriteStream("Text", text); }

    HRESULT LoadFile(const QORUnicodeString& path) override
    {
        text = ReadFile(path.ToStdString());
        return S_OK;
    }

    HRESULT GetExtent(DVASPECT, SIZEL& size) override
    {
        size = extent;
        return S_OK;
    }

    HRESULT Draw(DVASPECT, Bitmap& target, const RECTL& bounds) override
    {
        target.FillRect({0, 0, bounds.right / 2, bounds.bottom}, {.red = 255});
        return S_OK;
    }

    HRESULT DoVerb(OLEIVERB verb, IOleClientSite* site) override
    {
        QOR_RETURN_IF_FAILED(OleServer::DoVerb(verb, site));
        if (verb != OLEIVERB_HIDE) {
            lastVerb = verb;
            text += "+";
            SendChange();
        }
        return S_OK;
    }

    /// The note that was made last, for a test that knows it to be alive.
    static inline NoteServer* newest = nullptr;

    std::string text;
    SIZEL extent{53, 27};  ///< 2 by 1 pixels.
    bool refuseSave = false;
    std::optional<OLEIVERB> lastVerb;
};

}  // namespace varnholt::test
