#pragma once

#include "varnholt/naming/functions/QORITyxProxy.h"
#include "varnholt/naming/solvers/QORLinkBinder.h"
#include "varnholt/platform/collections/QORCommonLists.h"

#include <optional>

class QORComponentId;
class QORTyxFilterOnInverseLink;
class QORTyxRelationInterface;
class QORTyxStreamInfo;

/// A solver that goes on from its static target: a function call may compute the real target from it, and a proxy may
/// stand for the real target while that cannot be reached. The static solver is null for a whole component.
class QORTyxUniversalLinkResultImpl final : public QORLinkBinder {
public:
    /// At least one of the function and the specifications must be given.
    QORTyxUniversalLinkResultImpl(QORLinkStaticSolver* solver, bool synchronous, bool solveEntityOnBind,
                                  QORITyxFunction* function, QORITyxProxySpecifications* specifications);
    /// The call may be null.
    QORTyxUniversalLinkResultImpl(QORLinkStaticSolver* solver, bool synchronous, bool solveEntityOnBind,
                                  QORITyxFunctionCall* call);
    /// From the parts `FunctionCallId` to `ProxyValue` of a record. The call is rebuilt at the first bind. Parts whose
    /// factory is not installed are kept as they are and written back.
    QORTyxUniversalLinkResultImpl(QORLinkStaticSolver* solver, bool synchronous, bool solveEntityOnBind,
                                  const QORTyxStreamInfo& record);
    ~QORTyxUniversalLinkResultImpl() override;

    const char* GetNameClass() const override { return "QORTyxUniversalLinkResultImpl"; }

    /// Null while the call is in its stored form.
    QORITyxFunctionCall* GetFunctionCall() const { return m_call.Get(); }
    QORITyxProxy* GetProxy() const { return m_proxy.Get(); }
    /// The argument and the factory index of a call in its stored form; empty and -1 for any other.
    _SEQUENCE_octet GetMarshalledArgument() const
    {
        return m_marshalledCall ? m_marshalledCall->content : _SEQUENCE_octet();
    }
    int GetMarshalledFCFactory() const { return m_marshalledCall ? static_cast<int>(m_marshalledCall->factory) : -1; }

    [[nodiscard]] HRESULT SetFunctionCall(QORITyxFunctionCall* call);
    /// E_FAIL when there are specifications already, or the object is none.
    [[nodiscard]] HRESULT SetProxyfiable(QORBaseUnknown* specifications);
    /// Computed from what is in session; never a proxy's value.
    [[nodiscard]] HRESULT GetRealResultTarget(QORBaseUnknown_var& target);
    /// S_FALSE without a proxy; E_INVALIDARG without specifications.
    [[nodiscard]] HRESULT GetCurrentProxyValue(QORBaseUnknown_var& value) const;
    [[nodiscard]] static HRESULT CreateProxy(QORBaseUnknown* realTarget, QORITyxProxySpecifications* specifications,
                                             QORITyxProxy_var& proxy);
    /// Puts a live call back into its stored form, letting go of what it holds.
    void MarshallFunctionCall();
    /// A result with copies of the call and the proxy; E_FAIL unless this one is bound.
    [[nodiscard]] HRESULT Duplicate(QORLinkSolver_var& copy) const;
    /// Appends the pointing objects of the links that listen to this result and pass the filter.
    void AppendPointingSources(const QORTyxFilterOnInverseLink& filter, const QORComponentId& path,
                               QORListValQORBaseUnknown_var& sources) const;

    /// These records of the call and the proxy answer S_FALSE when the result has no proxy specifications, even when
    /// they write back the stored ones of a factory that is not installed.
    [[nodiscard]] HRESULT GetComplementaryULRData(_SEQUENCE_octet& record) const override;
    [[nodiscard]] HRESULT GetCompementaryDataStreamFor_CData_CompleteName(_SEQUENCE_octet& record) const override;
    [[nodiscard]] HRESULT GetLightNameStreamFor_CDATA_PLMUUID(_SEQUENCE_octet& record) const override;
    [[nodiscard]] HRESULT GetLightNameStreamFor_CDATA_PLMDocId_ZYREX(_SEQUENCE_octet& record) const override;
    [[nodiscard]] HRESULT GetLightNameStreamFor_CDATA_PLMDocID_Unknown(_SEQUENCE_octet& record) const override;
    /// The record without the proxy's value.
    [[nodiscard]] HRESULT GetFunctionCallAndProxyIdentifier(_SEQUENCE_octet& identifier) const override;
    bool IsULR() const override { return true; }
    bool HasProxySpecs() const override { return static_cast<bool>(m_proxySpecifications); }
    bool HasFunction() const override { return static_cast<bool>(m_function); }
    /// A proxy is valid while the relation of its link is synchronised.
    bool HasProxy(bool& isValid) const override;
    void ULRUnload() override { MarshallFunctionCall(); }

    [[nodiscard]] HRESULT Bind(QORIBindParameters* parameters, QORBaseUnknown_var& object) override;
    [[nodiscard]] HRESULT BindLinkable(QORIBindParameters* parameters, QORILinkableObject** object) override;
    [[nodiscard]] HRESULT BindSymbolicLink(QORIBindParameters*, QORSymbolicLink*&, bool* = nullptr) override
    {
        return E_NOTIMPL;
    }
    using QORLinkBinder::GetResultTarget;
    /// When the real target cannot be reached, gives the proxy's value together with the failure.
    [[nodiscard]] HRESULT GetResultTarget(QORBaseUnknown_var& target, QORITyxFunction* function,
                                          QORITyxProxySpecifications* specifications, QORIBindParameters* parameters,
                                          ULRTargetType& type, QORError** error) override;
    [[nodiscard]] HRESULT GetSynchroStamp(QORQuvAny& version, QORQuvAny& stamp) override;
    [[nodiscard]] HRESULT StorePointingTicket(QORTyxLinkInterface*) override { return S_OK; }
    [[nodiscard]] HRESULT RemovePointingTicket(QORTyxLinkInterface*) override { return S_OK; }
    void Synchronize() override;
    void GetDelegateTypeName(QORUnicodeString& name) const override;
    QORITyxFunction* GetFunction() const override { return m_function.Get(); }
    QORITyxProxySpecifications* GetProxySpecifications() const override { return m_proxySpecifications.Get(); }

private:
    /// A call or a proxy as it is stored.
    struct Marshalled {
        std::uint32_t factory = 0;
        _SEQUENCE_octet description;  ///< The function, or the specifications.
        _SEQUENCE_octet content;      ///< The argument, or the proxy.
    };
    /// The links that listen to the result.
    struct Users {
        int count = 0;
        QORTyxRelationInterface* relation = nullptr;  ///< That of the first.
    };

    /// A proxy has its specifications, and a call is live or stored, never both.
    bool InternalCheck() const { return (!m_proxy || m_proxySpecifications) && (!m_call || !m_marshalledCall); }
    void UnmarshallFunction(const Marshalled& stored);
    /// Forgets the stored proxy once it is read.
    void UnmarshallProxy(const Marshalled& stored);
    [[nodiscard]] HRESULT ReviveCall(const Marshalled& stored, QORILinkableObject& staticTarget);
    void DropCall();
    [[nodiscard]] HRESULT InternalGetRealResultTarget(QORIBindParameters* parameters, QORBaseUnknown_var& target,
                                                      QORITyxFunction* function, QORError** error);
    [[nodiscard]] HRESULT ComputeComposedResult(QORIBindParameters* parameters, QORILinkableObject& staticTarget,
                                                QORITyxFunction& function, QORBaseUnknown_var& target,
                                                QORError** error);
    [[nodiscard]] HRESULT GetProxyValue(QORITyxProxy& proxy, QORITyxFunction* function,
                                        QORITyxProxySpecifications* specifications, QORBaseUnknown_var& value) const;
    Users GetUsers() const;
    [[nodiscard]] HRESULT AddCallParts(QORTyxStreamInfo& parts) const;
    [[nodiscard]] HRESULT AddProxyParts(QORTyxStreamInfo& parts, bool withValue) const;
    [[nodiscard]] HRESULT Pack(_SHAREDSEQUENCE_octet nameParts, bool withProxyValue, _SEQUENCE_octet& record) const;

    QORITyxFunction_var m_function;
    QORITyxFunctionCall_var m_call;
    std::optional<Marshalled> m_marshalledCall;  ///< Never together with a live call.
    QORITyxProxySpecifications_var m_proxySpecifications;
    QORITyxProxy_var m_proxy;
    std::optional<Marshalled> m_marshalledProxy;  ///< Only when it could not be read.
};

/// A value that shares a result. An empty one answers E_FAIL.
class QORTyxUniversalLinkResultImplPrivate : public QORBaseUnknown {
public:
    explicit QORTyxUniversalLinkResultImplPrivate(QORLinkSolver* solver = nullptr)
        : m_solver(solver)
    {
    }
    QORTyxUniversalLinkResultImplPrivate(QORLinkStaticSolver* solver, bool synchronous, bool solveEntityOnBind,
                                         QORITyxFunctionCall* call);
    QORTyxUniversalLinkResultImplPrivate(QORLinkStaticSolver* solver, bool synchronous, bool solveEntityOnBind,
                                         const QORTyxStreamInfo& record);

    QORLinkSolver* GetSolver() const { return m_solver.Get(); }

    [[nodiscard]] HRESULT GetResultTarget(QORIBindParameters* parameters, QORBaseUnknown_var& target,
                                          QORLinkSolver::ULRTargetType& type, QORError** error) const;
    [[nodiscard]] HRESULT GetRealResultTarget(QORBaseUnknown_var& target) const;
    [[nodiscard]] HRESULT GetCurrentProxyValue(QORBaseUnknown_var& value) const;
    [[nodiscard]] HRESULT GetStaticTarget(QORILinkableObject_var& target) const;
    [[nodiscard]] HRESULT GetSynchroStamp(QORQuvAny& version, QORQuvAny& stamp) const;
    bool HasProxy(bool& isValid) const;
    [[nodiscard]] HRESULT StorePointingTicket(QORTyxLinkInterface* link) const;
    [[nodiscard]] HRESULT RemovePointingTicket(QORTyxLinkInterface* link) const;
    [[nodiscard]] HRESULT SetProxyfiable(QORBaseUnknown* specifications) const;
    void Synchronize() const;

private:
    QORTyxUniversalLinkResultImpl* Result() const
    {
        return dynamic_cast<QORTyxUniversalLinkResultImpl*>(m_solver.Get());
    }

    QORLinkSolver_var m_solver;
};
