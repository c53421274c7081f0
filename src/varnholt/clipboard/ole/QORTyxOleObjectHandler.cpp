#include "varnholt/clipboard/ole/QORTyxOleObjectHandler.h"

#include "varnholt/clipboard/ole/OleInterfaces.h"
#include "varnholt/clipboard/ole/QORTyxOleObjectHandlerImpl.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/naming/link_table/QORIPointedSymbols.h"
#include "varnholt/naming/names/QORNameServices.h"
#include "varnholt/platform/desktop/IStorage.h"
#include "varnholt/platform/system/Paths.h"

namespace {

/// The handler of an object that `create` makes from `source` in a new storage.
template <class Handler, class Create, class Source>
std::unique_ptr<Handler> MakeHandler(QORTyxOleListener& listener, Create create, Source& source, bool draw,
                                     bool initialised = true)
{
    QORRef<IStorage> storage;
    IOleObject_var object;
    if (!initialised || FAILED(IStorage::Create(storage))
        || FAILED(create(source, draw ? OLERENDER_DRAW : OLERENDER_NONE, *storage, object)))
        return nullptr;
    QOR_ASSERT_TEXT(object, "pOleObj");
    return std::make_unique<Handler>(listener, *object, *storage);
}

}  // namespace

using Owner = QORTyxOleObjectHandler::Owner;

Owner QORTyxOleObjectHandler::CreateOleEmbeddedH(QORTyxOleListener& listener, const CLSID& classId, bool draw)
{
    return MakeHandler<QORTyxOleEmbeddedObjectHandler>(listener, OleCreate, classId, draw,
                                                       SUCCEEDED(QOROleInitialize()));
}

Owner QORTyxOleObjectHandler::CreateOleEmbeddedH(QORTyxOleListener& listener, const QORUnicodeString& path, bool draw)
{
    return MakeHandler<QORTyxOleEmbeddedObjectHandler>(listener, OleCreateFromFile, path, draw,
                                                       SUCCEEDED(QOROleInitialize()));
}

Owner QORTyxOleObjectHandler::CreateOleEmbeddedH(QORTyxOleListener& listener, IDataObject& data, bool draw)
{
    static_cast<void>(QOROleInitialize());  // a paste is tried whatever it answers
    return MakeHandler<QORTyxOleEmbeddedObjectHandler>(listener, OleCreateFromData, data, draw);
}

Owner QORTyxOleObjectHandler::CreateOleLinkedH(QORTyxOleListener& listener, const QORUnicodeString& path, bool draw)
{
    const QORUnicodeString realPath = varnholt::RealPathOrSame(path);
    auto handler = MakeHandler<QORTyxOleLinkedObjectHandler>(listener, OleCreateLinkToFile, realPath, draw,
                                                             SUCCEEDED(QOROleInitialize()));
    if (!handler)
        return nullptr;
    // An object that is no link is taken as it is.
    if (const IOleLink_var link = handler->GetOleObject())
        static_cast<void>(link->SetUpdateOptions(OLEUPDATE_ALWAYS));  // a link that keeps its own option is still read
    return handler->SetLinkable(path) ? std::move(handler) : nullptr;
}

Owner QORTyxOleObjectHandler::CreateOleLinkedH(QORTyxOleListener& listener, IDataObject& data, bool draw)
{
    auto handler = MakeHandler<QORTyxOleLinkedObjectHandler>(listener, OleCreateLinkFromData, data, draw,
                                                             SUCCEEDED(QOROleInitialize()));
    const IOleLink_var link = handler ? handler->GetOleObject() : nullptr;
    if (!link)
        return nullptr;
    static_cast<void>(link->SetUpdateOptions(OLEUPDATE_ALWAYS));  // a link that keeps its own option is still read
    return handler->ReadLink() ? std::move(handler) : nullptr;
}

Owner QORTyxOleObjectHandler::LoadOleH(QORTyxOleListener& listener, const _SEQUENCE_octet& stored)
{
    QORRef<IStorage> storage;
    IOleObject_var object;
    if (FAILED(QOROleInitialize()) || FAILED(IStorage::Open(stored, storage)) || FAILED(OleLoad(*storage, object)))
        return nullptr;
    const IOleLink_var link = object;
    if (!link)
        return std::make_unique<QORTyxOleEmbeddedObjectHandler>(listener, *object, *storage);

    static_cast<void>(link->BindIfRunning());  // a source that is not running is bound at the next update
    auto handler = std::make_unique<QORTyxOleLinkedObjectHandler>(listener, *object, *storage);
    return handler->TakeOwnersLinkable() ? std::move(handler) : nullptr;
}

HRESULT QORTyxOleObjectHandler::IsEmbeddedSequence(const _SEQUENCE_octet& stored)
{
    QORRef<IStorage> storage;
    CLSID classId;
    QOR_RETURN_IF_FAILED(QOROleInitialize());
    QOR_RETURN_IF_FAILED(IStorage::Open(stored, storage));
    QOR_RETURN_IF_FAILED(storage->ReadClassStg(classId));
    return YesOrNo(classId != CLSID_StdOleLink);
}

std::optional<_SEQUENCE_octet> QORTyxOleObjectHandler::ExtractDataFromOldSequence(const _SEQUENCE_octet& name)
{
    _SHAREDSEQUENCE_octet unused, hint, data;
    if (!QORSplitName_B(name, unused, unused, unused, hint) || !QORSplitHint_B(hint, unused, unused, data, unused)
        || data.empty())
        return std::nullopt;
    return _SEQUENCE_octet(data);
}

void QORTyxOleObjectHandler::UpdateFilePath(QORDocument& document, const QORUnicodeString& oldPath,
                                            const QORUnicodeString& newPath)
{
    const QORHandle<QORIPointedSymbols> symbols = &document;
    QOR_ASSERT_TEXT(symbols, "spPointedSymb != NULL_var");
    // The link table leaves the paths it points at as they are: it answers E_NOTIMPL.
    static_cast<void>(symbols->ReplacePointedPath(oldPath, newPath));
}

void QORTyxOleObjectHandler::UpdateFilePathFromOldSequence(QORDocument& document, const QORUnicodeString& name)
{
    if (name.Contains("!"))
        UpdateFilePath(document, name, varnholt::FileOfDisplayName(name));
}
