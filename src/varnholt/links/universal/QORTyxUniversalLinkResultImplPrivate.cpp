#include "varnholt/links/universal/QORTyxUniversalLinkResultImpl.h"

using Holder = QORTyxUniversalLinkResultImplPrivate;

Holder::QORTyxUniversalLinkResultImplPrivate(QORLinkStaticSolver* solver, bool synchronous, bool solveEntityOnBind,
                                             QORITyxFunctionCall* call)
    : m_solver(QORMakeRef<QORTyxUniversalLinkResultImpl>(solver, synchronous, solveEntityOnBind, call))
{
}

Holder::QORTyxUniversalLinkResultImplPrivate(QORLinkStaticSolver* solver, bool synchronous, bool solveEntityOnBind,
                                             const QORTyxStreamInfo& record)
    : m_solver(QORMakeRef<QORTyxUniversalLinkResultImpl>(solver, synchronous, solveEntityOnBind, record))
{
}

HRESULT Holder::GetResultTarget(QORIBindParameters* parameters, QORBaseUnknown_var& target,
                                QORLinkSolver::ULRTargetType& type, QORError** error) const
{
    QOR_ASSERT_TEXT(parameters, "iParam");  // the caller's contract
    return m_solver ? m_solver->GetResultTarget(target, nullptr, nullptr, parameters, type, error) : E_FAIL;
}

HRESULT Holder::GetRealResultTarget(QORBaseUnknown_var& target) const
{
    return Result() ? Result()->GetRealResultTarget(target) : E_FAIL;
}

HRESULT Holder::GetCurrentProxyValue(QORBaseUnknown_var& value) const
{
    return Result() ? Result()->GetCurrentProxyValue(value) : E_FAIL;
}

HRESULT Holder::GetStaticTarget(QORILinkableObject_var& target) const
{
    return m_solver ? m_solver->GetStaticTarget(target) : E_FAIL;
}

HRESULT Holder::GetSynchroStamp(QORQuvAny& version, QORQuvAny& stamp) const
{
    return m_solver ? m_solver->GetSynchroStamp(version, stamp) : E_FAIL;
}

HRESULT Holder::StorePointingTicket(QORTyxLinkInterface* link) const
{
    return m_solver ? m_solver->StorePointingTicket(link) : E_FAIL;
}

HRESULT Holder::RemovePointingTicket(QORTyxLinkInterface* link) const
{
    return m_solver ? m_solver->RemovePointingTicket(link) : E_FAIL;
}

HRESULT Holder::SetProxyfiable(QORBaseUnknown* specifications) const
{
    return Result() ? Result()->SetProxyfiable(specifications) : E_FAIL;
}

bool Holder::HasProxy(bool& isValid) const
{
    isValid = false;
    return m_solver && m_solver->HasProxy(isValid);
}

void Holder::Synchronize() const
{
    if (m_solver)
        m_solver->Synchronize();
}
