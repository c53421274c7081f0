#pragma once

#include "varnholt/relations/model/QORTyxRelationInterface.h"

// The two relations of a contextual link. A valid input relation has exactly one valid context relation.

/// Points at the place in which an input is used.
class QORTyxContextRelation final : public QORTyxRelationImpl {
public:
    QORTyxContextRelation(const QORComponentId& pointed, const QORTyxRelationMetaData& metaData, std::uint32_t inputId,
                          Origin origin, QORTyxComponentLinkTable& linkTable);

    ContextualType GetContextualType() const override { return Context; }
    QORTyxRelationInterface* GetInputRelation() const override { return m_input; }
    QORComponentId GetInputPointedComponent() const override;
    bool IsSameRelation(const QORTyxRelationInterface& other) const override;

private:
    std::uint32_t GetHashSalt() const override { return m_inputId; }
    void SetRelationTable(QORTyxComponentRelationTable* table) override;
    /// It stays without an input when that id is not one of an input relation.
    void BindInputRelation() override;

    std::uint32_t m_inputId;
    QORTyxRelationInterface* m_input = nullptr;
};

/// Points at what is used. Its contextual role is the role of the link that uses it.
class QORTyxInputRelation final : public QORTyxRelationImpl {
public:
    QORTyxInputRelation(const QORComponentId& pointed, const QORTyxRelationMetaData& metaData,
                        QORUnicodeString contextualRole, Origin origin, QORTyxComponentLinkTable& linkTable);

    ContextualType GetContextualType() const override { return Input; }
    std::unique_ptr<QORTyxRelationIterator>
    GetContextRelations(const QORPLMRelationFilter* filter = nullptr) const override;
    QORComponentId GetInputPointedComponent() const override;
    bool IsSameRelation(const QORTyxRelationInterface& other) const override;

    void AddContextRelation(QORTyxContextRelation& context) { m_contexts.push_back(&context); }

private:
    std::uint32_t GetHashSalt() const override { return m_contextualRole.ComputeHashKey(); }
    void SetRelationTable(QORTyxComponentRelationTable* table) override;

    QORUnicodeString m_contextualRole;
    std::vector<QORTyxRelationInterface*> m_contexts;
};
