#pragma once

#include "varnholt/platform/identifiers/QORPLMTypeH.h"
#include "varnholt/platform/object/Result.h"

/// What kind of relation a relation is. Two are equal on their role and their category alone.
class QORSemanticRelationMetaData {
public:
    QORSemanticRelationMetaData() = default;
    QORSemanticRelationMetaData(QORPLMTypeH plmType, QORUnicodeString typeName, QORUnicodeString role,
                                QORUnicodeString category);
    QORSemanticRelationMetaData(QORUnicodeString typeName, QORUnicodeString role, QORUnicodeString category);

    const QORPLMTypeH& GetPLMType() const { return m_plmType; }
    /// The type name of the relation; often empty.
    const QORUnicodeString& GetType() const { return m_typeName; }
    const QORUnicodeString& GetRole() const { return m_role; }
    const QORUnicodeString& GetCategory() const { return m_category; }
    void GetRoleAndCategory(QORUnicodeString& role, QORUnicodeString& category) const;

    /// "(name,role,category)", without the name when it is empty.
    QORUnicodeString ToString() const;

    bool operator==(const QORSemanticRelationMetaData& other) const;
    std::size_t ComputeHashKey() const;

private:
    QORPLMTypeH m_plmType;
    QORUnicodeString m_typeName;
    QORUnicodeString m_role;
    QORUnicodeString m_category;
};

template <>
struct std::hash<QORSemanticRelationMetaData> {
    std::size_t operator()(const QORSemanticRelationMetaData& metaData) const { return metaData.ComputeHashKey(); }
};
