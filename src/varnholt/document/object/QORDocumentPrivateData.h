#pragma once

#include "varnholt/base/support/Pooled.h"
#include "varnholt/document/containers/QORIContainer.h"
#include "varnholt/document/containers/QORIUndoTransaction.h"
#include "varnholt/document/object/QORDocumentIdInterfaces.h"
#include "varnholt/platform/collections/QORCommonLists.h"
#include "varnholt/platform/system/QORTime.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QORDocumentProperty;
class QORHovURLConnection;
class QORIDocEnvironment;
class QORILockBytes;
class QORITyxPlug;
class QORStorageProperty;
class QORTyxDocumentSD;

/// A container that is registered for undo by document.
struct QORContainerForUndo {
    QORIUndoTransaction_var transaction;
    std::vector<int> steps;
    int firstStep = 0;  ///< The number of steps of the containers before it.
};

/// The lists that few documents need.
struct QORDocumentUndoLists {
    std::vector<QORRef<QORDocument>> documents;
    std::vector<QORContainerForUndo> containers;
    QORListValQORBaseUnknown_var roots;
    std::vector<QORIContainer_var> listedContainers;
};

/// The listeners of a document, in the order they came, once there are more than a document keeps in place: they are
/// searched in order and take no allocation each. A larger set is indexed, and a listener that leaves it leaves an
/// empty place, until half of the places are empty.
class QORDocumentListeners {
    VARNHOLT_POOLED;

public:
    /// False, and nothing changed, for a listener that is in the set.
    bool Insert(QORDocEntityListener* listener);
    /// False for a listener that is not in the set.
    bool Remove(QORDocEntityListener* listener);

    /// In the order of insertion. The visit may not change the set.
    template <class Visit>
    void VisitInOrder(Visit visit) const
    {
        for (QORDocEntityListener* listener : m_places) {
            if (listener != EmptyPlace())
                visit(listener);
        }
    }

private:
    /// Up to this many listeners are searched in order.
    static constexpr std::size_t kSearched = 8;

    /// An address that no listener has, not even a null one.
    static QORDocEntityListener* EmptyPlace() { return reinterpret_cast<QORDocEntityListener*>(std::uintptr_t{1}); }

    std::size_t Count() const { return m_index ? m_index->size() : m_places.size(); }
    void CloseEmptyPlaces();

    std::vector<QORDocEntityListener*> m_places;  ///< EmptyPlace() where a listener left an indexed set.
    /// The place of each listener, beyond kSearched.
    std::unique_ptr<std::unordered_map<QORDocEntityListener*, std::size_t>> m_index;
};

/// All the state of one document, and the document as links see it. The two keep each other alive until the removal
/// sequence parts them.
class QORDocumentPrivateData : public QORDocumentIdInterfaces {
    VARNHOLT_POOLED;

public:
    enum class Flag : std::uint16_t {
        UpdateStampStorageActive = 1 << 0,
        Catalog = 1 << 1,
        ClipboardDocument = 1 << 2,
        MarkedUnderRemove = 1 << 3,  ///< The life cycle has announced a removal.
        Saved = 1 << 4,
        ReadOnly = 1 << 5,
        UnderRemove = 1 << 6,  ///< The removal sequence is running or has run.
        Removed = 1 << 7,
        SaveLocked = 1 << 8,
        ListenerLock = 1 << 9,
        DeltaStreamAllowed = 1 << 10,
        ModifiedBySynchro = 1 << 11,
        GloballyLoaded = 1 << 12,  ///< An older-generation document was switched to globally loaded.
    };

    bool Has(Flag flag) const { return (m_flags & static_cast<std::uint16_t>(flag)) != 0; }
    void Set(Flag flag, bool value = true)
    {
        const auto bit = static_cast<std::uint16_t>(flag);
        m_flags = static_cast<std::uint16_t>(value ? m_flags | bit : m_flags & ~bit);
        if (flag == Flag::Removed)
            TellDocumentRemoved(value);
    }

    // Identity

    /// Always E_FAIL: the identity follows the document.
    [[nodiscard]] HRESULT SetDocId(QORIDocId* id) override;
    const QORUnicodeString& GetIdentifierKey() override { return m_identifierKey; }
    const _SEQUENCE_octet& GetDocIdSequence() override;
    [[nodiscard]] HRESULT GetDocId(QORIDocId** id) override;
    [[nodiscard]] HRESULT GetIdentifier(QORUnicodeString& identifier) override;
    [[nodiscard]] HRESULT GetType(QORUnicodeString& type) override;
    QORDocument* GetDocument() override { return m_document.Get(); }
    /// There may be many listeners. None may come or go while they are being notified.
    void SetListener(QORDocEntityListener* listener) override;
    void RemoveListener(QORDocEntityListener* listener) override;

    QORUnicodeString GetDocumentType() const;
    /// Renames the document, in the session's table too. When memory runs out before any listener is told, the
    /// document stays as it was; after that, every listener still hears both notifications. Either way std::bad_alloc
    /// comes out.
    void SetStorageName(const QORUnicodeString& name);
    /// Refreshes the identity between the two notifications of the listeners, which all hear both even when memory
    /// runs out on the way; std::bad_alloc comes out then.
    void NotifyIdentityChange();

    // Parts. The getters add no reference.

    QORStorageProperty* GetStorageProperty(bool createIfNecessary);
    void SetStorageProperty(QORStorageProperty* property, bool createLinkTable);
    /// The link table that is held, alive or not. QORDocument::GetDocumentProperty checks it.
    QORDocumentProperty* GetDocumentProperty() const { return m_linkTable.Get(); }
    /// A document may not be given a second link table.
    void SetDocumentProperty(QORDocumentProperty& linkTable);
    void ForceDocumentProperty(QORDocumentProperty* linkTable);
    QORITyxPlug* GetRootContainer() const { return m_rootContainer.Get(); }
    QORDocumentUndoLists& GetUndoLists();

    /// The descriptor is not counted.
    QORTyxDocumentSD* GetStreamDescriptor() const { return m_streamDescriptor; }
    void SetStreamDescriptor(QORTyxDocumentSD* descriptor) { m_streamDescriptor = descriptor; }

    /// A copy of the plugged connection, or null.
    std::unique_ptr<QORHovURLConnection> GetURLConnection() const;
    /// Keeps a copy. E_FAIL when a connection is plugged already.
    [[nodiscard]] HRESULT PlugURLConnection(const QORHovURLConnection& connection);
    /// With `release`, also closes the connection and releases its address when that lies in the temporary cache.
    [[nodiscard]] HRESULT UnplugURLConnection(bool release);

    /// The order in which the documents of the process were made: one made later, a reopened file among them, has a
    /// greater number. `LastArrival` is the number of the last one made.
    std::uint64_t GetArrival() const { return m_arrival; }
    static std::uint64_t LastArrival() { return s_lastArrival; }

    // Update stamp: see QORTyxDocUpdateStampServices

    std::uint32_t GetUpdateStamp() const { return m_updateStamp; }
    /// How often the stamp was registered as saved. A stamp of 0 kept under an earlier count does not mean clean.
    std::uint32_t GetSaveCount() const { return m_saveCount; }
    /// How often the stamp was touched by a change that no undo takes back. Nor does a stamp of 0 kept under an
    /// earlier count mean clean.
    std::uint32_t GetLastingChangeCount() const { return m_lastingChangeCount; }
    /// `lasting`: no undo takes the touch back, neither through a record of its own nor through a stamp that the
    /// caller kept.
    [[nodiscard]] HRESULT TouchUpdateStamp(bool descriptorFlag, bool recordForUndo, bool lasting);
    [[nodiscard]] HRESULT ActivateUpdateStampStorage();
    [[nodiscard]] HRESULT DeactivateUpdateStampStorage();

    // Removal

    /// Removes the document through its LifeCycleObject. The life cycle calls it, for one document at a time.
    [[nodiscard]] HRESULT RemoveDocument();
    /// Parts this object from a document that left the session without the removal sequence, so that both can die.
    void Abandon();

private:
    friend class QORDocument;
    friend class QORTyxDocUpdateStampServices;

    explicit QORDocumentPrivateData(QORDocument& document);
    ~QORDocumentPrivateData() override;

    /// The identity texts of the document's present name and environment, made before the document takes them.
    struct Identity {
        bool found = false;  ///< Whether the environment knows the name. Without it the identity stays.
        bool keyed = false;
        std::uint8_t generation = 0;
        QORUnicodeString identifier;  ///< The former one, once taken.
        QORUnicodeString key;
        std::optional<_SEQUENCE_octet> sequence;  ///< Made only when the document keeps one.
    };

    void Init();
    /// Into a fresh one.
    void MakeIdentity(Identity& identity);
    /// Takes the texts without allocating, and leaves the former identifier in their place.
    void TakeIdentity(Identity& identity) noexcept;
    /// Tells every listener before and after the identity changes; gives the first failure instead of throwing it.
    std::exception_ptr TellIdentityChange(Identity& identity);
    /// The session keeps the name that a new document without a file gave up, for the links that still name it.
    void NoteGivenUpName(const QORUnicodeString& identifier);
    void NotifyListeners(bool before, std::exception_ptr& failure);

    [[nodiscard]] HRESULT RepairUpdateStampStorage();

    /// Whether the document answers LifeCycleObject as QORDocument itself does, through no tie of another class.
    static bool AnswersLifeCycleItself(const QORDocument& document);
    /// Whether the life cycle has chosen this document for removal. Answers true once.
    bool TakeRemovalMark();
    [[nodiscard]] HRESULT RemoveDocumentSequence();
    void PrepareRemoval() const;
    void AnnounceRemoval();
    void RemoveContainers();
    void DropParts();
    void LeaveSession();
    void DropRootContainer();

    /// The document keeps Removed too, so that asking it IsNull need not come here.
    void TellDocumentRemoved(bool removed);

    /// The listeners in the order they came, the first ones in place.
    template <class Visit>
    void VisitListeners(Visit visit) const
    {
        if (m_listeners) {
            m_listeners->VisitInOrder(visit);
            return;
        }
        for (std::uint8_t i = 0; i < m_firstListenerCount; ++i)
            visit(m_firstListeners[i]);
    }

    static QORDocument* s_documentToBeRemoved;
    static int s_documentsUnderRemove;
    static std::uint64_t s_lastArrival;

    // What the removal of a document, the life cycle that decides it and the links that point at it ask of a
    // document come first, side by side, so that asking them touches as little memory as can be.
    std::uint16_t m_flags = static_cast<std::uint16_t>(Flag::UpdateStampStorageActive);
    /// How many of m_firstListeners are listeners, while m_listeners is not made.
    std::uint8_t m_firstListenerCount = 0;
    /// Counts the identities taken, so that one made before a rename inside a notification is not taken after it.
    std::uint8_t m_identityGeneration = 0;
    int m_lockCount = 0;
    int m_undoLockCount = 0;  ///< those of the locks that keep the document for an undo or a redo
    QORRef<QORDocument> m_document;
    QORRef<QORStorageProperty> m_storageProperty;
    QORRef<QORITyxPlug> m_rootContainer;
    QORRef<QORDocumentProperty> m_linkTable;
    QORTyxDocumentSD* m_streamDescriptor = nullptr;
    /// A document has mostly one or two listeners, which it keeps here.
    QORDocEntityListener* m_firstListeners[2] = {};
    std::unique_ptr<QORDocumentListeners> m_listeners;  ///< Made with the listener that has no room in place.
    int m_editorMeter = 0;
    int m_windowsMeter = 0;
    QORRef<QORIDocEnvironment> m_environment;
    QORRef<QORILockBytes> m_lockBytes;
    std::unique_ptr<QORHovURLConnection> m_connection;
    std::unique_ptr<QORDocumentUndoLists> m_undoLists;
    std::optional<_SEQUENCE_octet> m_docIdSequence;
    QORUnicodeString m_identifierKey;
    QORUnicodeString m_identifier;
    QORUnicodeString m_displayName;
    QORTime m_timeStamp;
    std::uint32_t m_updateStamp = 0;
    std::uint64_t m_arrival;
    std::uint32_t m_saveCount = 0;
    std::uint32_t m_lastingChangeCount = 0;
    int m_stampDeactivations = 0;
};

/// Tells each listener that it visits about one side of an identity change.
class QORListernerDispatcher {
public:
    explicit QORListernerDispatcher(bool before)
        : m_before(before)
    {
    }

    /// Always true: the visit goes on.
    bool Visit(QORDocEntityListener* listener) const;

private:
    bool m_before;
};

/// Ends every subscription in which the object takes part, as sender or as listener.
void QORTyxFlushCallBacks(QORBaseUnknown* object);
