#pragma once

#include "varnholt/platform/object/Result.h"
#include "varnholt/platform/text/QORUnicodeString.h"

class QORDocument;
class QORIDocId;
class QORUuid;

/// Makes, opens, saves and removes documents. The session owns every document handed out: never release one.
/// The reasons for a failure are with the session's QORIReporter.
class QORDocumentServices {
public:
    /// Makes the session when there is none. When the document's initialisation fails, `document` is the removed one.
    [[nodiscard]] static HRESULT New(const QORUnicodeString& type, QORDocument*& document);

    /// S_FALSE and the document, as it is, when the file's document is in the session already; one of the same
    /// identity from another file is another document. An empty type is read from the file. A relative path is taken
    /// from the working directory of the call: the document keeps that file.
    [[nodiscard]] static HRESULT Open(const QORUnicodeString& path, QORDocument*& document,
                                      const QORUnicodeString& type, bool readOnly = false);
    [[nodiscard]] static HRESULT Open(const QORUnicodeString& path, QORDocument*& document, const char* type,
                                      bool readOnly = false)
    {
        return Open(path, document, QORUnicodeString(type), readOnly);  // or a literal would be taken for the flag
    }
    [[nodiscard]] static HRESULT Open(const QORUnicodeString& path, QORDocument*& document, bool readOnly = false);
    [[nodiscard]] static HRESULT Open(QORIDocId* id, QORDocument*& document, bool readOnly = false);
    /// Like Open, but refuses catalogs.
    [[nodiscard]] static HRESULT OpenDocument(const QORUnicodeString& path, QORDocument*& document,
                                              bool readOnly = false);

    /// S_FALSE when the file is up to date. With `saveAll`, first saves the documents that this one points at, also
    /// when the file is up to date, whether a link led to them or the user opened them; a link that found its document
    /// nowhere seeks it again first, as a follow would. A new one among them takes a name in its folder, and this one
    /// is then saved too. A document that holds the file or the name that a link names, but none of the link's targets,
    /// is not pointed at. A document that may not be written refuses the whole save before any file is written.
    [[nodiscard]] static HRESULT Save(QORDocument& document, bool saveAll = false);
    /// The document takes the new name, unless the save fails; the documents that point at it become modified when that
    /// name is another. A read-only one stays as its file holds it when the document had a file, which it still names.
    /// A path without extension gets the type as one; a relative path is taken from the working directory of the call.
    /// E_FAIL when another document in session holds the file, opened from it or saved to it. Given a type other than
    /// the document's own, only exports to that format.
    [[nodiscard]] static HRESULT SaveAs(QORDocument& document, const QORUnicodeString& path,
                                        const QORUnicodeString& type = {}, bool saveAll = false);

    /// The documents that point at this one go with it. E_FAIL when it stays, because it or one of them is locked.
    /// A link that a command replaced, or that an undo took back, locks its target for the undo or redo that may
    /// follow; after an undo or a redo, until the next command, that lock keeps no document from going.
    /// Those that it points at follow when nothing else holds them, unless going would lose work that was not saved.
    /// With `clipboardCheck`, first empties the clipboard when its content comes from the document.
    [[nodiscard]] static HRESULT Remove(QORDocument& document, bool clipboardCheck = true);

    /// E_FAIL and null when it is not in the session.
    [[nodiscard]] static HRESULT GetDocumentInSession(const QORUnicodeString& storageName, QORDocument*& document);
    [[nodiscard]] static HRESULT GetDocumentInSession(const QORUnicodeString& storageName, const QORUuid& uuid,
                                                      QORDocument*& document);
    [[nodiscard]] static HRESULT GetDocumentInSession(QORIDocId* id, QORDocument*& document);

    /// The level of the software that last saved the document, read without loading it.
    [[nodiscard]] static HRESULT GetDocumentLastSaveVersion(QORIDocId* id, QORUnicodeString& version);

    /// S_OK for a document type, else E_FAIL. The second also accepts an alias of one.
    [[nodiscard]] static HRESULT IsKnownAsAPersistentType(const QORUnicodeString& type);
    [[nodiscard]] static HRESULT IsKnownAsAnAliasType(const QORUnicodeString& type);

private:
    [[nodiscard]] static HRESULT CompleteLoadedDocument(QORDocument*& document);
    /// Open of a path, but for the sentence that names the path when it fails.
    [[nodiscard]] static HRESULT OpenPath(const QORUnicodeString& path, QORDocument*& document,
                                          const QORUnicodeString& type, bool readOnly);
};

/// Makes documents that can never be saved.
class QORTyxVolatileDocumentServices {
public:
    /// E_INVALIDARG unless the type is "fea" or "QORkwd".
    [[nodiscard]] static HRESULT New(const QORUnicodeString& type, QORDocument*& document);
};
