#include "varnholt/platform/components/QORComponentIdHashTable.h"

#include "varnholt/platform/components/QORComponentIdVisitor.h"

HRESULT QORComponentIdHashTable::Insert(const QORComponentId& component)
{
    if (!component)
        return E_INVALIDARG;
    if (!m_members.insert(component).second)
        return S_FALSE;
    m_order.push_back(component);
    return S_OK;
}

void QORComponentIdHashTable::Visit(QORComponentIdVisitor& visitor) const
{
    for (std::size_t i = 0; i < m_order.size(); ++i) {
        if (!visitor.Visit(QORComponentId(m_order[i])))  // a copy: an insertion moves the elements
            return;
    }
}

void QORComponentIdHashTable::RemoveAll()
{
    m_order.clear();
    m_members.clear();
}
