#pragma once

#include "varnholt/platform/components/QORPLMSemanticRelation.h"

class QORTyxExternalsDictionaryCacheEntry;

/// Stored relations that have one role and category. It owns none of them.
class QORPLMSemanticRelationByRMD {
public:
    void Append(QORPLMSemanticRelation* relation) { m_relations.Append(relation); }
    const QORListPtrQORPLMSemanticRelation& GetRelations() const { return m_relations; }
    /// The first of those with the largest id; null when none has an id.
    QORPLMSemanticRelation* GetSRWithHighestIDRel() const;

private:
    QORListPtrQORPLMSemanticRelation m_relations;
};

/// Holds the stored relations of a component against what its type declares.
class QORTyxRelationalCheckAndRecovery {
public:
    /// The list must outlive this object.
    QORTyxRelationalCheckAndRecovery(QORPLMID owner, const QORListPtrQORPLMSemanticRelation& relations);

    /// Runs the check. With `recover`, and for a type in light mode, also gathers the relations that may stay.
    HRESULT RecoverSRs(bool recover);
    bool IsValid() const { return m_valid; }
    /// Some of the given relations; null when none was gathered.
    const QORListPtrQORPLMSemanticRelation* GetRecoveredSRs() const
    {
        return m_recovered.IsEmpty() ? nullptr : &m_recovered;
    }

private:
    bool HaveOwnIdsAndOneContext() const;
    void KeepDeclared(const QORTyxExternalsDictionaryCacheEntry& entry);

    QORPLMID m_owner;
    const QORListPtrQORPLMSemanticRelation& m_relations;
    QORListPtrQORPLMSemanticRelation m_recovered;
    bool m_valid = true;
};
