/*
 * Takes a snapshot of a solver as texts: the constructor fills the table and the later reads only
 * index it. A solver that is not a universal link result leaves a dash in each field.
 */
#include "varnholt/links/diagnostics/QORLinkDumper_UniversalLinkResult.h"

#include "varnholt/links/universal/QORTyxUniversalLinkResultImpl.h"
#include "varnholt/naming/locating/QORBindParameters.h"

namespace {

QORUnicodeString TypeOf(const QORBaseUnknown* object, const char* absent)
{
    return object ? object->GetImpl()->IsA() : absent;
}

}  // namespace

QORLinkDumper_UniversalLinkResult::QORLinkDumper_UniversalLinkResult(QORLinkSolver& solver)
{
    m_fields.fill("-");
    const auto* result = dynamic_cast<const QORTyxUniversalLinkResultImpl*>(&solver);
    if (!result)
        return;

    // A marshalled factory index of 0 or more also counts as having a call, so the call pointer
    // may still be null inside this block.
    if (const QORITyxFunctionCall* call = result->GetFunctionCall(); call || result->GetMarshalledFCFactory() >= 0) {
        const auto absent = [&] { return solver.GetStatus() == QORLinkSolver::Status::Bound ? "ERROR!" : "N.A."; };
        m_fields[Function] = TypeOf(result->GetFunction(), "Default");
        m_fields[FunctionCall] = TypeOf(call, absent()) + (call && call->IsNull() ? " (IsNull)" : "");
        QORBaseUnknown_var target;
        // Binding may change the solver's status. The target's fallback text is chosen after it,
        // the function call's before it.
        const bool isBound = SUCCEEDED(solver.Bind(QORBindParameters::GetInSessionBindParameters(), target));
        m_fields[Target] = TypeOf(isBound ? target.Get() : nullptr, absent());
    }

    if (!result->GetProxySpecifications())
        return;
    m_fields[ProxySpecifications] = TypeOf(result->GetProxySpecifications(), "ERROR!");
    m_fields[HasProxy] = result->GetProxy() ? "YES" : "NO";
    if (!result->GetProxy())
        return;
    // Starts as false so that the text is INVALID unless HasProxy sets it.
    bool isValid = false;
    result->HasProxy(isValid);
    m_fields[Proxy] = TypeOf(result->GetProxy(), "ERROR!");
    m_fields[ProxyValidity] = isValid ? "VALID" : "INVALID";
}

const QORUnicodeString& QORLinkDumper_UniversalLinkResult::operator[](Field field) const
{
    QOR_ASSERT_TEXT(field != FIELDS_SIZE, "i != FIELDS_SIZE");
    return m_fields[field];
}
