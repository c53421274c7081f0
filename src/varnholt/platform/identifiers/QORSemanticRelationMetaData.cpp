/*
 * Describes a relation by its type, type name, role and category, of which only role and category
 * count for equality and hashing.
 */
#include "varnholt/platform/identifiers/QORSemanticRelationMetaData.h"

QORSemanticRelationMetaData::QORSemanticRelationMetaData(QORPLMTypeH plmType, QORUnicodeString typeName,
                                                         QORUnicodeString role, QORUnicodeString category)
    : m_plmType(std::move(plmType))
    , m_typeName(std::move(typeName))
    , m_role(std::move(role))
    , m_category(std::move(category))
{
}

// Leaves the PLM type null.
QORSemanticRelationMetaData::QORSemanticRelationMetaData(QORUnicodeString typeName, QORUnicodeString role,
                                                         QORUnicodeString category)
    : QORSemanticRelationMetaData({}, std::move(typeName), std::move(role), std::move(category))
{
}

void QORSemanticRelationMetaData::GetRoleAndCategory(QORUnicodeString& role, QORUnicodeString& category) const
{
    role = m_role;
    category = m_category;
}

QORUnicodeString QORSemanticRelationMetaData::ToString() const
{
    // The comma goes with the name: an empty name, role A and category B give (A,B).
    return "(" + (m_typeName.IsNull() ? m_typeName : m_typeName + ",") + m_role + "," + m_category + ")";
}

bool QORSemanticRelationMetaData::operator==(const QORSemanticRelationMetaData& other) const
{
    return m_role == other.m_role && m_category == other.m_category;
}

// Must use no field that operator== leaves out, or equal keys could hash apart. The factor makes
// order count: hashes 10 and 5 give 315, swapped 165.
std::size_t QORSemanticRelationMetaData::ComputeHashKey() const
{
    return std::size_t{m_role.ComputeHashKey()} * 31 + m_category.ComputeHashKey();
}
