#include "varnholt/platform/object/QORHandle.h"

#include "varnholt/platform/object/QORBaseUnknown.h"

QORBaseUnknown_var::QORBaseUnknown_var(const QORBaseUnknown* object)
    : m_object(QORAddRefed(const_cast<QORBaseUnknown*>(object)))
{
}

QORBaseUnknown_var::QORBaseUnknown_var(const QORBaseUnknown_var& other)
    : QORBaseUnknown_var(other.m_object)
{
}

QORBaseUnknown_var::~QORBaseUnknown_var()
{
    if (m_object)
        m_object->Release();
}

QORBaseUnknown_var QORBaseUnknown_var::Adopt(QORBaseUnknown* object)
{
    QORBaseUnknown_var handle;
    handle.m_object = object;
    return handle;
}

bool QORBaseUnknown_var::IsAlive() const
{
    return m_object && !m_object->IsNull();
}

void QORBaseUnknown_var::CastTo(const QORBaseUnknown* object, const IID& interfaceId)
{
    void* answer = nullptr;
    if (object && SUCCEEDED(const_cast<QORBaseUnknown*>(object)->QueryInterface(interfaceId, &answer)))
        m_object = static_cast<QORBaseUnknown*>(answer);
}

bool operator==(const QORBaseUnknown_var& a, const QORBaseUnknown_var& b)
{
    return QORComCmp(a.m_object, b.m_object);
}

std::size_t std::hash<QORBaseUnknown_var>::operator()(const QORBaseUnknown_var& handle) const noexcept
{
    return reinterpret_cast<std::size_t>(QORImplOf(handle.Get()));
}
