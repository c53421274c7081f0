#pragma once

#include "varnholt/platform/components/QORPLMSemanticRelation.h"

#include <memory>

class QORComponentId;
class QORPLMIDCompatibilityActor;
class QORTyxComponentTablesMediator;
class QORTyxRelationInterface;

/// Where the relations of a component go. It is told `Open`, `Export` and `Close`, or `Abort` after a failure.
class QORTyxRelationalExportFormat {
public:
    [[nodiscard]] virtual HRESULT Open() = 0;
    /// `first` starts the chain of all the relations, of any state; it is null when there is none.
    [[nodiscard]] virtual HRESULT Export(QORTyxRelationInterface* first, QORTyxComponentTablesMediator& mediator,
                                         const QORComponentId& component) = 0;
    [[nodiscard]] virtual HRESULT Close() = 0;
    virtual void Abort() = 0;

protected:
    ~QORTyxRelationalExportFormat() = default;

    /// What `Abort` reports in the development stage.
    static void ReportAbort(const char* formatName);
};

/// Where the relations of a component come from. It reads them once, and keeps them.
class QORTyxRelationalImportFormat {
public:
    virtual ~QORTyxRelationalImportFormat() = default;

    /// S_FALSE when that is done already. The type is the component's. After a failure nothing is kept.
    [[nodiscard]] HRESULT Init(const QORUnicodeString& typeName);
    /// Null when nothing was read.
    const QORListPtrQORPLMSemanticRelation* GetSRList() const;

    /// Not owned; it sees the identifiers that are read.
    void SetCompatibilityActor(QORPLMIDCompatibilityActor* actor) { m_actor = actor; }
    QORPLMIDCompatibilityActor* GetCompatibilityActor() const { return m_actor; }

protected:
    QORTyxRelationalImportFormat() = default;
    /// Over a list that stays the caller's.
    explicit QORTyxRelationalImportFormat(const QORListPtrQORPLMSemanticRelation& relations)
        : m_relations(&relations)
    {
    }

    [[nodiscard]] virtual HRESULT BuildSRList(const QORUnicodeString& typeName) = 0;
    /// The list to fill, made on first use. The format deletes what it holds.
    QORListPtrQORPLMSemanticRelation& OwnList();

private:
    std::unique_ptr<varnholt::OwnedSemanticRelations> m_owned;
    const QORListPtrQORPLMSemanticRelation* m_relations = nullptr;
    QORPLMIDCompatibilityActor* m_actor = nullptr;
    bool m_initialized = false;
};

/// Fills the caller's list, which must be empty, with relations that the caller deletes. A context relation travels
/// inside its input relation.
class QORTyxRelationalExportFormat_SRList final : public QORTyxRelationalExportFormat {
public:
    explicit QORTyxRelationalExportFormat_SRList(QORListPtrQORPLMSemanticRelation& relations)
        : m_relations(relations)
    {
    }

    [[nodiscard]] HRESULT Open() override;
    [[nodiscard]] HRESULT Export(QORTyxRelationInterface* first, QORTyxComponentTablesMediator& mediator,
                                 const QORComponentId& component) override;
    [[nodiscard]] HRESULT Close() override { return S_OK; }
    void Abort() override { ReportAbort("SRList"); }

private:
    QORListPtrQORPLMSemanticRelation& m_relations;
};

/// Hands out the caller's list, and deletes nothing.
class QORTyxRelationalImportFormat_SRList final : public QORTyxRelationalImportFormat {
public:
    explicit QORTyxRelationalImportFormat_SRList(const QORListPtrQORPLMSemanticRelation& relations)
        : QORTyxRelationalImportFormat(relations)
    {
    }

private:
    [[nodiscard]] HRESULT BuildSRList(const QORUnicodeString&) override { return S_OK; }
};
