/*
 * Keeps one process-wide list of bags, which a bag enters when built and leaves when destroyed,
 * and searches it to tell whether a component is held. The list has bare pointers, so work that
 * may end bags runs on a copy with references. A bag's usages are counted apart from its
 * references, and the bag is emptied when the last usage ends. Life guards use no bag, but a
 * counter on each component.
 */
#include "varnholt/platform/components/QORIxoBag.h"

#include "varnholt/platform/collections/QORQuvSet.h"
#include "varnholt/platform/components/ComponentData.h"
#include "varnholt/platform/components/QORIZogLinkServicesProvider.h"
#include "varnholt/platform/object/NeverFreed.h"

#include <algorithm>

namespace {

QORQuvSet<QORIxoBag*>& AllBags()
{
    static auto* const bags =
        varnholt::NeverFreed<QORQuvSet<QORIxoBag*>>();  // a static bag leaves it when the process ends
    return *bags;
}

/// Held, since one bag may end another while it lets its roots go.
std::vector<QORRef<QORIxoBag>> HoldAllBags()
{
    return {AllBags().begin(), AllBags().end()};
}

bool IsUndoRedoBag(const QORIxoBag* bag)
{
    return bag->GetKind() == QORIxoBagKind::UndoRedo;
}

}  // namespace

QORIxoBag::QORIxoBag(QORIxoBagKind kind)
    : m_kind(kind)
{
    AllBags().Insert(this);
}

QORIxoBag::~QORIxoBag()
{
    AllBags().Remove(this);
}

void QORIxoBag::VisitBags(QORIxoBagVisitor& visitor)
{
    for (const QORRef<QORIxoBag>& bag : HoldAllBags()) {
        if (!visitor.Visit(*bag))
            return;
    }
}

// The flag is written on failure too. A component in a User and an UndoRedo bag gives S_OK and
// false, one in an UndoRedo bag alone S_OK and true, one in no bag E_FAIL and false.
HRESULT QORIxoBag::IsInBag(const QORComponentId& component, bool* onlyInUndoRedoBag)
{
    const bool heldByOther = std::ranges::any_of(
        AllBags(), [&](const QORIxoBag* bag) { return !IsUndoRedoBag(bag) && bag->ContainsComponent(component); });
    const bool heldByUndoAlone = !heldByOther && IsInUndoRedoBag(component);
    if (onlyInUndoRedoBag)
        *onlyInUndoRedoBag = heldByUndoAlone;
    return heldByOther || heldByUndoAlone ? S_OK : E_FAIL;
}

bool QORIxoBag::IsInUndoRedoBag(const QORComponentId& component)
{
    return std::ranges::any_of(
        AllBags(), [&](const QORIxoBag* bag) { return IsUndoRedoBag(bag) && bag->ContainsComponent(component); });
}

bool QORIxoBag::IsInUndoRedoBag(QORBaseUnknown* object)
{
    return object && std::ranges::any_of(AllBags(), [&](const QORIxoBag* bag) {
               return IsUndoRedoBag(bag) && bag->ContainsObject(object->GetImpl());
           });
}

void QORIxoBag::FinalRemoveAll()
{
    for (const QORRef<QORIxoBag>& bag : HoldAllBags())
        static_cast<void>(bag->RemoveAll());  // on the way out: what cannot go stays until the session ends
}

QORPLMBag& QORPLMBag::operator=(const QORPLMBag& other)
{
    if (&other != this)
        SetUsage(other.m_bag);
    return *this;
}

void QORPLMBag::SetUsage(QORIxoBag* bag)
{
    // Counted up before the old bag is counted down: setting the same bag again goes from 1 to 2
    // and back to 1, where the reverse order would reach 0 and empty it.
    if (bag)
        ++bag->m_usages;
    // The adopted reference keeps the old bag alive through its `RemoveAll`, during which this
    // object already names the new one.
    const auto previous = QORRef<QORIxoBag>::Adopt(std::exchange(m_bag, QORAddRefed(bag)));
    if (previous && --previous->m_usages == 0)
        // The last holder lets go, and nobody waits: what cannot be removed stays in session, which loses nothing.
        static_cast<void>(previous->RemoveAll());
}

HRESULT QORPLMBag::InsertRoot(const QORComponentId& component)
{
    if (!component)
        return E_INVALIDARG;
    if (!m_bag) {
        if (const QORIZogLinkServicesProvider_var provider = varnholt::GetLinkServicesProvider())
            SetUsage(provider->CreateRootsBag(QORIxoBagKind::User).Get());
    }
    return m_bag ? m_bag->InsertComponent(component) : E_FAIL;
}

HRESULT QORPLMBag::RemoveAll()
{
    return m_bag ? m_bag->RemoveAll() : S_FALSE;
}

QORPLMLifeGuard::~QORPLMLifeGuard()
{
    for (const QORComponentId& root : m_roots)
        --varnholt::ComponentData::Of(root)->lifeGuards;
}

HRESULT QORPLMLifeGuard::InsertRoot(const QORComponentId& component)
{
    // A component inserted twice is listed and counted twice, which the destructor's one decrement
    // per entry undoes.
    for (const QORComponentId& element : component.GetElementaryPath())
        ++varnholt::ComponentData::Of(m_roots.emplace_back(element))->lifeGuards;
    return component ? S_OK : E_INVALIDARG;
}
