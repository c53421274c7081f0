#pragma once

#include "varnholt/document/containers/QORIContainer.h"
#include "varnholt/document/object/QORListPtrQORDocument.h"
#include "varnholt/platform/collections/QORCommonLists.h"
#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/object/QORObject.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/system/QORTime.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QORDocumentPrivateData;
class QORDocumentProperty;
class QORIDocEnvironment;
class QORIDocId;
class QORILockBytes;
class QORStreamArea;
class QORUuid;
enum class QORLifeCycleRoot : std::uint8_t;
struct QORContainerForUndo;
QOR_HANDLE(QORIStorageProperty);

/// One document in memory: a late type, a storage name, and a tree of containers.
///
/// A document type is a late type under "QORDocument" whose extensions answer QORInit and QORIPersistent. The session
/// owns its documents: never release one that a service has handed out. Once a document is removed (`IsNull`), setters
/// do nothing and the other operations give 0, false, null or E_FAIL. Out pointers carry a reference for the caller.
///
/// A pointer that is only lent may be asked `IsNull` after the removal until the next document enters the session, and
/// not at all after the session ends. A reference of the caller's own keeps the removed document in memory, also past
/// the end of the session, until the caller releases it.
class QORDocument : public QORObject {
    QOR_CLASS(QORDocument, QORObject);

public:
    /// Makes a document and attaches it to the session, if there is one. The identifier, when given, supplies the
    /// environment and the storage name. Never null. Applications call QORDocumentServices::New instead.
    static QORDocument* CreateDocument(const char* lateType, const QORUnicodeString& storageName,
                                       QORIDocId* id = nullptr);
    static QORDocument* Create(const char* lateType, const char* storageName);

    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    bool IsNull() const override { return m_removed || !m_privateData; }

    /// Null once the document is removed.
    QORDocumentPrivateData* GetPrivateData() const { return m_privateData.Get(); }
    /// Counts the documents of the process from 1.
    std::uint32_t GetSessionTag() const { return m_sessionTag; }

    // Identity and names

    const QORUnicodeString& StorageName() const { return m_storageName; }
    virtual std::string storageName() const;
    /// Renames the document. A null name is ignored.
    virtual void storageName(const char* name);
    /// Whether the name is the storage name, or another spelling of the same path. A new document's name without a
    /// folder names no file until the document is saved: only that very name is its.
    bool IsNamed(const QORUnicodeString& name) const;
    /// Whether the document is stored inside another one.
    bool IsEmbedded() const;
    QORUnicodeString GetType() const;
    /// The name given by the setter, else the storage name.
    QORUnicodeString displayName() const;
    void displayName(const QORUnicodeString& name);
    /// The name that the document's environment shows for it.
    QORUnicodeString DisplayName();

    /// The environment "File" unless another was set.
    [[nodiscard]] HRESULT GetDocEnvironment(QORIDocEnvironment** environment);
    /// E_FAIL for a document that was saved to a file with the containers of a data-management system. When memory runs
    /// out before any listener is told, the document keeps its environment and its identity; after that, every
    /// listener still hears both notifications. Either way std::bad_alloc comes out.
    [[nodiscard]] HRESULT SetDocEnvironment(QORIDocEnvironment* environment);
    /// A new identifier at each call.
    [[nodiscard]] HRESULT GetDocId(QORIDocId** id);
    /// Takes the identifier's environment and name. The name is taken, with S_OK, even when the environment is refused.
    [[nodiscard]] HRESULT SetDocId(QORIDocId* id);

    static const IID& GetClsIdEditor();
    static void SetClsIdEditor(const IID& classId);

    // State

    /// Only the low bit of the flag counts.
    void SetReadOnly(unsigned char readOnly);
    bool DocReadOnly() const;
    /// Also makes the document read-only when its file may not be written.
    bool ComputeReadOnly();
    void SetSaveFlag(bool saved);
    bool IsSaved() const;
    /// Refuses every later save.
    void LockSave();
    /// 1 once the saves are refused, else 0.
    short GetLockSaveState() const;
    virtual bool Dirty();
    /// True is an undoable modification; false declares the document equal to its file.
    void SetDirty(bool dirty);
    void SetModificationTimer(const QORTime& /*time*/) {}
    virtual QORTime GetTimeStamp();
    virtual void SetTimeStamp(const QORTime& time);
    /// The bytes from which containers that are not loaded yet are read. E_FAIL when there are none.
    [[nodiscard]] HRESULT GetILockBytes(QORILockBytes** lockBytes) const;
    [[nodiscard]] HRESULT SetILockBytes(QORILockBytes* lockBytes);

    /// The windows meter changes sign whenever this brings the editor meter to 0.
    virtual void IncreaseEditorMeter(int count);
    virtual int EditorMeter() const;
    virtual void SetWindowsMeter(int count);
    virtual int WindowsMeter() const;

    // Locks and removal

    /// A locked document is not removed. Both give the new lock count.
    int AddRefForLock();
    /// With `removeWhenFree`, dropping the last lock asks for the document's removal.
    int ReleaseForLock(bool removeWhenFree);
    /// Drops a lock that links took to keep the document for an undo or a redo that may bring them back: dropping the
    /// last lock lets the document go as `LetGo` does.
    int ReleaseLockOfLinks();
    int IsLocked() const;
    /// The locks taken for an undo or a redo that may bring back a link into the document: `change` is 1 when such a
    /// lock is taken and -1 when it is dropped, next to the lock itself. A user's removal after an undo or a redo
    /// passes over these locks.
    void CountLockForTheHistory(int change);
    int LocksForTheHistory() const;

    /// Asks the life cycle to remove the document; `IsNull` tells whether it did.
    virtual void remove(int unused);
    virtual void remove();
    /// Asks the life cycle to remove the document, which nothing holds any more, as `remove` does, but for the
    /// user's unsaved work: the document stays when it, or a document that would go with it, was never saved or
    /// changed since its save.
    void LetGo();
    /// S_OK when a removal would be authorised, S_FALSE when it would not.
    [[nodiscard]] HRESULT IsRemovable(bool& clipboardFlushRequired);
    int IsUnderRemove() const;
    static int GetNumDocUnderRemove();

    // Containers

    /// Makes the container the root. Only the first call counts.
    virtual void AddContainerToDocument(QORBaseUnknown* container);
    /// Taking the root away ends the document. Any other container is ignored.
    virtual void RemoveContainerToDocument(QORBaseUnknown* container);
    /// The root container through the named interface, or an empty handle.
    virtual QORBaseUnknown_var GetRootContainer(const char* interfaceName);
    QORIContainer_var GetCompoundContainer();
    /// The root container, or nothing. Valid until the next call.
    virtual const std::vector<QORIContainer_var>& ListContainer();
    virtual QORMemberSequence ListMembers(const char* interfaceName);
    virtual int ListMembersHere(const char* interfaceName, QORMemberSequence& members);
    /// Null unless the container is the root of its document.
    static QORDocument* GetDocumentOfContainer(QORBaseUnknown* container);

    virtual std::unique_ptr<QORListValQORBaseUnknown_var> GiveDocRoots();
    virtual void FeedDocRoots(const QORBaseUnknown_var& root);

    // Link table and storage property

    /// The link table, without a reference. A document that is being removed may not be asked to create one.
    QORDocumentProperty* GetDocumentProperty(bool createIfNecessary);
    /// The storage property, made when it is missing.
    QORIStorageProperty_var GetDocumentDescriptor();
    /// Makes the storage property, its basic property sets and the link table when they are missing.
    [[nodiscard]] HRESULT UpdateProperties();

    bool IsPointedBy(QORDocument* document);
    bool IsPointingAt(QORDocument* document);
    /// Null without a link table. Each of the two lists is shared by all documents: copy it before walking it.
    const QORListPtrQORDocument* IsPointedBy(int unused = 0);
    const QORListPtrQORDocument* IsPointingAt();

    // Undo by document. While session undo runs, which is the default, these only raise a warning.

    void AddContainerForUndo(QORBaseUnknown* container);
    void AddDocForUndo(QORDocument* document);
    void RemoveDocForUndo(QORDocument* document);
    const std::vector<QORContainerForUndo>* GetContainersForUndo();
    const std::vector<QORRef<QORDocument>>& GetDocsForUndo();
    [[nodiscard]] HRESULT AddTransactionsOnNewContainers(QORBaseUnknown* container);

    // What a document type supplies. A plain document does nothing, and reports that it cannot be loaded.

    virtual void Init(bool /*isNew*/) {}
    virtual void Save() {}
    virtual void SaveAs(const char* /*path*/, bool /*sameAsLoad*/) {}
    virtual void SaveAs_B(const _SEQUENCE_octet& /*name*/, bool /*sameAsLoad*/) {}
    virtual void Load(const char* path, bool readOnly);
    virtual void Load_B(const _SEQUENCE_octet& /*name*/, bool readOnly) { Load(nullptr, readOnly); }
    virtual QORBaseUnknown* GetEditor() { return nullptr; }
    virtual void ExportData(const char* /*format*/, QORStreamArea* /*target*/) {}
    virtual std::vector<QORUnicodeString> ListFormats() { return {}; }
    virtual bool QueryGetData(const char* /*format*/) { return false; }
    virtual _SEQUENCE_octet GetLastModificationId() { return {}; }
    virtual QORBaseUnknown* GetNamingContext(const char* /*name*/) { return nullptr; }
    virtual bool OverloadLocatorType() { return false; }
    virtual void SetLocatorType(const _SEQUENCE_octet& /*locatorType*/) {}
    /// Not supported: the uuid of a document is that of its root container.
    virtual const QORUuid* uuid();

    // The linkable object

    QORDocument* GetDocument() override { return this; }
    using QORObject::GetIdentifier;
    virtual void GetIdentifier(const _SEQUENCE_octet& /*identifier*/, bool /*hasUuid*/) {}
    void ListSupportedAreasIdentifier(QORListValQORUnicodeString& /*areas*/, unsigned char& flag) override { flag = 1; }
    /// Not supported.
    QORListValQORBaseUnknown_var ExternalBindPointedObjects(const char* interfaceName, QORIBindParameters*) override;

protected:
    ~QORDocument() override;

private:
    friend class QORDocumentPrivateData;

    QORDocument(const char* lateType, const char* superType);
    bool IsRemoved() const;
    int ReleaseForLock(bool removeWhenFree, QORLifeCycleRoot why);
    void RemoveAfterLastUnlock(QORLifeCycleRoot why);
    void Remove(QORLifeCycleRoot why);

    QORUnicodeString m_storageName;
    QORRef<QORDocumentPrivateData> m_privateData;
    std::uint32_t m_sessionTag;
    /// The private data's Removed, kept beside it, since a removed document is asked IsNull more than anything else.
    bool m_removed = false;
};

/// The name of the type that a document's late type extends. Logs a late type that is no kind of document.
const char* QORTyxCheckDocumentInheritance(const char* lateType);

namespace varnholt {

/// Holds a lock on a document, which may be null, and drops it without asking for a removal. It moves, so that locks
/// can be kept in a container: the lock goes with it, and the lock that it leaves holds no document.
class DocumentLock {
public:
    explicit DocumentLock(QORDocument* document)
        : m_document(document)
    {
        if (m_document)
            m_document->AddRefForLock();
    }
    ~DocumentLock() { Drop(); }
    DocumentLock(DocumentLock&& other) noexcept = default;
    /// Drops the lock that it held, then takes over the other's.
    DocumentLock& operator=(DocumentLock&& other) noexcept
    {
        if (this != &other) {
            Drop();
            m_document = std::move(other.m_document);
        }
        return *this;
    }

    /// Null once moved from.
    QORDocument* GetDocument() const { return m_document.Get(); }

private:
    void Drop()
    {
        if (const QORRef<QORDocument> document = std::move(m_document))
            document->ReleaseForLock(false);
    }

    QORRef<QORDocument> m_document;
};

}  // namespace varnholt
