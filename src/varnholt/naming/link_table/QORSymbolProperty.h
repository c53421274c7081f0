#pragma once

#include "varnholt/naming/link_table/QORISymbolProperty.h"
#include "varnholt/naming/link_table/QORLinkCounter.h"
#include "varnholt/platform/object/QORRef.h"

#include <cstdint>
#include <memory>

class QORDocument;
class QORDocumentEntity;
class QORDocumentProperty;
class QORIBindParameters;
class QORIxoRelation;
class QORLinkName;
class QORLinkSolver;
class QOROctetArray;
class QORSymbolicLink;
class QORTyxLifeCyclePointedObject;
class QORTyxRelationMetaData;
class QORTyxVO;

QOR_HANDLE(QORILinkableObject);

/// One pointed root of a link table, as seen with one relation meta data: its solver, its index, and how many links
/// use it. Every change of a count is mirrored on the entity of the pointed document.
class QORSymbolProperty final : public QORISymbolProperty, public QORLinkCounter {
    QOR_CLASS(QORSymbolProperty, QORISymbolProperty);

public:
    /// The version of the stored record.
    static int GetLastVersion() { return 2; }

    ~QORSymbolProperty() override;

    /// Lets go of the solver and gives back the link table's reference. Later calls do nothing.
    void remove();
    bool IsNull() const override { return m_isRemoved; }

    [[nodiscard]] HRESULT GetPointedFileName(QORUnicodeString& fileName) override;
    [[nodiscard]] HRESULT GetName_B(_SEQUENCE_octet& name) override;
    _SEQUENCE_octet GetName_B() override;
    _SEQUENCE_octet GetStoredName_B() override;
    int NeedToSavePointed() override;
    [[nodiscard]] HRESULT AddRefForLock() override;
    [[nodiscard]] HRESULT ReleaseForLock() override;
    [[nodiscard]] HRESULT GetPointedDocId(QORIDocId** docId) override;

    /// None of these adds a reference. Once the symbol is removed, only its meta data are left.
    QORLinkSolver* GetSolver() const;
    QORDocumentProperty* GetDocProp() const { return m_table; }
    const QORTyxRelationMetaData* GetRelationMetaData() const { return m_metaData; }
    /// The pointed document, when it is loaded.
    QORDocument* GetDocument() const;
    QORDocumentEntity* GiveDocumentEntity() const;
    QORSymbolicLink* GiveSymbolicLink() const;

    int GetIndex() const { return m_index; }
    /// Once only.
    void SetIndex(int index);
    std::uint32_t GetRelationId() const { return m_relationId; }
    void SetRelationId(std::uint32_t id) { m_relationId = id; }
    void UnsetRelationId() { m_relationId = 0; }

    /// Binds the object that the relative part of `name` designates below the root.
    [[nodiscard]] HRESULT Bind(QORILinkableObject_var& object, const QORLinkName& name, QORIBindParameters* parameters);
    /// Binds the root without loading anything.
    [[nodiscard]] HRESULT BindInSession();
    bool IsBound() const;
    bool GetBrokenLink() const;
    /// Only clearing has an effect: the solver may try again, and a missing document is sought anew.
    void SetBrokenLink(bool broken);
    /// Not supported: calling it breaks the contract.
    void DynamicBindingUpdate(QORIxoRelation* relation, QORLinkSolver* solver);

    /// Changes the counts of `mode` by `delta`, and with `save` their save counts too. E_FAIL when a session reference
    /// finds no target in session. When a count would go negative, none changes: E_FAIL, or S_FALSE with `save`.
    [[nodiscard]] HRESULT SetRefForLink(QORLinkRefMode mode, bool save, int delta);
    /// In a table of an older version a session reference is a persistent one too.
    void ComputeAddReleaseMode(QORLinkRefMode mode, bool& session, bool& persistent) const;
    /// Whether a reference of both kinds counts as a persistent one and a session one taken in turn would: not in a
    /// table of an older version, nor while the counts are traced, each change in an entry of its own.
    bool CountsBothAsEach() const;
    /// S_FALSE when the link table is of an older version, whose counts are not reliable.
    [[nodiscard]] HRESULT GetLinkCounter(int& count, QORLinkCountKind kind, bool save) const;
    /// Sets a count from outside. A persistent count of 0 marks the symbol to clean, until the next reference.
    [[nodiscard]] HRESULT SetLinkCounter(int count, QORLinkCountKind kind, bool save);
    void SetCount(std::int32_t value, QORLinkCountKind kind, bool save) override;
    /// Tells the version of the record that the symbol was read from.
    void SetVersion(int version);

    /// Whether the symbol is written with the document.
    bool ToBeStreamed() const;
    /// The complete name, with a reference for the caller.
    [[nodiscard]] HRESULT GetNameForSave(QOROctetArray*& name);

    bool ToClean() const { return m_toClean; }
    bool GetPointedToSave() const { return m_pointedToSave; }
    bool GetGhostSymbolStatus() const { return m_isGhost; }
    /// The low bit of the octet counts.
    void SetGhostSymbolStatus(const unsigned char& isGhost) { m_isGhost = (isGhost & 1) != 0; }
    bool GetStreamToPLMStatus() const { return m_streamToPlm; }
    /// The low bit of the octet counts.
    void SetStreamToPLMStatus(const unsigned char& streamToPlm) { m_streamToPlm = (streamToPlm & 1) != 0; }

private:
    friend class QORDocumentProperty;

    QORSymbolProperty(QORLinkSolver& solver, const QORTyxRelationMetaData& metaData, bool pointedToSave,
                      QORDocumentProperty& table);

    void OnSessionValuate() override;
    void OnSessionRelease() override;

    void CheckStreamRole();
    /// `entity` is that of the pointed document, whose sums follow the counts.
    bool CountLinks(bool persistent, bool session, bool save, int delta, QORDocumentEntity* entity);
    /// Whether every concerned count takes `delta` and no count is to be logged.
    bool TakesEveryCount(bool persistent, bool session, bool save, int delta) const;
    void CountUnits(QORLinkCountKind kind, bool save, int delta, QORDocumentEntity* entity);
    /// The counts of a reference that each of them takes.
    void CountEach(bool persistent, bool session, bool save, int delta, QORDocumentEntity* entity);
    /// After the counts took a reference: a counted symbol is no longer to be cleaned.
    void NoteCounted(bool counted, const QORDocumentEntity* entity);
    /// Whether the session counts of the symbol and of the entity are above 0 and stay so after that change of the
    /// session count, so that a transaction would tell nobody.
    bool IsQuiet(int sessionDelta, const QORDocumentEntity& entity) const;
    /// Undoes those that it changed when one refuses.
    bool CountUnitsInTurn(bool persistent, bool session, bool save, int delta, QORDocumentEntity* entity);
    /// Commits this symbol's transaction and the entity's while holding both. Apart from the commit that needs no
    /// holding, which nearly every reference of a link makes.
    [[gnu::noinline]] void CommitHeld(QORDocumentEntity* entity);
    bool IncUnitCount(QORLinkCountKind kind, bool save, int delta, QORDocumentEntity* entity);
    QORTyxVO* GetVO() const;
    QORTyxVO& RequireVO() const;
    QORTyxLifeCyclePointedObject* GetLifeCyclePointedObject();

    QORRef<QORLinkSolver> m_solver;
    QORDocumentProperty* m_table;
    const QORTyxRelationMetaData* m_metaData;
    std::unique_ptr<QORTyxLifeCyclePointedObject> m_lockHolder;
    int m_index = 0;
    std::uint32_t m_relationId = 0;
    bool m_pointedToSave;
    bool m_isRemoved = false;
    bool m_toClean = false;
    bool m_isGhost = false;
    bool m_streamToPlm = false;
    bool m_isInUnexpectedRole = false;
};
