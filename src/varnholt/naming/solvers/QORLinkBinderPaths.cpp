// What a binder does for the name of a virtual object, whose relative name is a path of objects.

#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/links/universal/QORTyxUniversalLinkResult.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/names/QORRnParser.h"
#include "varnholt/naming/path_objects/POIdentifier.h"
#include "varnholt/naming/solvers/QORLinkBinder.h"
#include "varnholt/virtual_objects/paths/QORPrivateServicesForVO.h"

namespace {

// Answers questions about a virtual object's name by finding the last element of its path and
// passing the request on to it. FindLastPathElement looks that element up, and GetLastPathResult
// adds the proxy switch and the IsULR test on which the proxy, ticket and synchronization members
// rely. The update flavour is read from the first step of the path instead, through FirstStepOf.
_SHAREDSEQUENCE_octet FirstStepOf(const QORLinkName& name)
{
    QORRnParser parser(name.GetRn());
    parser.GoToFirst();
    _SHAREDSEQUENCE_octet step;
    parser.GetSliceSequence(step);
    return step;
}

/// S_FALSE for a name that has no path; E_FAIL for a path that is not of this session.
[[nodiscard]] HRESULT FindLastPathElement(const QORLinkName& name, QORLinkSolver_var& last)
{
    if (!name.IsVOLocator() || name.GetRn().empty())
        return S_FALSE;
    QORLinkSolver* element = nullptr;
    // On failure `last` keeps what it held, so callers pass an empty one.
    QOR_RETURN_IF_FAILED(QORPrivateServicesForVO::GetLastQORLinkNameFromRN(name.GetRn(), element));
    last = element;
    return S_OK;
}

}  // namespace

HRESULT QORLinkBinder::GetLastPathResult(QORLinkSolver_var& result) const
{
    result.Reset();
    // Most names have no path: the switch, which is looked up by number, is read only for those that do.
    if (IsVOLocator() && !GetRn().empty()
        && QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::Proxy_Creation_Activated))
        QOR_RETURN_IF_FAILED(FindLastPathElement(*this, result));
    // S_FALSE can come with a filled result: the last element was found but is not a ULR.
    // CreateUniversalLinkResult makes use of that element.
    return YesOrNo(result && result->IsULR());
}

bool QORLinkBinder::HasProxy(bool& isValid) const
{
    isValid = false;
    QORLinkSolver_var last;
    return GetLastPathResult(last) == S_OK && last->HasProxy(isValid);
}

HRESULT QORLinkBinder::ForwardPathOperationA(QORTyxLinkInterface* link)
{
    QORLinkSolver_var last;
    const HRESULT found = GetLastPathResult(last);
    // S_FALSE means that there was no ULR to forward to and that nothing was stored; a failed
    // lookup is returned as it is.
    return found == S_OK ? last->StorePointingTicket(link) : found;
}

HRESULT QORLinkBinder::ForwardPathOperationB(QORTyxLinkInterface* link)
{
    QORLinkSolver_var last;
    const HRESULT found = GetLastPathResult(last);
    return found == S_OK ? last->RemovePointingTicket(link) : found;
}

void QORLinkBinder::Synchronize()
{
    if (QORLinkSolver_var last; GetLastPathResult(last) == S_OK)
        last->Synchronize();
}

bool QORLinkBinder::IsLastPathElementResolvable()
{
    QORLinkSolver_var last;
    // Looks the element up directly, so the proxy creation switch has no say here. A missing path,
    // a failed lookup, or an element without proxy specifications counts as resolvable.
    if (FindLastPathElement(*this, last) != S_OK || !last->IsULR() || !last->HasProxySpecs())
        return true;
    QORBaseUnknown_var target;
    ULRTargetType type = ULRTargetType::None;
    return last->GetResultTarget(target, nullptr, nullptr, type) == S_OK;
}

HRESULT QORLinkBinder::CreateUniversalLinkResult(QORTyxUniversalLinkResult*& result)
{
    QORLinkSolver_var last;
    const HRESULT found = GetLastPathResult(last);
    // Built before the lookup's result is tested: after a failure `last` is empty, so the result
    // is made for this binder and is set even though an error is returned.
    result = QORTyxULRForPLO::CreateUniversalLinkResult(last ? last.Get() : this).Detach();
    QOR_RETURN_IF_FAILED(found);
    return result ? S_OK : E_UNEXPECTED;
}

QORTyxVOUpdateFlavour QORLinkPrivateServices::GetUpdateFlavourFromLinkName(QORLinkSolver* solver)
{
    QOR_ASSERT_TEXT(solver, "ipLinkSolver");  // the caller's contract
    const _SHAREDSEQUENCE_octet identifier = solver->GetRn().empty() ? _SHAREDSEQUENCE_octet() : FirstStepOf(*solver);
    // The decoder is asked for a flavour only when the identifier is well formed; otherwise the
    // answer is a default-constructed flavour.
    return QORTyxPODecoder::IsWellFormed(identifier) ? QORTyxPODecoder(identifier).GetUpdateFlavour()
                                                     : QORTyxVOUpdateFlavour();
}
