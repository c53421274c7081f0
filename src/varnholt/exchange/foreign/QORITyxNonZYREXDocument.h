#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORHandle.h"

class QORITyxNonZYREXDocumentApplicativeBehavior;
class QORITyxNonZYREXSDPersistencyMngt;
class QORUnicodeString;

/// A document whose whole content is one file of a format that the library does not model. Applications work on a copy
/// of it on disk, the working file: a system projection when the document made it, a user projection when a caller
/// handed it in. A behaviour or a persistency management may be null; the working file's time then tells of edits.
class QORITyxNonZYREXDocument : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORITyxNonZYREXDocument, QORBaseUnknown, "160194AE-E870-4E7A-9808-2FBA4A505F4E");

public:
    using Behavior = QORITyxNonZYREXDocumentApplicativeBehavior;
    using Management = QORITyxNonZYREXSDPersistencyMngt;

    /// Copies the content to a working file. S_FALSE, with its path, when there is one already; E_FAIL when that one
    /// has another name than the proposed one, or when the name has a folder.
    [[nodiscard]] virtual HRESULT ProjectFile(const QORUnicodeString& proposedName, Behavior* behavior,
                                              QORUnicodeString& path) = 0;
    [[nodiscard]] virtual HRESULT ProjectFile(Behavior* behavior, QORUnicodeString& path) = 0;
    [[nodiscard]] virtual HRESULT ProjectFile(QORUnicodeString& path, const QORUnicodeString& proposedName,
                                              Management* management) = 0;
    [[nodiscard]] virtual HRESULT ProjectFile(QORUnicodeString& path, Management* management) = 0;

    /// S_FALSE when there is no working file.
    [[nodiscard]] virtual HRESULT GetProjectedFilePath(QORUnicodeString& path) = 0;
    /// S_FALSE for another path than the working file's, or while that file is in use. E_INVALIDARG when there is none.
    [[nodiscard]] virtual HRESULT RemoveProjectedFile(const QORUnicodeString& path) = 0;

    /// Copies the current content to a file. S_FALSE when that exists and is not to be overwritten.
    [[nodiscard]] virtual HRESULT ExportFileOutOfSessionAsProjectionOnStreamDescriptor(const QORUnicodeString& path,
                                                                                       bool overwrite) = 0;
    [[nodiscard]] virtual HRESULT ExportFileOutOfSession(const QORUnicodeString& path, bool overwrite) = 0;

    /// Copies a file of the document's type onto a system projection, and marks the document modified.
    [[nodiscard]] virtual HRESULT ImportFileAsProjectionOnStreamDescriptor(const QORUnicodeString& path,
                                                                           Behavior* behavior) = 0;
    [[nodiscard]] virtual HRESULT ImportFileAsProjectionOnStreamDescriptor(const QORUnicodeString& path,
                                                                           Management* management) = 0;

    /// Makes a file the working file itself, and marks the document modified. S_FALSE when the behaviour refuses.
    [[nodiscard]] virtual HRESULT UpdateFileAsProjectionOnStreamDescriptor(const QORUnicodeString& path,
                                                                           Behavior* behavior) = 0;
    [[nodiscard]] virtual HRESULT UpdateFileAsProjectionOnStreamDescriptor(const QORUnicodeString& path,
                                                                           Management* management) = 0;

    /// S_FALSE when the document's update stamp could not be touched.
    [[nodiscard]] virtual HRESULT MarkDirty() = 0;
    /// Whether the application that is registered for the file type offers to edit it.
    virtual bool IsEditableByApplication() = 0;
};
QOR_HANDLE(QORITyxNonZYREXDocument);

/// The same document, seen as the content of a stream descriptor.
class QORITyxNonZYREXStreamDescriptor : public QORITyxNonZYREXDocument {
    QOR_INTERFACE_WITH_ID(QORITyxNonZYREXStreamDescriptor, QORITyxNonZYREXDocument,
                          "D41FBEB2-E4BE-47BA-B86C-9819B5A29C7D");
};
QOR_HANDLE(QORITyxNonZYREXStreamDescriptor);
