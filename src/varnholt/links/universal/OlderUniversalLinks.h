/*
 * Declares two link classes over `QORTyxUniversalLinkImpl` that differ in when their target comes
 * into being: one builds it from a descriptor on demand, the other is handed a solver at
 * construction. For the first the order of calls matters, since `Resolve` reads what an earlier
 * bind stored.
 */
#pragma once

// The universal links of the first generation. The library makes none, but applications may still bring them.

#include "varnholt/links/universal/QORTyxUniversalLinkImpl.h"
#include "varnholt/naming/path_objects/QORTyxVOUpdateFlavour.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/naming/symbolic_links/QORLinkHandler.h"

/// Has the modeler build the virtual object of a descriptor at the first bind, and keeps it.
class QORTyxUniversalLinkDelayedInit final : public QORTyxUniversalLinkImpl {
    QOR_CLASS(QORTyxUniversalLinkDelayedInit, QORTyxUniversalLinkImpl);

public:
    QORTyxUniversalLinkDelayedInit(PLMITyxVirtualObjectDescriptor_var descriptor, const QORTyxVOUpdateFlavour& flavour);

    const PLMITyxVirtualObjectDescriptor_var& GetDescriptor() const { return m_descriptor; }

    /// E_ACCESSDENIED before `BindTarget`.
    [[nodiscard]] HRESULT Resolve(void** answer, const IID& interfaceId) override;
    [[nodiscard]] HRESULT GetAttributeTarget(QORBaseUnknown_var& target, QORISpecAttrAccess* access,
                                             QORISpecAttrKey* key) override;
    [[nodiscard]] HRESULT BindTarget(QORILinkableObject*& target) override;
    // Binds first if needed, so it can be called without `BindTarget` before it.
    [[nodiscard]] HRESULT CreateTargetSolver(QORLinkSolver_var& solver) override;
    // Asks the descriptor alone and needs no bind.
    [[nodiscard]] HRESULT GetSplittedVODescriptors(PLMITyxVirtualObjectDescriptor_var& path,
                                                   PLMITyxVirtualObjectDescriptor_var& context) override;

private:
    [[nodiscard]] HRESULT BuildVirtualObject(QORILinkableObject_var& object) const;

    PLMITyxVirtualObjectDescriptor_var m_descriptor;
    // Held by value, since it is used at the first bind, when the constructor's argument may be
    // gone.
    QORTyxVOUpdateFlavour m_flavour;
    // Empty until a build succeeds, then kept for the later calls.
    QORLinkHandler m_bound;
};

/// Wraps a result that exists already.
class QORTyxUniversalLinkWithULR final : public QORTyxUniversalLinkImpl {
    QOR_CLASS(QORTyxUniversalLinkWithULR, QORTyxUniversalLinkImpl);

public:
    explicit QORTyxUniversalLinkWithULR(QORLinkSolver* result)
        : m_result(result)
    {
    }

    [[nodiscard]] HRESULT Resolve(void** answer, const IID& interfaceId) override;
    [[nodiscard]] HRESULT GetAttributeTarget(QORBaseUnknown_var& target, QORISpecAttrAccess* access,
                                             QORISpecAttrKey* key) override;
    [[nodiscard]] HRESULT BindTarget(QORILinkableObject*& target) override;
    [[nodiscard]] HRESULT CreateTargetSolver(QORLinkSolver_var& solver) override;

private:
    // May be null: resolving and binding then answer E_FAIL, while `CreateTargetSolver` answers
    // E_INVALIDARG.
    QORLinkSolver_var m_result;
};
