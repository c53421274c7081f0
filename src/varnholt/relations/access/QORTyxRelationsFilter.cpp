/*
 * Tests a relation against a list of conditions, each a mask, an orientation or a text to match.
 * Every constructor makes one condition, `operator&&` merges those of another filter, and
 * `Evaluate` runs through them until one gives something other than S_OK.
 */
#include "varnholt/relations/access/QORTyxRelationsFilter.h"

#include "varnholt/naming/meta_data/QORTyxRelationMetaData.h"
#include "varnholt/relations/model/QORTyxRelationInterface.h"
#include "varnholt/relations/model/QORTyxRelationProperties.h"

namespace {

const QORUnicodeString& TextOf(const QORTyxRelationInterface& relation,
                               QORTyxRelationsFilter::FilterAttributeName attribute)
{
    const QORTyxRelationMetaData& metaData = relation.GetRelationMetaData();
    if (attribute == QORTyxRelationsFilter::Category)
        return metaData.GetCategory();
    const bool nls = attribute == QORTyxRelationsFilter::NLSRole;
    if (relation.GetContextualType() == QORTyxRelationInterface::Input)
        return relation.Properties().GetContextualRole(metaData.GetCategory(), nls);
    return nls ? metaData.GetNLSRole() : metaData.GetRole();
}

}  // namespace

// The braces make a list of one condition; with parentheses the number would be taken as the
// vector's size.
QORTyxRelationsFilter::QORTyxRelationsFilter(unsigned mask)
    : m_conditions{mask}
{
}

QORTyxRelationsFilter::QORTyxRelationsFilter(QORTyxRelationOrientation orientation)
    : m_conditions{orientation}
{
}

QORTyxRelationsFilter::QORTyxRelationsFilter(FilterAttributeName attribute, const QORUnicodeString& value)
    : m_conditions{TextCondition{attribute, value}}
{
}

QORTyxRelationsFilter& QORTyxRelationsFilter::operator&&(const QORTyxRelationsFilter& other)
{
    // Inserting a vector's own range into itself is undefined, and repeating the conditions would
    // change no verdict.
    if (&other != this)
        m_conditions.insert(m_conditions.begin(), other.m_conditions.begin(), other.m_conditions.end());
    return *this;
}

HRESULT QORTyxRelationsFilter::Evaluate(const QORTyxRelationInterface& relation) const
{
    for (const QORTyxRelationsCondition& condition : m_conditions) {
        // S_FALSE is a success code, hence the comparison with S_OK. The order counts: `a && b`
        // tests b first, so an error from b hides a rejection by a.
        if (const HRESULT verdict = Evaluate(condition, relation); verdict != S_OK)
            return verdict;
    }
    return S_OK;
}

HRESULT QORTyxRelationsFilter::Evaluate(const QORTyxRelationsCondition& condition,
                                        const QORTyxRelationInterface& relation)
{
    if (const auto* const text = std::get_if<TextCondition>(&condition))
        return YesOrNo(TextOf(relation, text->attribute) == text->value);
    if (const auto* const orientation = std::get_if<QORTyxRelationOrientation>(&condition))
        return YesOrNo(relation.GetRelationMetaData().GetOrientation() == *orientation);
    // Only the lowest bit counts: a mask of 3 tests the display, while 2 gives E_UNEXPECTED.
    return std::get<unsigned>(condition) & kDisplayable ? YesOrNo(relation.IsUIDisplayable()) : E_UNEXPECTED;
}
