/*
 * Gives a resolved link one set of getters over two forms: a solver still to be asked, or an
 * object already in hand. The target getters look at the held object first and turn to the solver
 * only without it. Questions about functions, proxies and synchro stamps go to the solver alone,
 * so a result that merely holds an object has nothing to say to them. The getters differ mainly in
 * how they treat a proxy: one drops its value, another takes it even when it is out of date.
 */
#include "varnholt/links/universal/QORTyxUniversalLinkResult.h"

#include "varnholt/links/objects/LinkReports.h"
#include "varnholt/links/universal/QORTyxUniversalLinkResultImpl.h"
#include "varnholt/links/universal/UniversalLinks.h"
#include "varnholt/naming/functions/QORETyxSessionBehaviorsProvider.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/naming/services/QORITyxLinkSynchroStamp.h"
#include "varnholt/naming/solvers/LinkResolutionCodes.h"
#include "varnholt/platform/object/Registration.h"

using TargetType = QORLinkSolver::ULRTargetType;

QOR_DEFINE_CLASS(QORTyxULRForPLO);

QORTyxULRForPLO::QORTyxULRForPLO() = default;
QORTyxULRForPLO::QORTyxULRForPLO(const QORTyxULRForPLO&) = default;
QORTyxULRForPLO::~QORTyxULRForPLO() = default;

QORTyxULRForPLO::QORTyxULRForPLO(QORBaseUnknown* object, QORITyxFunction* function)
    : m_object(object)
{
    QOR_ASSERT_TEXT(!function, "! Function");  // an empty output: the caller's contract
}

QORTyxULRForPLO::QORTyxULRForPLO(QORLinkSolver&)
{
    // Only a report: this form is not built.
    static_cast<void>(varnholt::ReportAssertion("! QORTyxLinkToolbox::IsActivated (QORTyxLinkToolbox::BindV2)"));
}

void QORTyxULRForPLO::RegisterBinderTPO()
{
    // Only a report: this form is not built.
    static_cast<void>(varnholt::ReportAssertion("! QORTyxLinkToolbox::IsActivated (QORTyxLinkToolbox::BindV2)"));
}

QORRef<QORTyxULRForPLO> QORTyxULRForPLO::CreateUniversalLinkResult(QORLinkSolver* solver)
{
    if (!solver)
        return nullptr;
    // The solver is put in through the member, because the constructor that takes a solver only
    // reports and would leave the result empty.
    auto result = QORMakeRef<QORTyxULRForPLO>();
    result->m_solver = solver;
    return result;
}

HRESULT QORTyxULRForPLO::CreateULRWithFunctionCall(QORITyxDelegateMigration* delegate, QORRef<QORTyxULRForPLO>& result)
{
    // A result that is already filled is refused rather than replaced.
    if (result || !delegate)
        return E_INVALIDARG;
    QORETyxSessionBehaviorsProvider* const provider = QORETyxSessionBehaviorsProvider::GetSingleton();
    QORITyxFunctionCallFactory_var factory;
    QOR_RETURN_IF_FAILED(provider ? provider->GetFunctionCallFactory(delegate->GetFunctionCallFactoryID(), factory)
                                  : E_FAIL);

    QORITyxFunction_var function;
    QORITyxFunctionCall_var call;
    QORILinkableObject_var staticTarget;
    static_cast<void>(delegate->GetFunction(function));  // no function is null, which the factory takes as none
    const HRESULT code = factory->CreateFunctionCall(delegate, function.Get(), call, staticTarget);
    // HR_LINKSOLVE_ContainerNotLoaded is an expected failure and goes back to the caller without a
    // report. Any other failing code counts as a breach of contract by the factory.
    if (FAILED(code) && code != HR_LINKSOLVE_ContainerNotLoaded && QORTyxLinkError::CheckEnabled()) {
        QORTyxLinkError::QORTyxBrokenContratMustFix(QORTyxLinkError::Internal,
                                                    "QORTyxULRForPLO::CreateULRWithFunctionCall: Applicative "
                                                    "FunctionCall factory failed at creating a FunctionCall",
                                                    "SUCCEEDED(RC) || (RC == HR_LINKSOLVE_ContainerNotLoaded)",
                                                    *delegate, QORTyxLinkError::Check::Development);
    }
    QOR_RETURN_IF_FAILED(code);
    // In both cases the result holds an object and no solver, so `GetSolver` on it answers E_FAIL
    // and `HasResultTarget` answers false.
    result = call ? QORMakeRef<QORTyxULRForPLO>(call.Get()) : QORMakeRef<QORTyxULRForPLO>(staticTarget.Get());
    return S_OK;
}

QORBaseUnknown_var QORTyxULRForPLO::GetHeldObject() const
{
    // The linkable interface is preferred; an object that does not have it is handed out as it was
    // given.
    if (QORILinkableObject_var linkable = m_object)
        return linkable;
    return m_object;
}

HRESULT QORTyxULRForPLO::GetRealResultTarget(QORBaseUnknown_var& target)
{
    target = GetHeldObject();
    if (target || !m_solver)
        return target ? S_OK : E_FAIL;
    // This kind of solver can give the real target without looking at its proxy. Other solvers are
    // asked for their usual target below, and the type they report tells a proxy's value from the
    // real thing.
    if (auto* result = dynamic_cast<QORTyxUniversalLinkResultImpl*>(m_solver.Get()))
        return result->GetRealResultTarget(target);

    TargetType type = TargetType::None;
    const HRESULT code = m_solver->GetResultTarget(target, nullptr, nullptr, type);
    // A proxy's value is cleared but the code is kept, so S_OK with a null target is a possible
    // answer. Callers must test the target as well.
    if (FAILED(code) || type != TargetType::RealTarget)
        target = nullptr;
    return code;
}

HRESULT QORTyxULRForPLO::GetResultTarget(QORBaseUnknown_var& target) const
{
    target = GetHeldObject();
    if (target || !m_solver)
        return target ? S_OK : E_FAIL;

    TargetType type = TargetType::None;
    const HRESULT code = m_solver->GetResultTarget(target, nullptr, nullptr, type);
    // A solver may give an old proxy value together with the code of the failure that kept it from
    // the real target. Here the value counts: a failing code with ProxyOfUnreachableTarget becomes
    // S_OK, where `GetRealResultTarget` would clear the target.
    if (type == TargetType::ProxyOfUnreachableTarget)
        return S_OK;
    if (FAILED(code))
        target = nullptr;
    return code;
}

HRESULT QORTyxULRForPLO::GetStaticTarget(QORILinkableObject_var& target) const
{
    target = m_object;
    return m_object ? S_OK : m_solver ? m_solver->GetStaticTarget(target) : E_FAIL;
}

HRESULT QORTyxULRForPLO::GetUnfoldResultTarget(QORIBindParameters* parameters, QORBaseUnknown_var& target) const
{
    QORBaseUnknown_var folded;
    static_cast<void>(GetResultTarget(folded));  // no target is unfolded to none
    target = nullptr;
    return varnholt::UnfoldResultTarget(folded, m_solver ? m_solver->GetFunction() : nullptr,
                                        m_solver ? m_solver->GetProxySpecifications() : nullptr, parameters, target);
}

bool QORTyxULRForPLO::HasResultTarget(QORBaseUnknown_var& target)
{
    // This fills the target before the solver is tested below, so a held object is handed out
    // although the answer is false.
    const bool isReal = SUCCEEDED(GetRealResultTarget(target));
    bool isValid = false;
    return m_solver && (isReal || (m_solver->HasProxy(isValid) && isValid));
}

bool QORTyxULRForPLO::DummyHasResultTarget(QORBaseUnknown_var& target)
{
    return HasResultTarget(target) || HasProxy();
}

HRESULT QORTyxULRForPLO::GetSynchroStamp(QORQuvAny& version, QORQuvAny& stamp) const
{
    return m_solver ? m_solver->GetSynchroStamp(version, stamp) : E_FAIL;
}

HRESULT QORTyxULRForPLO::GetUpdateStamp(int& stamp) const
{
    if (m_solver) {
        QORQuvAny version = QORQuvAny::FromOctet(QORITyxLinkSynchroStamp::SynchroStampVersion_Compatibility);
        QORQuvAny value;
        static_cast<void>(m_solver->GetSynchroStamp(version, value));  // no stamp reads as 0
        // A stamp whose size is not 1 gives 0, and so does one that holds no integer.
        stamp = value.Size() == 1 ? static_cast<int>(value.GetInteger().value_or(0)) : 0;
    }
    return E_FAIL;
}

bool QORTyxULRForPLO::HasFunction() const
{
    return m_solver && m_solver->IsULR() && m_solver->HasFunction();
}

bool QORTyxULRForPLO::HasProxySpecs() const
{
    return m_solver && m_solver->IsULR() && m_solver->HasProxySpecs();
}

bool QORTyxULRForPLO::HasProxy() const
{
    bool isValid = false;
    return m_solver && m_solver->HasProxy(isValid);
}

HRESULT QORTyxULRForPLO::GetSolver(QORLinkSolver*& solver) const
{
    if (solver)
        return E_INVALIDARG;
    // The copy adds a reference and `Detach` hands it over: the caller must release it, while the
    // result keeps its own.
    solver = QORRef(m_solver).Detach();
    return solver ? S_OK : E_FAIL;
}

void QORTyxULRForPLO::Dump(QORUnicodeString& text) const
{
    if (m_solver)
        m_solver->GetDelegateTypeName(text);
    else
        text = QORITyxFunctionCall_var(m_object) ? "QORFrolmDelegateObject" : "QORClovDelegate";
}

std::uint32_t QORTyxULRForPLO::GetULRHashCode() const
{
    // An address cut to 32 bits: 0x7F0012345678 gives 0x12345678. Different results can therefore
    // share a hash, and only `IsEqual` decides. An empty result gives 0.
    const void* const identity = m_object ? static_cast<const void*>(m_object->GetImpl()) : m_solver.Get();
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(identity));
}

bool QORTyxULRForPLO::IsEqual(const QORBaseUnknown* other) const
{
    QOR_ASSERT_TEXT(other, "ULR");  // the caller's contract
    const auto* const result = QORSysDynamicCast<QORTyxULRForPLO>(other);
    // Both parts must match. A result that wraps a solver thus never equals one that holds that
    // solver's target directly.
    return result && m_solver == result->m_solver && QORComCmp(m_object.Get(), result->m_object.Get());
}
