#pragma once

// What listeners receive with the events of documents and containers. None of them holds a reference on a document.

#include "varnholt/document/containers/QORIContainer.h"
#include "varnholt/document/object/QORListPtrQORDocument.h"
#include "varnholt/platform/events/QORNotification.h"
#include "varnholt/platform/text/QORUnicodeString.h"

class QORUuidTable;

/// First in the body of a class under QORTyxBaseNotification. These classes have a name but no meta class.
#define QOR_DOCUMENT_NOTIFICATION(Name)                                                                                \
public:                                                                                                                \
    static const char* ClassName()                                                                                     \
    {                                                                                                                  \
        return #Name;                                                                                                  \
    }                                                                                                                  \
    const char* IsA() const override                                                                                   \
    {                                                                                                                  \
        return #Name;                                                                                                  \
    }                                                                                                                  \
    static_assert(true)

class QORTyxBaseNotification : public QORNotification {
    QOR_DOCUMENT_NOTIFICATION(QORTyxBaseNotification);

public:
    /// True for the object's own class, for "QORDocumentNotification" and for the kinds of QORNotification. The classes
    /// in between are not recognised.
    bool IsAKindOf(std::string_view name) const override;
};

class QORDocumentNotification : public QORTyxBaseNotification {
    QOR_DOCUMENT_NOTIFICATION(QORDocumentNotification);

public:
    void FeedDocument(QORDocument* document) { m_document = document; }
    QORDocument* GiveDocument() const { return m_document; }

private:
    QORDocument* m_document = nullptr;
};

class QORBeforeDocInitNotification : public QORDocumentNotification {
    QOR_DOCUMENT_NOTIFICATION(QORBeforeDocInitNotification);
};

class QORInitializeDocumentNotification : public QORDocumentNotification {
    QOR_DOCUMENT_NOTIFICATION(QORInitializeDocumentNotification);
};

class QORAfterDocInitNotification : public QORDocumentNotification {
    QOR_DOCUMENT_NOTIFICATION(QORAfterDocInitNotification);
};

class QORRemoveDocumentNotification : public QORDocumentNotification {
    QOR_DOCUMENT_NOTIFICATION(QORRemoveDocumentNotification);
};

class QORLinkAdditionNotification : public QORDocumentNotification {
    QOR_DOCUMENT_NOTIFICATION(QORLinkAdditionNotification);
};

class QORLinkDeletionNotification : public QORDocumentNotification {
    QOR_DOCUMENT_NOTIFICATION(QORLinkDeletionNotification);
};

class QORNameModificationNotification : public QORDocumentNotification {
    QOR_DOCUMENT_NOTIFICATION(QORNameModificationNotification);

public:
    QORNameModificationNotification() = default;
    QORNameModificationNotification(const QORNameModificationNotification&) = delete;
    QORNameModificationNotification& operator=(const QORNameModificationNotification&) = delete;

    void FeedOldName(const QORUnicodeString& name) { m_oldName = name; }
    void FeedNewName(const QORUnicodeString& name) { m_newName = name; }
    QORUnicodeString GiveOldName() const { return m_oldName; }
    QORUnicodeString GiveNewName() const { return m_newName; }

private:
    QORUnicodeString m_oldName;
    QORUnicodeString m_newName;
};

/// A load or a save met a failure.
class QORErrorNotification : public QORDocumentNotification {
    QOR_DOCUMENT_NOTIFICATION(QORErrorNotification);

public:
    void FeedErrorMessage(const QORUnicodeString& message) { m_message = message; }
    void FeedHresult(HRESULT result) { m_result = result; }
    void FeedStorageName(const QORUnicodeString& name) { m_storageName = name; }
    const QORUnicodeString& GiveErrorMessage() const { return m_message; }
    [[nodiscard]] HRESULT GiveHresult() const { return m_result; }
    const QORUnicodeString& GiveStorageName() const { return m_storageName; }

private:
    QORUnicodeString m_message;
    HRESULT m_result = S_OK;
    QORUnicodeString m_storageName;
};

/// The objects of some documents got new uuids. The list and the table stay the sender's.
class QORReplaceUUIDsNotification : public QORDocumentNotification {
    QOR_DOCUMENT_NOTIFICATION(QORReplaceUUIDsNotification);

public:
    QORReplaceUUIDsNotification(QORListPtrQORDocument* documents, QORUuidTable* uuids)
        : m_documents(documents)
        , m_uuids(uuids)
    {
    }

    QORListPtrQORDocument* GetListOfDocuments() const { return m_documents; }
    QORUuidTable* GetUuidTable() const { return m_uuids; }

private:
    QORListPtrQORDocument* m_documents;
    QORUuidTable* m_uuids;
};

class QORTyxContainerNotification : public QORDocumentNotification {
    QOR_DOCUMENT_NOTIFICATION(QORTyxContainerNotification);

public:
    /// An object that is no container leaves none.
    void FeedContainer(QORBaseUnknown* container) { m_container = container; }
    /// No reference is added.
    QORIContainer* GiveContainer() const { return m_container.Get(); }

private:
    QORIContainer_var m_container;
};

class QORContCreationNotification : public QORTyxContainerNotification {
    QOR_DOCUMENT_NOTIFICATION(QORContCreationNotification);
};

class QORContDeletionNotification : public QORTyxContainerNotification {
    QOR_DOCUMENT_NOTIFICATION(QORContDeletionNotification);
};

class QORLoadContainerNotification : public QORTyxContainerNotification {
    QOR_DOCUMENT_NOTIFICATION(QORLoadContainerNotification);
};

class QORSaveContainerNotification : public QORTyxContainerNotification {
    QOR_DOCUMENT_NOTIFICATION(QORSaveContainerNotification);

public:
    enum class t_statut { BeforeSave, Saved, Failed };

    explicit QORSaveContainerNotification(t_statut status)
        : m_status(status)
    {
    }

    t_statut GiveSaveStatut() const { return m_status; }

private:
    t_statut m_status;
};

class QORContUserIdModificationNotification : public QORTyxContainerNotification {
    QOR_DOCUMENT_NOTIFICATION(QORContUserIdModificationNotification);

public:
    QORContUserIdModificationNotification() = default;
    QORContUserIdModificationNotification(const QORUnicodeString& oldUserId, const QORUnicodeString& newUserId)
        : m_oldUserId(oldUserId)
        , m_newUserId(newUserId)
    {
    }

    QORUnicodeString GetOldUserId() const { return m_oldUserId; }
    QORUnicodeString GetNewUserId() const { return m_newUserId; }

private:
    QORUnicodeString m_oldUserId;
    QORUnicodeString m_newUserId;
};

/// The outermost open bracket has ended. The list stays the sender's.
class QOREndOpenNotification : public QORNotification {
    QOR_CLASS(QOREndOpenNotification, QORNotification);

public:
    explicit QOREndOpenNotification(QORListPtrQORDocument& opened)
        : m_opened(&opened)
    {
    }

    QORListPtrQORDocument& GetOpenedDocList() const { return *m_opened; }

private:
    QORListPtrQORDocument* m_opened;
};

class QORSaveLoadNotification : public QORNotification {
    QOR_CLASS(QORSaveLoadNotification, QORNotification);

public:
    void Feed(QORDocument* document) { m_document = document; }
    QORDocument* GetDoc() const { return m_document; }
    /// The save flag is an octet, kept as it is given.
    void SetSaveNotification(unsigned char isSave = 1) { m_isSave = isSave; }
    unsigned char IsASaveNotification() const { return m_isSave; }

private:
    QORDocument* m_document = nullptr;
    unsigned char m_isSave = 0;
};
