#pragma once

#include "varnholt/exchange/foreign/QORITyxNonZYREXDocument.h"
#include "varnholt/exchange/foreign/QORITyxNonZYREXDocumentApplicativeBehavior.h"

class QORDocument;
class QORHovUrl;
class QORTyxStreamDescriptorObjectImpl;

/// The extension that makes every "QORNonZYREXDocument" a foreign document.
class QORTyxNonZYREXDocumentExt : public QORITyxNonZYREXStreamDescriptor {
    QOR_CLASS(QORTyxNonZYREXDocumentExt, QORITyxNonZYREXStreamDescriptor);

public:
    /// What the record of a stream descriptor keeps of its foreign document.
    struct State {
        QORUnicodeString projectedFilePath;
        QORUnicodeString localStoragePath;
        std::int64_t referenceTime = 0;  ///< Of the working file, when it last equalled the content.
        bool dirtyPropagated = false;    ///< The document has been told of the working file's modification.
        bool systemProjection = false;
    };

    /// Null for an object that is no foreign document.
    static QORRef<QORTyxNonZYREXDocumentExt> Get(const QORBaseUnknown* object);

    const State& GetState() const { return m_state; }
    void SetState(State state);

    [[nodiscard]] HRESULT ProjectFile(const QORUnicodeString& proposedName, Behavior* behavior,
                                      QORUnicodeString& path) override;
    [[nodiscard]] HRESULT ProjectFile(Behavior* behavior, QORUnicodeString& path) override;
    [[nodiscard]] HRESULT ProjectFile(QORUnicodeString& path, const QORUnicodeString& proposedName,
                                      Management* management) override;
    [[nodiscard]] HRESULT ProjectFile(QORUnicodeString& path, Management* management) override;
    [[nodiscard]] HRESULT GetProjectedFilePath(QORUnicodeString& path) override;
    [[nodiscard]] HRESULT RemoveProjectedFile(const QORUnicodeString& path) override;
    [[nodiscard]] HRESULT ExportFileOutOfSessionAsProjectionOnStreamDescriptor(const QORUnicodeString& path,
                                                                               bool overwrite) override;
    [[nodiscard]] HRESULT ExportFileOutOfSession(const QORUnicodeString& path, bool overwrite) override;
    [[nodiscard]] HRESULT ImportFileAsProjectionOnStreamDescriptor(const QORUnicodeString& path,
                                                                   Behavior* behavior) override;
    [[nodiscard]] HRESULT ImportFileAsProjectionOnStreamDescriptor(const QORUnicodeString& path,
                                                                   Management* management) override;
    [[nodiscard]] HRESULT UpdateFileAsProjectionOnStreamDescriptor(const QORUnicodeString& path,
                                                                   Behavior* behavior) override;
    [[nodiscard]] HRESULT UpdateFileAsProjectionOnStreamDescriptor(const QORUnicodeString& path,
                                                                   Management* management) override;
    [[nodiscard]] HRESULT MarkDirty() override;
    bool IsEditableByApplication() override;

    /// Whether the working file is modified. The first time that it is, or when forced, touches the document's stamp.
    bool Dirty(bool force);
    /// Writes the content, or the description of its local storage, to a file. A failure is the session's save error.
    void Save(const QORUnicodeString& path);
    /// Takes the working file, as it is now, for the saved content.
    void OnSaved();
    /// 0 stands for the working file's own time. E_FAIL without working file.
    [[nodiscard]] HRESULT RefreshProjectedFileTimeStamp(std::int64_t time);

    /// The file that holds the content in place of the vault. E_INVALIDARG when the content is not held that way.
    [[nodiscard]] HRESULT GetLocalStoragePath(QORUnicodeString& path);
    [[nodiscard]] HRESULT SetLocalStoragePath(const QORUnicodeString& path);
    /// Names the local file that the next stream and the next local save lock.
    void SetStreamUrls(const QORHovUrl& url);

    /// Whether a file of that extension may become the content.
    [[nodiscard]] HRESULT ImportExportCheckUp(const QORUnicodeString& fileExtension) const;
    /// Whether the content is derived from another stream, and so cannot be imported or updated.
    bool IsNotReplaceableStream() const;
    /// A fresh temporary place for a working file.
    [[nodiscard]] HRESULT ComputeProjectionUrl(const QORUnicodeString& proposedName, QORHovUrl& url,
                                               QORUnicodeString& path) const;
    /// Brings a large file into the cache and makes `url` its address there. S_FALSE for any other content.
    [[nodiscard]] HRESULT OpenLargeFileWorkingConnection(const QORUnicodeString& extension, QORHovUrl& url,
                                                         const QORUnicodeString& context);

private:
    QORDocument* Document() const;
    QORTyxStreamDescriptorObjectImpl* Descriptor() const;

    bool HasWorkingFile() const;
    [[nodiscard]] HRESULT GetConnectionUrl(QORHovUrl& url) const;
    bool FollowLocalFile(QORHovUrl& url) const;
    [[nodiscard]] HRESULT GetStoredContent(const QORUnicodeString& extension, const char* context, QORHovUrl& url);
    /// Fills a new system projection from `content` or, when that is unset, from the stored content.
    [[nodiscard]] HRESULT Project(const QORUnicodeString& proposedName, Behavior* behavior, QORHovUrl content,
                                  QORUnicodeString& path);
    [[nodiscard]] HRESULT KeepProjection(const QORUnicodeString& proposedName, QORUnicodeString& path) const;
    [[nodiscard]] HRESULT Export(const QORUnicodeString& path, bool overwrite);
    [[nodiscard]] HRESULT Import(const QORUnicodeString& path, Behavior* behavior);
    [[nodiscard]] HRESULT WriteContent(const QORHovUrl& source, const QORHovUrl& formerLocalFile,
                                       const QORUnicodeString& path);
    [[nodiscard]] HRESULT WriteLocalStorage(QORHovUrl source, const QORUnicodeString& path);

    void AdoptBehavior(Behavior* behavior);
    void SetReferenceTime(std::int64_t time);
    void ForgetProjection();
    bool IsInLocalStorage() const;
    void LeaveLocalStorage();

    State m_state;
    QORRef<Behavior> m_behavior;
};
