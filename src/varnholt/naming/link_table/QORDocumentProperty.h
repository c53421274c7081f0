#pragma once

#include "varnholt/base/support/QORSysSet.h"
#include "varnholt/naming/link_table/QORDocIdTable.h"
#include "varnholt/naming/link_table/QORIDocLinkManager.h"
#include "varnholt/naming/link_table/QORSymbolPropertyTable.h"
#include "varnholt/platform/collections/QORQuvSet.h"
#include "varnholt/storage/properties/QORBaseClassProperty.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

class QORComponentId;
class QORContainerTable;
class QORDocPropPhaseOneStreamData;
class QORDocument;
class QORIContainer;
class QORLinkSolverTable;
class QORStorage;
class QORTyxLinkInterface;
class QORTyxLinkFactory;
class QORTyxUniversalLinkImpl;
class QORTyxVO;
class QORTyxVirtualStorage;

using QORTyxIDLinkCorrTable = QORQuvOMap<unsigned, QORTyxLinkInterface*>;

/// The link table of a document. It gives each pointed root an index and a symbol, and knows the documents and virtual
/// objects that the document points at and is pointed by. Index 0 is the document itself, and has no symbol.
///
/// The operations that `QORIDocLinkManager` also has are described there. Symbols and documents are lent; an out
/// solver or identifier carries a reference for the caller.
class QORDocumentProperty : public QORBaseClassProperty {
    QOR_CLASS(QORDocumentProperty, QORBaseClassProperty);

public:
    /// How a new symbol enters the table.
    enum class InsertMode {
        InsertAndIndex = 0,
        /// Appended with index 0: the reader of a stream sets it.
        InsertWithoutIndex = 1,
        /// Made over the table's solver, but not entered. The caller removes it.
        CreateOnly = 2,
        /// Made over a solver of its own, and not entered. The caller removes it.
        DoNotInsertInTables = 3,
    };

    struct MarshallingParameters {
        enum Format : std::int32_t { Tova1 = 0, Tova2 = 1 };
        Format format = Tova2;
    };

    /// The index of a target that may not be entered in the table.
    static constexpr int _GetDummyIndex() { return 666666666; }

    /// Becomes the document's link table, unless it only serves to read links that are injected into the document.
    QORDocumentProperty(QORDocument& document, bool isInjectionSource);
    /// The table of a document that is not loaded, known by its binary name.
    explicit QORDocumentProperty(_SEQUENCE_octet savedName);
    ~QORDocumentProperty() override;

    /// Lets go of everything. Pointed documents that nothing else points at leave the session. Later calls do nothing.
    void remove(int unused = 0);
    bool IsRemoved() const { return m_isRemoved; }

    // Indexes and symbols.

    [[nodiscard]] HRESULT GetIndex(const QORLinkName& name, const QORTyxRelationMetaData& metaData, int& index,
                                   QORIndexResearch research);
    [[nodiscard]] HRESULT GetIndex(const QORILinkableObject_var& object, const QORTyxRelationMetaData& metaData,
                                   int& index, QORIndexResearch research);
    [[nodiscard]] HRESULT GetIndex(const QORILinkableObject_var& object, const QORTyxLinkMetaData& metaData, int& index,
                                   QORIndexResearch research);
    [[nodiscard]] HRESULT GetIndex(const QORILinkableObject_var& object, int& index, QORIndexResearch research);
    [[nodiscard]] HRESULT GetIndex(int index, const QORTyxLinkMetaData& metaData, int& newIndex);
    [[nodiscard]] HRESULT GetIndexLightName(const _SEQUENCE_octet& name, const QORTyxLinkMetaData& metaData, int& index,
                                            _SEQUENCE_octet& lightName, QORIndexResearch research);
    [[nodiscard]] HRESULT GetIndexLightName(const QORILinkableObject_var& object, const QORTyxLinkMetaData& metaData,
                                            int& index, _SEQUENCE_octet& lightName, QORIndexResearch research);
    [[nodiscard]] HRESULT GetIndexLightName(const _SEQUENCE_octet& name, int& index, _SEQUENCE_octet& lightName,
                                            QORIndexResearch research);
    [[nodiscard]] HRESULT GetIndexLightName(const QORILinkableObject_var& object, int& index,
                                            _SEQUENCE_octet& lightName, QORIndexResearch research);
    [[nodiscard]] HRESULT GetIndexList(QORRawCollint& indexes) const;
    [[nodiscard]] HRESULT GetRootNameFromIndex(int index, _SEQUENCE_octet& name) const;
    [[nodiscard]] HRESULT GetCompleteName(int index, const _SEQUENCE_octet& lightName, _SEQUENCE_octet& name) const;
    [[nodiscard]] HRESULT GetRawLinkPersistency(const QORQuvKeyValueBlock& description,
                                                const QORBaseUnknown_var& object, _SEQUENCE_octet& lightName,
                                                int& index);
    [[nodiscard]] HRESULT Bind(int index, const _SEQUENCE_octet& lightName, QORILinkableObject_var& object,
                               QORIBindParameters* parameters = nullptr, QORUnicodeString* reason = nullptr);
    [[nodiscard]] HRESULT AddRefForLink(int index, QORLinkRefMode mode, bool save)
    {
        return SetRefForLink(index, mode, save, 1);
    }
    [[nodiscard]] HRESULT ReleaseForLink(int index, QORLinkRefMode mode, bool save)
    {
        return SetRefForLink(index, mode, save, -1);
    }
    [[nodiscard]] HRESULT SetRefForLink(int index, QORLinkRefMode mode, bool save, int delta);

    /// Every symbol, in ascending order of index.
    std::span<QORSymbolProperty* const> GetSymbols() const { return m_symbols; }
    int GetNbRoot() const { return static_cast<int>(m_symbols.size()); }
    /// The symbol at a position counted from 1; null outside the table.
    QORSymbolProperty* Get(int position) const;
    QORSymbolProperty* GetSymbolFromIndex(int index) const;
    /// The symbol of one of the table's own solvers; made when it is missing, unless `findOnly`.
    QORSymbolProperty* GetRootSymbolProperty(QORLinkSolver& solver, const QORTyxRelationMetaData& metaData,
                                             bool findOnly);

    /// The solver of a stored link, and its symbol. `functionCall` is the link's tagged record, when it has one.
    [[nodiscard]] HRESULT GetSymbolAndSolver(int index, const _SEQUENCE_octet& lightName, QORLinkSolver*& solver,
                                             QORSymbolProperty*& symbol, const _SEQUENCE_octet& functionCall = {});
    /// The symbol of what `solver` names, entered when missing; null for the document itself and for the dummy index.
    /// `rootSolver`, when asked for, is the solver that the link should keep.
    QORSymbolProperty* GetSymbolFromSolver(QORLinkSolver& solver, const QORTyxRelationMetaData& metaData,
                                           QORLinkSolver** rootSolver);

    /// Gives `name` that index, in place of the symbol that has it. The new symbol's position, from 1; E_FAIL for an
    /// index that is not positive, and for one whose symbol a link object of this document still counts on.
    int CreateRootSymbolProperty(const _SEQUENCE_octet& name, int index, bool pointedToSave);
    /// For the readers of streams: nothing is bound.
    QORSymbolProperty* InjectSymbolProperty(const QORLinkName& name, const QORTyxRelationMetaData& metaData,
                                            bool pointedToSave, InsertMode mode);
    /// A symbol without name or index, in check-representation mode only.
    QORSymbolProperty* InjectGhostSymbolProperty(const QORTyxRelationMetaData& metaData, bool pointedToSave);

    /// Moves what the symbols of `solver` count from the entity of one pointed document to that of another, once the
    /// solver's target went there: the new document becomes a pointed one first, then the former may cease to be.
    /// Whole or not at all: when memory runs out, `std::bad_alloc` leaves before any count changed.
    void MoveCounts(const QORLinkSolver& solver, QORDocumentEntity& from, QORDocumentEntity& to);

    /// Made on first use, as is the solver table.
    QORDocIdTable& GetDocIdTable();
    /// Has the symbols and the pointed documents take note of the links through them that the table's file holds, once
    /// the table was read from it or written to it.
    void NoteStoredLinks();
    /// Made on first use: most documents point at nothing.
    QORLinkSolverTable& GetSolverTable();

    // Documents and virtual objects.

    /// Null for a detached or removed table.
    QORDocument* GetDocument() const { return m_document; }
    [[nodiscard]] HRESULT GetDocId(QORIDocId*& docId) const;
    /// The same identifier, together with the file name that the document was last stored under.
    [[nodiscard]] HRESULT GetPointingDocId(QORIDocId*& docId) const;
    /// Asks the document locators where `pointed` is, seen from this document.
    [[nodiscard]] HRESULT RetrievePointedDocument(QORIDocId* pointed, QORIDocId*& retrieved) const;
    /// The document's own binary name, as it was read from its stream.
    const _SEQUENCE_octet& GetLastName() const { return m_lastName; }
    void SetLastName(const _SEQUENCE_octet& name) { m_lastName = name; }
    /// S_FALSE when there is none.
    [[nodiscard]] HRESULT GetLastStorageName(QORUnicodeString& storageName) const;

    void CreateDocumentLinkRelation(QORDocument* pointed, bool toSave);
    /// `pointed` leaves the session when nothing else points at it or holds it.
    void RemoveDocumentLinkRelation(QORDocument* pointed, bool toSave);
    /// Makes sure that the loaded document of that index is among the pointed documents.
    [[nodiscard]] HRESULT PointedAlreadyAdded(int index);
    void AppendDocToSave(QORDocument* pointed);
    QORListPtr<QORDocument> GetPointedDocuments() const;
    /// The pointed documents, then those in session that a link names without being bound to them, once the links
    /// that found their document nowhere have sought it again, as a follow would. It may hold a document twice.
    std::vector<QORDocument*> GetDocumentsToSaveWith();
    QORListPtr<QORDocument> GetPointingDocuments() const;
    /// The same documents, in the same order, in place of those of the list, whose room serves again.
    void CopyPointingDocuments(QORListPtr<QORDocument>& documents) const;
    /// Whether another document or a virtual object points at this one.
    bool IsPointedAt() const;
    /// It may hold a document twice.
    QORListPtr<QORDocument> GetPointedDocumentsToSave() const { return m_documentsToSave; }

    void AddPointingVO(QORTyxVO& object);
    void RemovePointingVO(QORTyxVO& object);
    void RemovePointedVO(QORTyxVO& object);
    void CreatedVOLinkRelation(QORTyxVO& object);
    void RemoveVOLinkRelation(QORTyxVO& object, bool removeObject);
    void InternalVisitOnPointedVO(QORIBUVisiter* visitor);
    void InternalVisitOnPointingVO(QORIBUVisiter* visitor);

    // Containers and link objects.

    /// Made on first use; null for an injection source and for a table without document.
    QORContainerTable* GetContainerTable();
    /// The container's id.
    unsigned RegisterContainer(QORIContainer* container);
    QORTyxLinkFactory* GetLinkFactory(bool create);

    /// What the reader of the complementary data leaves for the reader of the link objects.
    void AddPrivatePartIntentFromPLOTimes(std::uint32_t stamp, QORTyxUniversalLinkImpl& intent);
    /// With a reference for the caller, or null.
    QORTyxUniversalLinkImpl* GetPrivatePartIntentFromPLOTimes(std::uint32_t stamp) const;
    void FlushPrivatePartIntentsFromPLOTimes();

    // Saving and reading (the sources are in naming/table_streams).

    /// Writes the generation that the parameters ask for, `Tova2` without any, and drops the table's parameters.
    [[nodiscard]] HRESULT Marshalling(const QORComponentId& component, QORStorage& storage,
                                      const MarshallingParameters* parameters);
    [[nodiscard]] HRESULT Marshalling(const QORComponentId& component, QORTyxVirtualStorage& storage,
                                      const MarshallingParameters* parameters);
    [[nodiscard]] HRESULT Marshalling_Tova2(const QORComponentId& component, QORTyxVirtualStorage& storage,
                                            bool withRelations);
    /// Reads a new table, with a reference for the caller: that of `document`, or a detached one. 0x80044B59 when the
    /// storage holds none.
    [[nodiscard]] static HRESULT Unmarshalling(const QORComponentId& component, QORDocument& document,
                                               QORStorage& storage, QORDocumentProperty*& property);
    [[nodiscard]] static HRESULT Unmarshalling(const QORComponentId& component, const _SEQUENCE_octet& name,
                                               QORStorage& storage, QORDocumentProperty*& property);
    [[nodiscard]] HRESULT Unmarshalling_Tova2(const QORComponentId& component, QORTyxVirtualStorage& storage,
                                              bool injection);
    /// Reads a table and copies its links into `target`.
    [[nodiscard]] static HRESULT UnmarshallingAndInjection(const QORComponentId& component, QORDocument& target,
                                                           QORTyxVirtualStorage& storage,
                                                           QORTyxIDLinkCorrTable& correspondences);
    QORDocPropPhaseOneStreamData* GetPhaseOneStreamData() const { return m_phaseOneData.get(); }

    /// The parameters of the next save: those that are set, or fresh ones.
    MarshallingParameters* GetMarshallingParameters()
    {
        return m_marshallingParameters ? &*m_marshallingParameters : InitMarshallingParameters();
    }
    MarshallingParameters* InitMarshallingParameters()
    {
        return &m_marshallingParameters.emplace(MarshallingParameters{});
    }
    void ResetMarshallingParameters() { m_marshallingParameters.reset(); }

    static int GetLastVersion() { return 2; }
    /// Tells the version of the record that the table was read from.
    void SetVersion(int version) { m_isLastVersion = version == GetLastVersion(); }
    bool IsLastVersion() const { return m_isLastVersion; }

    /// The one table whose stream is being read; null ends the reading.
    static void SetOpeningDocProp(QORDocumentProperty* property);
    static QORDocumentProperty* GiveOpeningDocProp();
    /// `DoNotInsertInTables` for the first symbol of a reading, the document's own; then `InsertWithoutIndex`.
    static InsertMode GetCurrentInsertMode();

private:
    /// False when the document was not pointed at.
    bool ForgetPointedDocument(QORDocument* pointed);
    [[nodiscard]] HRESULT Marshalling_Tova1(QORStorage& storage);
    [[nodiscard]] HRESULT Unmarshalling_Tova1(QORStorage& storage);
    [[nodiscard]] HRESULT Unmarshalling(const QORComponentId& component, QORStorage& storage, bool injection);
    void UpdateBeforeSave();

    QORDocumentProperty(QORDocument* document, bool isInjectionSource);

    /// The position of an index, from 1; 0 when it is not in the table.
    int RechercheDichotomique(int index) const;
    QORSymbolProperty* CreateRootSymbolProperty(QORLinkSolver& solver, const QORTyxRelationMetaData& metaData,
                                                bool pointedToSave, InsertMode mode);
    /// Files a new symbol by its solver and gives it back; should memory run out, the symbol goes before the throw.
    QORSymbolProperty* FiledBySolver(QORSymbolProperty* symbol);
    [[nodiscard]] HRESULT GetIndexOfRoot(QORLinkSolver* solver, const QORTyxRelationMetaData& metaData, int& index,
                                         QORIndexResearch research);
    /// GetIndex, for an object whose symbolic link is known when `link` is not null. The object is lent.
    [[nodiscard]] HRESULT GetIndexOf(QORILinkableObject* object, QORSymbolicLink* link,
                                     const QORTyxRelationMetaData& metaData, int& index, QORIndexResearch research);
    /// The symbol that the last lookup through `link`'s root found for that meta data, while nothing that lookup went
    /// by has changed since; else null.
    QORSymbolProperty* KeptRootSymbol(QORSymbolicLink& link, const QORTyxRelationMetaData& metaData) const;
    /// Keeps what a lookup through `link`'s root found, when the solver is the one filed under the root's object.
    void KeepRootSymbol(QORSymbolicLink& link, QORLinkSolver& solver, const QORTyxRelationMetaData& metaData,
                        int index);
    bool NamesOwnDocument(const QORLinkName& name) const;
    QORLinkSolver* CreateInnerSolver(const QORLinkName& name, const _SEQUENCE_octet& functionCall) const;

    void AddPointingDocument(QORDocument* pointing);
    void RemovePointingDoc(QORDocument* pointing);
    /// Whether the document is a root of the session's end, which removes every document by force.
    bool IsRemovedWithTheSession() const;
    void TearDown();
    void DetachFromDocuments();
    void DetachFromVirtualObjects();

    // The flags come first, where they fill the end of the base.
    bool m_isInjectionSource;
    bool m_isLastVersion = true;
    bool m_isRemoved = false;
    QORDocument* m_document;
    std::unique_ptr<QORDocIdTable> m_docIds;
    std::unique_ptr<QORLinkSolverTable> m_solvers;
    QORSymbolPropertyTable m_symbolsBySolver;
    /// Links into one document come one after the other, and each would find the same root solver and symbol again.
    /// Forgotten whenever a symbol enters or leaves; the solver table's count of changes tells when it no longer holds.
    struct KeptRoot {
        QORSymbolProperty* symbol = nullptr;
        const QORTyxRelationMetaData* metaData = nullptr;
        const QORBaseUnknown* object = nullptr;  ///< that the root pointed at
        std::uint64_t solverChanges = 0;
    } m_keptRoot;
    std::vector<QORSymbolProperty*> m_symbols;  // each holds a reference until its `remove`
    QORSysSet m_pointingVOs;
    QORSysSet m_pointedVOs;
    std::unique_ptr<QORQuvSet<QORDocument*>> m_pointedDocuments;
    std::unique_ptr<QORQuvSet<QORDocument*>> m_pointingDocuments;
    std::vector<QORDocument*> m_documentsToSave;
    _SEQUENCE_octet m_lastName;
    _SEQUENCE_octet m_savedName;
    std::unique_ptr<QORTyxLinkFactory> m_linkFactory;
    std::unique_ptr<QORContainerTable> m_containerTable;
    std::unique_ptr<QORDocPropPhaseOneStreamData> m_phaseOneData;
    std::optional<MarshallingParameters> m_marshallingParameters;
    // Made with the first intent: only the reading of a file of the older form leaves any.
    std::unique_ptr<std::unordered_map<std::uint32_t, QORRef<QORTyxUniversalLinkImpl>>> m_privatePartIntents;
};

/// The same operations of the pointing document's link table, which is made when missing.
void CreateDocLinkRelation(QORDocument* pointing, QORDocument* pointed, bool toSave);
void RemoveDocLinkRelation(QORDocument* pointing, QORDocument* pointed, bool toSave);
