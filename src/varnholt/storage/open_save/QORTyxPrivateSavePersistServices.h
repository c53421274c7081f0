#pragma once

#include "varnholt/platform/object/Result.h"

#include <functional>

class QORDocument;
class QORHovUrl;
class QORILockBytes2;
class QORUnicodeString;

/// The steps of a save. A write has succeeded only when the session afterwards holds no save/load error and its data
/// transfer is not aborted.
class QORTyxPrivateSavePersistServices {
public:
    /// E_FAIL for a document that is locked against saving or being removed, and for a file that cannot be written;
    /// E_UNEXPECTED for an empty path.
    [[nodiscard]] static HRESULT IsStreamingAllowed(QORDocument* document, const QORUnicodeString& path);
    /// Also refuses a read-only document its own file.
    [[nodiscard]] static HRESULT IsSavingAllowed(QORDocument* document, const QORUnicodeString& path);
    /// Saves in place every other document in session that can be reached over links, bound or not. Those never saved
    /// go into the folder of `path`, under their own name unless a file there or another document has it, and then
    /// under a new name that nothing has. Whatever the saves would refuse, such as a changed document that may not be
    /// written, or one that names a new one, whose file would then have to name it anew, is refused before any file is
    /// written; a write that fails stops the others, and leaves the new ones that were not written their former names.
    /// S_FALSE when no file was written. `writtenAfter` says that the caller writes `document` at `path` whatever else
    /// changes, as a save under a new name does, and asked whether it may before the document took that name;
    /// otherwise the document's own save is asked first when a new one that it names takes a name.
    [[nodiscard]] static HRESULT SavePointedDocuments(QORDocument* document, const QORUnicodeString& path,
                                                      bool writtenAfter = false);
    /// Has every document that `SavePointedDocuments` reaches from `document` seek again, as a follow would, the
    /// documents that its links found nowhere. A document about to take another name calls it first, so that the links
    /// that would find it by the name of its file find it and follow it into the new one.
    static void SeekPointedDocuments(QORDocument& document);

    [[nodiscard]] static HRESULT StreamDocumentToPath(QORDocument* document, const QORUnicodeString& path);
    /// The document keeps its storage name. The file records the name of `target`, when that is given.
    [[nodiscard]] static HRESULT StreamDocumentToILockBytes2(QORDocument* document, QORILockBytes2* lockBytes,
                                                             const QORHovUrl* target = nullptr);
    /// Runs `write` with the link table in its older form, and marks the document saved when that succeeds.
    /// E_UNEXPECTED for a document without link table.
    [[nodiscard]] static HRESULT SaveInOlderFormat(QORDocument& document, const std::function<HRESULT()>& write);
    /// Through the QORIExportTypeManager of the late type "Type_format", else the document's QORIDataObject, else
    /// E_NOTIMPL.
    [[nodiscard]] static HRESULT ExportDocumentToNewFormat(QORDocument* document, const QORUnicodeString& path,
                                                           const QORUnicodeString& format);
    /// After a successful write: the document counts as saved.
    [[nodiscard]] static HRESULT ValidateDocSaveStatus(QORDocument* document, const QORUnicodeString& path);
};
