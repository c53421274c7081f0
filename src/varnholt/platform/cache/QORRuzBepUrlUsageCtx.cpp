/*
 * Carries what is needed to open one stream: a resource and the holder that will receive its
 * connection. The constructor settles the holder once, and the loading context adds value
 * equality, with `Hash` and `Cmp` reading the same resource fields so that they agree.
 */
#include "varnholt/platform/cache/QORRuzBepUrlUsageCtx.h"

#include <compare>
#include <tuple>

namespace {

// The stamp leads, so contexts with different stamps are ordered by it alone: stamp 3 sorts before
// stamp 5 whatever their addresses.
auto OrderOf(const QORRuzResourceReference& resource)
{
    const QORHovUrl& url = resource.url;
    return std::tuple(resource.stamp, url.GetText().View(), url.GetProtocol().View(), url.GetLocation().View(),
                      resource.lateType.View());
}

}  // namespace

// The accessors dereference the holder unchecked, so a null one is replaced here; the other
// constructor delegates to this one.
QORRuzBepUrlUsageCtx::QORRuzBepUrlUsageCtx(QORRuzResourceReference resource, QORRuzHovURLConnectionHolder* holder)
    : m_resource(std::move(resource))
    , m_holder(holder ? holder : QORMakeRef<QORRuzHovURLConnectionHolder>())
{
}

QORRuzBepUrlUsageCtx::QORRuzBepUrlUsageCtx(const QORHovUrl& url, int stamp, const QORUnicodeString& lateType,
                                           QORRuzHovURLConnectionHolder* holder)
    : QORRuzBepUrlUsageCtx({url, stamp, lateType}, holder)
{
}

// Both outputs are overwritten even when the address is unset and the result is E_FAIL.
HRESULT QORRuzBepUrlUsageCtx::GetUrlToBeOpened(QORHovUrl& url, int& stamp) const
{
    url = m_resource.url;
    stamp = m_resource.stamp;
    return url.IsSet() ? S_OK : E_FAIL;
}

// Stream size and caching flag stay out, because `Cmp` ignores them and equal contexts must hash
// alike.
unsigned QORRuzBepUrlUsageLoadingCtx::Hash() const
{
    const QORRuzResourceReference& resource = GetResource();
    return static_cast<unsigned>(resource.url.Hash()) ^ resource.lateType.ComputeHashKey()
           ^ static_cast<unsigned>(resource.stamp);
}

int QORRuzBepUrlUsageLoadingCtx::Cmp(const QORQuvSharable& other) const
{
    const auto* context = dynamic_cast<const QORRuzBepUrlUsageLoadingCtx*>(&other);
    if (!context)
        return QORQuvSharable::Cmp(other);
    const auto order = OrderOf(GetResource()) <=> OrderOf(context->GetResource());
    // `is_gt` converts to 1 or 0, so the result is -1, 0 or 1.
    return std::is_lt(order) ? -1 : std::is_gt(order);
}

QORRuzBepNoCacheUrlUsageSavingCtx::QORRuzBepNoCacheUrlUsageSavingCtx(const QORHovUrl& url, int stamp,
                                                                     const QORUnicodeString& lateType,
                                                                     QORRuzHovURLConnectionHolder* holder,
                                                                     QORHovUrl indexUrl)
    : QORRuzBepUrlUsageSavingCtx(url, stamp, lateType, holder)
    , m_indexUrl(std::move(indexUrl))
{
}
