#pragma once

#include "varnholt/platform/object/Result.h"

class QORBaseUnknown;
class QORDocument;

/// Runs code on the document that was derived from a rep-ref's collaborative stream.
class QORTyxAccessCollaborativeStreams {
public:
    virtual ~QORTyxAccessCollaborativeStreams() = default;

    /// Loads the document, gives the result of `Visit`, and goes back to the former loading mode. E_INVALIDARG unless
    /// the rep-ref is in collaborative access and its derived streams are usable.
    [[nodiscard]] HRESULT Execute(QORBaseUnknown* repRef);

protected:
    [[nodiscard]] virtual HRESULT Visit(QORBaseUnknown* repRef, QORDocument* derivedDocument) = 0;
};

/// S_OK when the object lives in such a document, else S_FALSE; E_FAIL when it has no SD.
[[nodiscard]] HRESULT QORTyxIsDeriveFromCollaborativeStream(QORBaseUnknown* object);
