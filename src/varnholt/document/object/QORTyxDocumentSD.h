#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/text/QORQuvKeyString.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <memory>

class QORComponentId;
class QORDocument;
class QORHovURLConnection;

/// A stream descriptor as the document that was read from it sees it. Every stream descriptor object derives from it.
class QORTyxDocumentSD : public QORBaseUnknown {
    QOR_CLASS(QORTyxDocumentSD, QORBaseUnknown);

public:
    /// Null while the stream is not loaded.
    virtual QORDocument* GetDocument() const = 0;
    virtual const QORComponentId& GetComponentId() const = 0;

    /// The key of the descriptor's format.
    virtual QORQuvKeyString GetFormatKey() const = 0;
    virtual QORUnicodeString GetRole() const = 0;
    virtual QORUnicodeString GetLateType() const = 0;
    bool HasAuthoringFormat() const { return GetFormatKey().View() == "1"; }

    /// Takes the document that is being opened from this stream, before it is read.
    [[nodiscard]] virtual HRESULT AttachOpenedDocument(QORDocument* document) = 0;

    /// `touchFlag` is the flag that was given to the touch of the document's update stamp.
    virtual void MarkSDAsModifiedSinceLastStreamOperation(bool touchFlag) = 0;

    /// The session stamp changes with each modification. Undo and redo exchange it with the one that a memento keeps.
    virtual int GetSessionStamp() const = 0;
    virtual void SwapSessionStamp(int& stamp) = 0;

    /// A copy of the connection, or null.
    virtual std::unique_ptr<QORHovURLConnection> GetURLConnection() = 0;
    /// Replaces the connection by a copy of this one.
    [[nodiscard]] virtual HRESULT SetCurrentSDStreamAccess(const QORHovURLConnection& connection) = 0;
    [[nodiscard]] virtual HRESULT UnPlugURLConnection(bool release) = 0;
};

/// Whether the object lives in the document of a stream of older-generation data (Authoring, "ZYREXGubINZil"): S_OK
/// for yes, S_FALSE for no, E_FAIL when it has no stream descriptor.
[[nodiscard]] HRESULT QORTyxIsInGubINZilStream(QORBaseUnknown* object);
