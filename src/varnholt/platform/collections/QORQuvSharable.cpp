#include "varnholt/platform/collections/QORQuvSharable.h"

#include "varnholt/platform/collections/QORSysSimpleHashTable.h"

#include <functional>

HRESULT QORQuvSharable::QueryInterface(const IID&, void** answer)
{
    if (!answer)
        return E_INVALIDARG;
    *answer = nullptr;
    return E_NOINTERFACE;
}

unsigned QORQuvSharable::AddRef()
{
    return m_count.fetch_add(1, std::memory_order_relaxed) + 1;
}

unsigned QORQuvSharable::Release()
{
    const unsigned count = m_count.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0)
        delete this;
    return count;
}

unsigned QORQuvSharable::Hash() const
{
    return QORSimpleHashIt(this);
}

int QORQuvSharable::Cmp(const QORQuvSharable& other) const
{
    if (this == &other)
        return 0;
    return std::less<>()(this, &other) ? -1 : 1;
}
