#pragma once

// The kinds of universal link. Callers make them through QORTyxTarvUniversalLink and QORTyxUniversalLinkImpl.

#include "varnholt/base/support/Pooled.h"
#include "varnholt/links/universal/QORTyxUniversalLinkImpl.h"
#include "varnholt/naming/functions/QORITyxProxy.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"

class PLMTyxVirtualObjectDescriptorImpl;

/// The designation that a link object was saved with.
class QORTyxStoredUniversalLink final : public QORTyxUniversalLinkImpl {
public:
    QORTyxStoredUniversalLink(unsigned index, _SEQUENCE_octet name, _SEQUENCE_octet complementaryData);

    QORLinkSolver_var GetSymbolAndSolver(QORTyxLinkFactory& factory, QORSymbolProperty*& symbol) override;
    bool IsValidFor(QORTyxLinkFactory& factory) const override;
    void SetRegistrationValue(unsigned relationId) override { m_relationId = relationId; }
    unsigned GetRegistrationValue() const override { return m_relationId; }
    unsigned MergeFrom(const QORTyxUniversalLinkImpl& other) override;

private:
    unsigned m_index;
    unsigned m_relationId = 0;
    _SEQUENCE_octet m_name;
    _SEQUENCE_octet m_complementaryData;
};

/// A target, with the function to apply to it and the proxy to keep of it.
class QORTyxUniversalLinkV2 : public QORTyxUniversalLinkImpl {
public:
    [[nodiscard]] HRESULT GetAttributeTarget(QORBaseUnknown_var& target, QORISpecAttrAccess* access,
                                             QORISpecAttrKey* key) override;
    QORLinkSolver_var CreateSolver() override;
    QORLinkSolver_var GetSymbolAndSolver(QORTyxLinkFactory& factory, QORSymbolProperty*& symbol) override;
    void SetLinkMetaData(const QORTyxRelationMetaData& metaData) override { m_metaData = &metaData; }
    QORITyxFunction* GetFunction() const override { return m_function.Get(); }
    QORITyxProxySpecifications* GetProxySpecifications() const override { return m_specifications.Get(); }
    void LockResolution() override { m_locked = true; }
    void UnlockResolution() override { m_locked = false; }

protected:
    // In line: a link to a plain object makes one of these on the stack for each link.
    explicit QORTyxUniversalLinkV2(QORITyxFunction* function = nullptr,
                                   QORITyxProxySpecifications* specifications = nullptr)
        : m_function(function)
        , m_specifications(specifications)
    {
    }

    /// True when the target is a whole component, which needs no solver to be found.
    virtual bool HasRealTarget() const { return false; }
    virtual QORBaseUnknown_var GetTargetObject() const = 0;

    [[nodiscard]] HRESULT CheckResolveArguments(void** answer) const;
    /// Enters the solver's root in the factory's link table, and gives the solver that the link is to keep.
    QORLinkSolver_var EnterInLinkTable(QORLinkSolver* solver, QORTyxLinkFactory& factory,
                                       QORSymbolProperty*& symbol) const;

private:
    // Counted as they come, with no query: they are given as their interfaces.
    QORRef<QORITyxFunction> m_function;
    QORRef<QORITyxProxySpecifications> m_specifications;
    const QORTyxRelationMetaData* m_metaData = nullptr;
    bool m_locked = false;
};

/// To what a descriptor designates.
class QORTyxUniversalLinkPLMV2 final : public QORTyxUniversalLinkV2 {
    QOR_CLASS(QORTyxUniversalLinkPLMV2, QORTyxUniversalLinkImpl);

public:
    using Descriptor = PLMTyxVirtualObjectDescriptorImpl;

    QORTyxUniversalLinkPLMV2(QORRef<Descriptor> descriptor, QORITyxFunction* function,
                             QORITyxProxySpecifications* specifications);
    ~QORTyxUniversalLinkPLMV2() override;

    [[nodiscard]] HRESULT Resolve(void** answer, const IID& interfaceId) override;
    /// A target that lies in no component is entered in the link table, as the link to an object of a document is.
    QORLinkSolver_var GetSymbolAndSolver(QORTyxLinkFactory& factory, QORSymbolProperty*& symbol) override;
    [[nodiscard]] HRESULT GetSplittedVODescriptors(PLMITyxVirtualObjectDescriptor_var& path,
                                                   PLMITyxVirtualObjectDescriptor_var& context) override;
    QORPLMID GetTargetPLMID() override { return GetTargetComponentId().GetPLMID(); }
    QORComponentId GetTargetComponentId() override;
    bool IsResolvable() override;
    /// For `QORITyxUniversalLinkIntrospector`.
    [[nodiscard]] HRESULT GetVODescriptor(PLMITyxVirtualObjectDescriptor_var& descriptor);

private:
    bool HasRealTarget() const override;
    QORBaseUnknown_var GetTargetObject() const override;
    /// The descriptor with the object that the link is attached to as its target, and with what that resolves to.
    QORRef<Descriptor> DescribeStaticTarget();
    QORRef<Descriptor> DescribeResultTarget();
    QORRef<Descriptor> WithTarget(const QORBaseUnknown_var& target) const;

    QORRef<Descriptor> m_descriptor;
};

/// To an object of a document that lies in no component.
class QORTyxUniversalLinkTowardDocumentV2 final : public QORTyxUniversalLinkV2 {
    QOR_CLASS(QORTyxUniversalLinkTowardDocumentV2, QORTyxUniversalLinkImpl);
    // Making a link to an object makes one of these and drops it at once.
    VARNHOLT_POOLED;

public:
    QORTyxUniversalLinkTowardDocumentV2(QORBaseUnknown& object, QORITyxProxySpecifications* specifications)
        : QORTyxUniversalLinkV2(nullptr, specifications)
        , m_object(&object)
    {
    }
    /// For an object given as linkable, which its solver takes as it is.
    QORTyxUniversalLinkTowardDocumentV2(QORILinkableObject& object, QORITyxProxySpecifications* specifications);
    explicit QORTyxUniversalLinkTowardDocumentV2(QORLinkSolver* solver)
        : m_solver(solver)
    {
    }

    [[nodiscard]] HRESULT Resolve(void** answer, const IID& interfaceId) override;
    QORLinkSolver_var CreateSolver() override;
    QORLinkSolver_var GetSymbolAndSolver(QORTyxLinkFactory& factory, QORSymbolProperty*& symbol) override;

private:
    QORBaseUnknown_var GetTargetObject() const override { return m_object; }

    QORRef<QORBaseUnknown> m_object;
    QORILinkableObject* m_linkable = nullptr;  ///< The same object, when it was given as linkable.
    QORLinkSolver_var m_solver;                ///< Made once.
};

/// A ready solver and the identifier of a component, either of which may be missing. It resolves to nothing by itself.
class QORTyxUniversalLinkIntent : public QORTyxUniversalLinkV2 {
public:
    explicit QORTyxUniversalLinkIntent(QORLinkSolver_var solver, QORPLMID id = {})
        : m_solver(std::move(solver))
        , m_id(std::move(id))
    {
    }

    [[nodiscard]] HRESULT GetAttributeTarget(QORBaseUnknown_var&, QORISpecAttrAccess*, QORISpecAttrKey*) override
    {
        return E_FAIL;
    }
    QORLinkSolver_var CreateSolver() override { return m_solver; }
    QORPLMID GetTargetPLMID() override { return m_id; }
    bool IsEmpty() const override { return !m_solver; }

protected:
    QORBaseUnknown_var GetTargetObject() const override { return nullptr; }

    QORLinkSolver_var m_solver;
    QORPLMID m_id;
};

/// An intent whose solver only lends its name: each link gets a solver of its own.
class QORTyxUniversalLinkPartIntent final : public QORTyxUniversalLinkIntent {
public:
    QORTyxUniversalLinkPartIntent(QORLinkSolver_var solver, QORPLMID id, bool isFromLinkName = false)
        : QORTyxUniversalLinkIntent(std::move(solver), std::move(id))
        , m_isFromLinkName(isFromLinkName)
    {
    }

    QORLinkSolver_var GetSymbolAndSolver(QORTyxLinkFactory& factory, QORSymbolProperty*& symbol) override;
    bool IsFromLinkName() const override { return m_isFromLinkName; }
    void PrefixPLMIDWithPath(const QORListVal<QORPLMID>& path) override;

private:
    bool m_isFromLinkName;
};

namespace varnholt {

/// What an object stands for: itself or, for a port, what the last link of its chain points at.
[[nodiscard]] HRESULT UnfoldResultTarget(const QORBaseUnknown_var& object, QORITyxFunction* function,
                                         QORITyxProxySpecifications* specifications, QORIBindParameters* parameters,
                                         QORBaseUnknown_var& target);

}  // namespace varnholt
