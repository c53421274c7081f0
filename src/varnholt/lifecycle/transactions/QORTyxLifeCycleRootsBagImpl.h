/*
 * Declares two ways of holding roots above a common base that keeps the owner: by component id, or
 * by entity with the objects that stand for it. Clients reach both through the QORIxoBag
 * interface, and the kind given at construction later decides whether letting go of a component
 * also removes it.
 */
#pragma once

#include "varnholt/lifecycle/transactions/QORITyxLifeCycleOwnerNLSInfo.h"
#include "varnholt/platform/collections/QORQuvSet.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/components/QORIxoBag.h"

/// What the library's bags share: an owner.
class QORTyxLifeCycleRootsBagImpl : public QORIxoBag {
public:
    QORTyxLifeCycleRootsBagImpl(QORIxoBagKind kind, QORITyxLifeCycleOwnerNLSInfo* owner)
        : QORIxoBag(kind)
        , m_owner(owner)
    {
    }

    /// "Undefined" and S_FALSE without an owner.
    [[nodiscard]] HRESULT GetOwnerName(QORUnicodeString& name) const override;
    // Replaces the owner; null is allowed.
    [[nodiscard]] HRESULT SetOwnerInfo(QORITyxLifeCycleOwnerNLSInfo* owner) override;

private:
    QORRef<QORITyxLifeCycleOwnerNLSInfo> m_owner;
};

/// Holds components. The bag of the undo log only forgets what it lets go.
class QORTyxLifeCycleRootsBagImpl_Components : public QORTyxLifeCycleRootsBagImpl {
public:
    using QORTyxLifeCycleRootsBagImpl::QORTyxLifeCycleRootsBagImpl;

    // S_FALSE when the id is held already, E_FAIL when it is empty.
    [[nodiscard]] HRESULT InsertComponent(const QORComponentId& component) override;
    // E_FAIL when the id is not held; otherwise the answer is that of the removal, or S_OK for the
    // undo log's bag.
    [[nodiscard]] HRESULT RemoveComponent(const QORComponentId& component) override;
    void VisitComponents(QORComponentIdVisitor& visitor) const override;
    bool ContainsComponent(const QORComponentId& component) const override { return m_components.Contains(component); }
    bool ContainsObject(QORBaseUnknown* object) const override;
    [[nodiscard]] HRESULT RemoveAll() override;
    [[nodiscard]] HRESULT InsertRoot(QORBaseUnknown* object) override;
    [[nodiscard]] HRESULT RemoveRoot(QORBaseUnknown* object) override;
    [[nodiscard]] HRESULT GetRoots(QORListPtr<QORBaseUnknown>& roots) const override;

private:
    // Ids and not object references, so an entry can outlast its object's stay in the session.
    QORQuvSet<QORComponentId> m_components;
};

/// Holds objects of the life cycle, each for as long as one of the inserted objects stands for it. It takes no ids.
class QORTyxLifeCycleRootsBagImpl_FileLegacy : public QORTyxLifeCycleRootsBagImpl {
public:
    using QORTyxLifeCycleRootsBagImpl::QORTyxLifeCycleRootsBagImpl;

    [[nodiscard]] HRESULT InsertComponent(const QORComponentId& component) override;
    [[nodiscard]] HRESULT RemoveComponent(const QORComponentId& component) override;
    void VisitComponents(QORComponentIdVisitor&) const override {}
    bool ContainsComponent(const QORComponentId&) const override { return false; }
    // Looks among the entities only: after port P was inserted for its owner O, it is O that is
    // found, and not P.
    bool ContainsObject(QORBaseUnknown* object) const override { return m_held.Contains(QORImplOf(object)); }
    [[nodiscard]] HRESULT RemoveAll() override;
    [[nodiscard]] HRESULT InsertRoot(QORBaseUnknown* object) override;
    [[nodiscard]] HRESULT RemoveRoot(QORBaseUnknown* object) override;
    [[nodiscard]] HRESULT GetRoots(QORListPtr<QORBaseUnknown>& roots) const override;

private:
    // From each entity to the objects inserted for it. No set stays empty: an entry starts with
    // one object and goes away with its last.
    QORQuvOMap<QORRef<QORBaseUnknown>, QORQuvSet<QORRef<QORBaseUnknown>>> m_held;
};
