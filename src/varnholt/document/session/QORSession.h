#pragma once

#include "varnholt/document/object/QORListPtrQORDocument.h"
#include "varnholt/document/session/QORDocumentsInSession.h"
#include "varnholt/platform/collections/QORQuvIter.h"
#include "varnholt/platform/collections/QORQuvSet.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QORIDocId;
class QORTyxSessionContext;
class QORTyxSessionPrivateData;

/// The one session of the process. It owns every document in memory.
///
/// A removed document is not destroyed at once but parked, and parked documents are released in batches when documents
/// enter the session, so a pointer to one can still be asked `IsNull` until the next one does. The session answers
/// QORIDocLifeEvents, QORIReporter and QORISaveLoadError.
class QORSession : public QORBaseUnknown {
    QOR_CLASS(QORSession, QORBaseUnknown);

public:
    /// Null when there is a session already.
    static QORSession* Create_Session(const char* name);
    /// Removes every document and ends the session, if it has that name. A quick deletion, meant for the end of the
    /// process, frees neither the documents nor the session. Otherwise the session gives back its own references alone:
    /// what a caller holds a reference on (the session, a document, their objects and interfaces) stays in memory,
    /// dead, until the caller releases it, while the pointers that were only lent are no longer valid.
    static void Delete_Session(const char* name, int unused = 0, bool quick = false);
    static QORSession* GetPtrSession() { return PtrSession; }

    /// Whether the session has been deleted, though a caller's reference keeps the object. Such a session holds no
    /// document, and its operations and those of its interfaces do nothing, or answer nothing or E_FAIL: its reporter
    /// neither takes nor lists nor clears the errors of the next session.
    bool IsNull() const override { return !m_privateData; }

    /// Only while a forced removal of all the documents runs, after the attached documents have gone: every document
    /// that was in session when it began is a root of it, and one that comes meanwhile goes in the next, so asking it
    /// to take one changes nothing.
    bool IsEndingAllDocuments() const { return m_endingAllDocuments; }

    /// No reference is taken, but the current document stays parked when it is removed.
    static QORDocument* GetCurrentDoc() { return _currentDoc; }
    static void SetCurrentDoc(QORDocument* document) { _currentDoc = document; }

    virtual const char* Get_Id_Session() const { return m_name.c_str(); }
    QORTyxSessionContext* GetContext() const;

    /// Called by a document as it enters and leaves the session.
    virtual void Attach_DocumentToSession(QORDocument* document);
    virtual void Delete_DocumentFromSession(QORDocument* document);
    /// The documents, in the order in which they came. Copy the list before making or removing one.
    virtual const QORListPtrQORDocument* SessionToDocuments();
    virtual const QORDocumentsInSession* SessionToDocuments2() const { return &m_documentsInSession; }
    void MakeRoomForDocuments(int count) { m_documentsInSession.Resize(count); }
    /// Null when the document has no link table.
    std::unique_ptr<QORListPtrQORDocument> GetListOfPointedDocument(QORDocument* document) const;

    /// The documents of the session whose link table points at another document, in the order in which they began to.
    /// Link tables keep this, so that a check of what documents point at need not walk the whole session.
    std::vector<QORDocument*> ListPointingDocuments() const;
    void NotePointingDocument(QORDocument* document);
    void ForgetPointingDocument(QORDocument* document);

    /// An attached object is kept until the session ends, and is then removed through its LifeCycleObject.
    virtual void Attach_Object(QORBaseUnknown* object);
    virtual void Detach_Object(QORBaseUnknown* object);

    /// While it is not 0, loads and saves count as failed. Setting it raises an error. The flag is kept as given.
    void SetDataTransferAborted(unsigned char aborted);
    unsigned char IsDataTransferAborted() const { return m_dataTransferAborted; }

    /// Notes a pointed document that could not be found. S_FALSE when it was known.
    [[nodiscard]] HRESULT AddBrokenLink(QORIDocId* id);
    void InsertBrokenLink(const QORUnicodeString& storageName);
    /// 1 when the storage name is known, else 0.
    unsigned char LocateBrokenLink(const QORUnicodeString& storageName) const;
    void RemoveBrokenLink(const QORUnicodeString& storageName);
    void RemoveAllBrokenLinks();
    unsigned GetBrokenLinksSize() const;
    QORQuvIter<QORUnicodeString> GetBrokenLinksIterator() const;

    // Offered to older callers, and without effect.
    virtual void Dump_Session(const char* /*fileName*/) {}
    virtual QORBaseUnknown* AttachedObject() { return nullptr; }
    virtual void ManageGarbage() {}
    virtual void RecognizedDoc(QORDocument* /*document*/) {}
    virtual QORDocument* RecognizedDoc() { return nullptr; }

private:
    friend class QORDocumentPrivateData;
    friend HRESULT QORTyxRegisterBrokenLink(QORSession* session, const QORUnicodeString& storageName);

    explicit QORSession(const char* name);
    ~QORSession() override;

    [[nodiscard]] HRESULT StartSessionUndoManagement();
    [[nodiscard]] HRESULT EndSessionUndoManagement();
    void Close(bool quick);
    /// Lets go of everything but the memory of the object, which the last reference frees.
    void Retire();
    void RemoveAllDocuments();
    /// Removes these documents, all of the session's, in one forced transaction.
    void RemoveDocuments(const QORListPtrQORDocument& documents);
    void RemoveAttachedObjects();
    static void CleanGlobalObjects(QORSession* session);

    static QORSession* PtrSession;
    static QORDocument* _currentDoc;

    std::string m_name;
    unsigned char m_dataTransferAborted = 0;
    /// Set when the session starts removing all its documents; the name folder is emptied after, and need not trim.
    bool m_removingAll = false;
    /// Set only while a forced removal of all documents runs.
    bool m_endingAllDocuments = false;
    /// While it runs: the late type whose documents were last asked whether they answer the life cycle themselves, and
    /// the dictionary's generation then, since a library may still register answers meanwhile.
    struct LifeCycleAnswer {
        const QORMetaClass* type = nullptr;
        std::uint64_t generation = 0;
        bool itself = false;
    } m_lifeCycleAnswer;
    QORQuvSet<QORUnicodeString> m_olderBrokenLinks;
    QORListPtrQORDocument m_documents;  // may still hold detached documents: see SessionToDocuments
    QORDocumentsInSession m_documentsInSession;
    QORListVal<QORRef<QORBaseUnknown>> m_attachedObjects;
    QORQuvSet<QORDocument*> m_pointingDocuments;  // may hold documents that are not attached yet
    std::unique_ptr<QORTyxSessionPrivateData> m_privateData;
};
