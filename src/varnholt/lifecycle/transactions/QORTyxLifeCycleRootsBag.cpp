/*
 * Puts a light handle in front of a shared bag, whose implementation is chosen by kind: one for
 * FileLegacy, another for all the rest. Inserting a root or changing the owner makes a User bag on
 * demand, while removing and listing leave an empty handle empty. The search for a holder uses no
 * handle and goes through the bags themselves.
 */
#include "varnholt/lifecycle/transactions/QORTyxLifeCycleRootsBag.h"

#include "varnholt/lifecycle/transactions/QORTyxLifeCycleRootsBagImpl.h"
#include "varnholt/platform/object/Registration.h"

QOR_DEFINE_CLASS(QORTyxLifeCycleOwnerNLSAdapter);

QORTyxLifeCycleRootsBag::QORTyxLifeCycleRootsBag(QORITyxLifeCycleOwnerNLSInfo& owner)
    : QORTyxLifeCycleRootsBag(QORIxoBagKind::User, &owner)
{
}

QORTyxLifeCycleRootsBag::QORTyxLifeCycleRootsBag(QORIxoBagKind kind, QORITyxLifeCycleOwnerNLSInfo* owner)
{
    // The reference from CreateImpl ends with this statement; from then on m_usage keeps the bag.
    SetUsage(CreateImpl(kind, owner).Get());
}

QORRef<QORIxoBag> QORTyxLifeCycleRootsBag::CreateImpl(QORIxoBagKind kind, QORITyxLifeCycleOwnerNLSInfo* owner)
{
    if (kind == QORIxoBagKind::FileLegacy)
        return QORMakeRef<QORTyxLifeCycleRootsBagImpl_FileLegacy>(kind, owner);
    return QORMakeRef<QORTyxLifeCycleRootsBagImpl_Components>(kind, owner);
}

QORIxoBag& QORTyxLifeCycleRootsBag::Bag()
{
    if (!m_usage)
        SetUsage(CreateImpl(QORIxoBagKind::User, nullptr).Get());
    return *m_usage.GetUsage();
}

HRESULT QORTyxLifeCycleRootsBag::InsertRoot(QORBaseUnknown* object)
{
    return Bag().InsertRoot(object);
}

HRESULT QORTyxLifeCycleRootsBag::RemoveRoot(QORBaseUnknown* object)
{
    return m_usage ? m_usage.GetUsage()->RemoveRoot(object) : E_FAIL;
}

HRESULT QORTyxLifeCycleRootsBag::RemoveAll()
{
    return m_usage ? m_usage.GetUsage()->RemoveAll() : E_FAIL;
}

HRESULT QORTyxLifeCycleRootsBag::GetRoots(QORListPtr<QORBaseUnknown>& roots) const
{
    return m_usage ? m_usage.GetUsage()->GetRoots(roots) : E_FAIL;
}

HRESULT QORTyxLifeCycleRootsBag::ChangeOwnerInfo(QORITyxLifeCycleOwnerNLSInfo& owner)
{
    return Bag().SetOwnerInfo(&owner);
}

[[nodiscard]] HRESULT IsHeldByARootsBag(QORBaseUnknown* object)
{
    struct Search : QORIxoBagVisitor {
        bool Visit(QORIxoBag& bag) override
        {
            found = bag.ContainsObject(object);
            // False ends the visit, so the first bag that holds the object settles the answer.
            return !found;
        }

        QORBaseUnknown* object = nullptr;
        bool found = false;
    } search;

    search.object = QORImplOf(object);
    // Without an implementation no bag is asked, and the answer is E_FAIL.
    if (search.object)
        QORIxoBag::VisitBags(search);
    return search.found ? S_OK : E_FAIL;
}
