/*
 * Implements the two sides of a contextual relation. A context relation knows its input by
 * identifier and looks it up in the relation table when BindInputRelation is called, which also
 * registers it with the input. After that each side can give the component that the other points
 * to. Both add their own field to the comparison of relations and copy it into the properties when
 * the table is set.
 */
#include "varnholt/relations/model/QORTyxContextRelation.h"

#include "varnholt/relations/model/QORTyxRelationIterator.h"
#include "varnholt/relations/model/QORTyxRelationProperties.h"
#include "varnholt/relations/tables/QORTyxComponentRelationTable.h"

QORTyxContextRelation::QORTyxContextRelation(const QORComponentId& pointed, const QORTyxRelationMetaData& metaData,
                                             std::uint32_t inputId, Origin origin, QORTyxComponentLinkTable& linkTable)
    : QORTyxRelationImpl(pointed, metaData, true, 0, origin, linkTable)
    , m_inputId(inputId)
{
    // Zero does not identify an input relation.
    QOR_ASSERT_TEXT(inputId != 0, "iInputID");
    ComputeHashKey();
}

QORComponentId QORTyxContextRelation::GetInputPointedComponent() const
{
    // An input that is not bound yet, or no longer valid, gives an empty identifier.
    const bool isValid = m_input && m_input->GetLifeCycleState() == Valid;
    return isValid ? m_input->GetDynamicPointedComponentResolvedInSession() : QORComponentId();
}

bool QORTyxContextRelation::IsSameRelation(const QORTyxRelationInterface& other) const
{
    // The cast is reached only after the base comparison has succeeded. Two relations that agree
    // there but have inputs 7 and 9 are different.
    return QORTyxRelationImpl::IsSameRelation(other)
           && m_inputId == static_cast<const QORTyxContextRelation&>(other).m_inputId;
}

void QORTyxContextRelation::SetRelationTable(QORTyxComponentRelationTable* table)
{
    QORTyxRelationImpl::SetRelationTable(table);
    Properties().linkedId = m_inputId;
}

// May be called again at any time: once bound, it returns at once, so the input never gets the
// same context twice from here. If the table has no input relation under the identifier yet,
// nothing changes and a later call can still bind.
void QORTyxContextRelation::BindInputRelation()
{
    if (m_input || !GetRelationTable())
        return;
    if (auto* const input = dynamic_cast<QORTyxInputRelation*>(GetRelationTable()->GetRelationById(m_inputId))) {
        input->AddContextRelation(*this);
        m_input = input;
    }
}

QORTyxInputRelation::QORTyxInputRelation(const QORComponentId& pointed, const QORTyxRelationMetaData& metaData,
                                         QORUnicodeString contextualRole, Origin origin,
                                         QORTyxComponentLinkTable& linkTable)
    : QORTyxRelationImpl(pointed, metaData, true, 0, origin, linkTable)
    , m_contextualRole(std::move(contextualRole))
{
    ComputeHashKey();
}

std::unique_ptr<QORTyxRelationIterator>
QORTyxInputRelation::GetContextRelations(const QORPLMRelationFilter* filter) const
{
    // Works on a copy, so the filter does not touch the contexts held by the input.
    std::vector<QORTyxRelationInterface*> contexts = m_contexts;
    std::erase_if(contexts, [&](const QORTyxRelationInterface* context) { return !context->MatchesFilter(filter); });
    return std::make_unique<QORTyxRelationIterator>(std::move(contexts));
}

QORComponentId QORTyxInputRelation::GetInputPointedComponent() const
{
    // Only the first context counts. The iterator is gone after this line, but the pointer is to
    // the relation itself, which the iterator does not own.
    const QORTyxRelationInterface* const context = GetContextRelations()->Next();
    return context ? context->GetDynamicPointedComponentResolvedInSession() : QORComponentId();
}

bool QORTyxInputRelation::IsSameRelation(const QORTyxRelationInterface& other) const
{
    return QORTyxRelationImpl::IsSameRelation(other)
           && m_contextualRole == static_cast<const QORTyxInputRelation&>(other).m_contextualRole;
}

void QORTyxInputRelation::SetRelationTable(QORTyxComponentRelationTable* table)
{
    QORTyxRelationImpl::SetRelationTable(table);
    Properties().SetContextualRole(m_contextualRole);
}
