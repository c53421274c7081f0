#pragma once

#include "varnholt/base/support/Pooled.h"
#include "varnholt/base/support/QORSysSet.h"
#include "varnholt/naming/link_table/QORDocumentEntity.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/naming/solvers/QORLinkStaticSolver.h"

#include <memory>
#include <vector>

class QORLinkBound;

/// The working solver. It swaps its static solver for a bound link when the target is found, and back when it goes.
class QORLinkBinder : public QORLinkSolver {
    VARNHOLT_POOLED;

public:
    /// A caller that hands over its own reference on the static solver spares counting it again.
    QORLinkBinder(QORRef<QORLinkStaticSolver> solver, bool synchronous, bool solveEntityOnBind);
    /// A synchronous binder bound through that bound link of a live symbolic link, with whose handler it registers.
    explicit QORLinkBinder(QORRef<QORLinkBound> bound);
    QORLinkBinder(const QORLinkBinder&) = delete;
    QORLinkBinder& operator=(const QORLinkBinder&) = delete;
    ~QORLinkBinder() override;

    const char* GetNameClass() const override { return "QORLinkBinder"; }

    _SHAREDSEQUENCE_octet GetUUID() const override { return Name().GetUUID(); }
    QORLocatorDescriber& GetLD() const override { return Name().GetLD(); }
    _SHAREDSEQUENCE_octet GetRn() const override { return Name().GetRn(); }
    _SHAREDSEQUENCE_octet GetDocId() const override { return Name().GetDocId(); }
    _SHAREDSEQUENCE_octet GetAdd() const override { return Name().GetAdd(); }
    /// Empty, like every part, without a static solver.
    _SHAREDSEQUENCE_octet OldDocType() const override
    {
        return m_solver ? m_solver->OldDocType() : _SHAREDSEQUENCE_octet();
    }
    [[nodiscard]] HRESULT GetHint(_SEQUENCE_octet& hint) const override { return Name().GetHint(hint); }
    bool IsANewSequence() const override { return Name().IsANewSequence(); }
    [[nodiscard]] HRESULT GetCompementaryDataStreamFor_CData_CompleteName(_SEQUENCE_octet& record) const override;
    bool HasProxy(bool& isValid) const override;
    std::uint32_t GetImplKey() const override;

    Status GetStatus() const override { return m_status; }
    bool IsBound() override;

    [[nodiscard]] HRESULT Bind(QORIBindParameters* parameters, QORBaseUnknown_var& object) override;
    [[nodiscard]] HRESULT BindLinkable(QORIBindParameters* parameters, QORILinkableObject** object) override;
    [[nodiscard]] HRESULT BindSymbolicLink(QORIBindParameters* parameters, QORSymbolicLink*& link,
                                           bool* broken = nullptr) override;
    [[nodiscard]] HRESULT BindToLinkable(QORILinkableObject_var& object) override;
    /// Binds the name itself, whatever a derived class makes of the other forms.
    [[nodiscard]] HRESULT BindToLinkable(QORIBindParameters* parameters, QORILinkableObject_var& object);
    using QORLinkSolver::GetResultTarget;
    [[nodiscard]] HRESULT GetResultTarget(QORBaseUnknown_var& target, QORITyxFunction* function,
                                          QORITyxProxySpecifications* specifications, QORIBindParameters* parameters,
                                          ULRTargetType& type, QORError** error) override;
    [[nodiscard]] HRESULT GetStaticTarget(QORILinkableObject_var& object) override;

    void Unbind() override;
    void ForgetBinding() override;
    void ResetBroken() override;
    void OnSymbolicLinkRemoved() override;
    void OnPointedDocumentChanged() override;
    void OnDocIdChange(bool before) override;

    QORBaseUnknown* GetPointedObject() const override;
    QORSymbolicLink* GetSymbolicLink() const override;
    QORDocumentEntity* GetDocumentEntity() const override;
    QORDocument* GetDocument() const override;
    QORLinkStaticSolver* GetStaticSolver() const override { return m_solver.Get(); }
    QORITyxFunction* GetFunction() const override { return nullptr; }
    QORITyxProxySpecifications* GetProxySpecifications() const override { return nullptr; }

    [[nodiscard]] HRESULT GetSynchroStamp(QORQuvAny& version, QORQuvAny& stamp) override;
    [[nodiscard]] static HRESULT GetSynchroStampOf(QORBaseUnknown* object, QORQuvAny& version, QORQuvAny& stamp);

    [[nodiscard]] HRESULT AddListener(QORLinkSolverListener* listener) override;
    [[nodiscard]] HRESULT RemoveListener(QORLinkSolverListener* listener) override;
    std::vector<QORLinkSolverListener*> GetListeners() const;

    [[nodiscard]] HRESULT GetLastPathResult(QORLinkSolver_var& result) const override;
    bool IsLastPathElementResolvable() override;
    [[nodiscard]] HRESULT ForwardPathOperationA(QORTyxLinkInterface* link) override;
    [[nodiscard]] HRESULT ForwardPathOperationB(QORTyxLinkInterface* link) override;
    [[nodiscard]] HRESULT StorePointingTicket(QORTyxLinkInterface*) override { return E_NOTIMPL; }
    [[nodiscard]] HRESULT RemovePointingTicket(QORTyxLinkInterface*) override { return E_NOTIMPL; }
    void Synchronize() override;

    [[nodiscard]] HRESULT GetUniversalLinkResult(QORLinkSolver_var& result) override;
    [[nodiscard]] HRESULT CreateUniversalLinkResult(QORTyxUniversalLinkResult*& result) override;
    void GetDelegateTypeName(QORUnicodeString& name) const override;

    bool HasId() const override { return m_id != nullptr; }
    void SetId(_SHAREDSEQUENCE_octet id) override;
    const _SEQUENCE_octet& GetId() const override;

    bool IsSynchronous() const { return m_synchronous; }
    bool SolvesEntityOnBind() const { return m_solveEntityOnBind; }

protected:
    /// Brackets, with Rename events, a change of what the name's records hold.
    void NotifyChange(bool before);

private:
    const QORLinkName& Name() const;
    const QORLinkBound& BoundLink() const;
    void Notify(const QORLinkSolverEvent& event);
    void OnBindFailed(bool broken);
    void BindTo(QORSymbolicLink& link, bool sameUuid);
    void DropBinding();
    /// Makes `solver` the static solver, and listens to its entity from now on.
    void TakeSolver(QORRef<QORLinkStaticSolver> solver);
    void SetHandlerRegistration(bool registered);
    /// An asynchronous binder follows its object into another document at once, and finds out by itself that the
    /// object is gone.
    [[gnu::noinline]] void SetFollowing(bool following);

    QORSysSetB m_listeners;
    QORDocEntityListenerPlaces m_entityPlaces;
    QORRef<QORLinkStaticSolver> m_solver;
    std::unique_ptr<_SEQUENCE_octet> m_id;
    Status m_status = Status::NotBound;
    bool m_synchronous;
    bool m_solveEntityOnBind;
};
