/*
 * Joins, compares and cuts component paths element by element, and replaces relations or contexts
 * that can no longer be accessed. ComputePrefix and CutPrefix copy the elements before they write,
 * which lets the output be one of the inputs. Both Renew overloads go through RenewWith and differ
 * only in the lookup on the new descriptor.
 */
#include "varnholt/reroute/user_actions/QORUFOSupport.h"

#include "varnholt/relations/access/QORTyxOutputRelation.h"

#include <algorithm>

using Path = std::vector<QORComponentId>;

namespace {

template <class Object, class Finder>
Object* RenewWith(Object* object, varnholt::HeldDescriptors& held, Finder find)
{
    if (object->CanAccess())
        return object;
    const auto descriptor =
        QORTyxLinksAndRelationsDescriptorImpl::GetLinksAndRelationsDescriptorImpl(object->GetPointingComponent());
    // Without a descriptor, or a counterpart in it, the caller gets its own object back, which may
    // still be one that cannot be accessed.
    Object* const renewed = descriptor ? find(*descriptor) : nullptr;
    if (!renewed)
        return object;
    held.Insert(descriptor);
    return renewed;
}

}  // namespace

HRESULT QORUFOSupport::ApplyPrefix(QORComponentId& result, const QORComponentId& path, const QORComponentId& prefix)
{
    QOR_ASSERT(path && prefix);  // the caller's contract
    return QORComponentId::GetComplexId_({prefix, path}, result);
}

HRESULT QORUFOSupport::ComputePrefix(const QORComponentId& first, const QORComponentId& second, QORComponentId& prefix)
{
    Path longer = first.GetElementaryPath();
    Path shorter = second.GetElementaryPath();
    if (longer.size() < shorter.size())
        longer.swap(shorter);
    if (shorter.empty() || longer.size() == shorter.size())
        return E_INVALIDARG;

    // From the first place of the other's first element, the deeper path goes on as the other does for as long as it
    // lasts: it may stop before the other ends, but not go beyond it or differ from it.
    const auto tail = std::ranges::find(longer, shorter.front());
    // For a, c, x and c, d the comparison stops at x and the paths are refused; a, c, d, e is
    // refused at e, where the other has run out. A match at the very front fails too, since the
    // deeper path has more elements, so the prefix is never empty.
    if (tail == longer.end() || std::mismatch(tail, longer.end(), shorter.begin(), shorter.end()).first != longer.end())
        return E_INVALIDARG;
    return QORComponentId::GetComplexId_({longer.begin(), tail}, prefix);
}

HRESULT QORUFOSupport::CutPrefix(const QORComponentId& path, const QORComponentId& prefix, QORComponentId& result)
{
    QOR_ASSERT(path);  // the caller's contract
    const Path elements = path.GetElementaryPath();
    const Path cut = prefix.GetElementaryPath();
    // The sizes go first, because std::equal would read past the end of a shorter path. From a, b,
    // c the prefix a, b leaves c.
    if (cut.size() >= elements.size() || !std::equal(cut.begin(), cut.end(), elements.begin()))
        return E_INVALIDARG;
    return QORComponentId::GetComplexId_({elements.begin() + cut.size(), elements.end()}, result);
}

QORTyxRelationContext* QORUFOSupport::FindRelationContext(const QORListPtr<QORTyxOutputRelation>& relations)
{
    for (const QORTyxOutputRelation* relation : relations) {
        QORTyxRelationContext* context = nullptr;
        // Another success code, such as S_FALSE, moves on to the next relation.
        if (relation->GetContext(context) == S_OK)
            return context;
    }
    return nullptr;
}

QORTyxOutputRelation* QORUFOSupport::Renew(QORTyxOutputRelation* relation, varnholt::HeldDescriptors& held)
{
    return RenewWith(relation, held,
                     [&](const auto& fresh) { return fresh.GetRelationInCurrentDescriptor(*relation); });
}

QORTyxRelationContext* QORUFOSupport::Renew(QORTyxRelationContext* context, varnholt::HeldDescriptors& held)
{
    return RenewWith(context, held,
                     [&](const auto& fresh) { return fresh.GetRelationContext(context->GetPointingComponent()); });
}
