/*
 * Builds up the path of one relation, element by element, in a body shared by its copies, until an
 * assistant freezes it.
 */
#include "varnholt/relations/transfer/QORTyxRelationTransferSubRelationship.h"

#include "varnholt/platform/errors/Assertions.h"

using SubRelationship = QORTyxRelationTransferSubRelationship;

SubRelationship::QORTyxRelationTransferSubRelationship(const QORUnicodeString& dictionaryName, unsigned position)
    : m_body(std::make_shared<Impl>(Impl{dictionaryName, position}))
{
}

SubRelationship::Impl& SubRelationship::Body() const
{
    QOR_ASSERT_TEXT(m_body, "_ImplUsage");
    return *m_body;
}

HRESULT SubRelationship::Append(const QORPLMID& element, const QORQuvAny& description)
{
    if (!m_body)
        return E_UNEXPECTED;
    QOR_ASSERT_TEXT(!m_body->frozen, "!_Frozen");
    if (!element.IsSimple())
        return E_INVALIDARG;
    // The path comes first: if it refuses the element, no description is added, and the two stay
    // equally long, as readers that index both require.
    QOR_RETURN_IF_FAILED(m_body->path.Append(element.GetLastElement()));
    m_body->descriptions.push_back(description);
    return S_OK;
}
