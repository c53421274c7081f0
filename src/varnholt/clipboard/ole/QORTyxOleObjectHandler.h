#pragma once

#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/desktop/OleObjects.h"

#include <memory>
#include <optional>

class QORDocument;
class QORTyxOleLinkable;

/// What happens to an OLE object.
class QORTyxOleAdviseTarget {
public:
    virtual void OnDataChange(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual void OnViewChange(DVASPECT aspect, std::int32_t index) = 0;
    virtual void OnRename(const QORUnicodeString& path) = 0;
    /// Also after a save that failed.
    virtual void OnSave() = 0;
    virtual void OnClose() = 0;
    virtual void OnLinkSrcChange(const QORUnicodeString& path) = 0;

protected:
    ~QORTyxOleAdviseTarget() = default;
};

/// The owner of an OLE object in a document. It outlives its handler.
class QORTyxOleListener : public QORTyxOleAdviseTarget {
public:
    /// The owner of a linked object keeps the linkable of its file, and points a link at it. Null when it has none.
    virtual QORRef<QORTyxOleLinkable> GetOleLinkable() = 0;
    virtual void SetOleLinkable(QORTyxOleLinkable* linkable) = 0;

protected:
    ~QORTyxOleListener() = default;
};

/// Holds one OLE object, embedded or linked, and the storage in memory that it is saved into. Its owner stores the
/// bytes of GetStoredSequence with the document, and gives them to LoadOleH when that is read.
class QORTyxOleObjectHandler {
public:
    enum class Kind { Linked = 1, Embedded = 2 };
    using Owner = std::unique_ptr<QORTyxOleObjectHandler>;

    virtual ~QORTyxOleObjectHandler() = default;

    // Null when the object cannot be made. With `draw`, it must be one that can draw itself.
    static Owner CreateOleEmbeddedH(QORTyxOleListener& listener, const CLSID& classId, bool draw);
    static Owner CreateOleEmbeddedH(QORTyxOleListener& listener, const QORUnicodeString& path, bool draw);
    static Owner CreateOleEmbeddedH(QORTyxOleListener& listener, IDataObject& data, bool draw);
    static Owner CreateOleLinkedH(QORTyxOleListener& listener, const QORUnicodeString& path, bool draw);
    static Owner CreateOleLinkedH(QORTyxOleListener& listener, IDataObject& data, bool draw);
    /// The file of a link becomes that of the owner's linkable, which may have moved with the document.
    static Owner LoadOleH(QORTyxOleListener& listener, const _SEQUENCE_octet& stored);

    /// S_OK for an embedded object, S_FALSE for a link, E_FAIL for other bytes.
    [[nodiscard]] static HRESULT IsEmbeddedSequence(const _SEQUENCE_octet& stored);
    /// The stored object inside the link name in which older documents kept it.
    static std::optional<_SEQUENCE_octet> ExtractDataFromOldSequence(const _SEQUENCE_octet& name);

    /// Asks the document to replace a path that its links record.
    static void UpdateFilePath(QORDocument& document, const QORUnicodeString& oldPath, const QORUnicodeString& newPath);
    /// Asks it to replace "file!item" by "file".
    static void UpdateFilePathFromOldSequence(QORDocument& document, const QORUnicodeString& name);

    virtual IOleObject_var GetOleObject() = 0;
    virtual Kind GetKind() const = 0;
    /// In braces; empty when the object does not tell.
    virtual QORUnicodeString GetClassIdText() = 0;
    /// Empty for an embedded object.
    virtual QORUnicodeString GetLinkPath() const = 0;
    virtual bool IsSourceAvailable() = 0;

    /// The picture of the object as the bytes of a bitmap file, 24 bits a pixel. E_FAIL when it has no usable size.
    [[nodiscard]] virtual HRESULT GetBitmap(_SEQUENCE_octet& file, DVASPECT aspect = DVASPECT_CONTENT) = 0;
    [[nodiscard]] virtual HRESULT SaveAsBitmapFile(const QORUnicodeString& path,
                                                   DVASPECT aspect = DVASPECT_CONTENT) = 0;

    /// Tells an embedded object what its container calls it.
    virtual void SetHostName(const QORUnicodeString& name) = 0;
    [[nodiscard]] virtual HRESULT DoPrimaryVerb() = 0;
    /// Stops a running object, which saves itself if it has changed.
    [[nodiscard]] virtual HRESULT Close() = 0;

    [[nodiscard]] virtual HRESULT Save() = 0;
    /// The storage as the last save left it.
    [[nodiscard]] virtual HRESULT GetStoredSequence(_SEQUENCE_octet& stored) = 0;
    /// Makes the linkable of a linked object follow the object's source.
    virtual void UpdateLink(bool save) = 0;
};
