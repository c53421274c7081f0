/*
 * Resolves links whose target is computed by an applicative function call, replaced by a proxy's
 * value, or both. A resolution binds the pointed object first, then runs the call on it, and a
 * valid proxy cuts this short. Call and proxy each exist live or as stored bytes: the bytes are
 * read when a factory for them is found, and are otherwise carried along so that packing writes
 * them out again. A live call is also entered in an association table shared through the link
 * resolution space, so it must be set and dropped through the methods that keep that table in
 * step. Whether a proxy is up to date is not stored here but asked of the relation whose link
 * object listens to this result.
 */
#include "varnholt/links/universal/QORTyxUniversalLinkResultImpl.h"

#include "varnholt/base/reporting/QORTyxLinkError.h"
#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/links/services/ApplicativeAdapters.h"
#include "varnholt/naming/functions/QORETyxSessionBehaviorsProvider.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/naming/locating/QORBindParameters.h"
#include "varnholt/naming/solvers/LinkResolutionCodes.h"
#include "varnholt/naming/solvers/QORLinkResolutionSpace.h"
#include "varnholt/naming/solvers/QORLinkStaticSolver.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/relations/model/QORTyxRelationInterface.h"
#include "varnholt/storage/virtual/QORTyxStreamInfo.h"
#include "varnholt/virtual_objects/descriptors/PLMTyxVirtualObjectDescriptorImpl.h"

using Result = QORTyxUniversalLinkResultImpl;
using Parts = QORTyxStreamInfo;

namespace {

// The default argument is evaluated where the function is called, so a report names the place of
// the check and not this helper. The condition is computed by the caller even when checks are
// disabled.
void ExpectInDevelopment(bool holds, const char* expected, const char* reason,
                         QORTyxLinkError::Place place = QORTyxLinkError::Place::current())
{
    if (!holds && QORTyxLinkError::CheckEnabled())
        QORTyxLinkError::QORTyxBrokenContratPanic(QORTyxLinkError::Internal, reason, expected, {},
                                                  QORTyxLinkError::Check::Development, place);
}

/// An application gives an object with S_OK, and with no other code.
bool CheckApplicativeResult(HRESULT code, const QORBaseUnknown_var& object, bool mayBeNull = false)
{
    // E_FAIL with null passes and S_FALSE with an object does not. S_OK with null passes only with
    // `mayBeNull`, as for a call that has no function.
    return code == S_OK ? object || mayBeNull : !object;
}

void ReportSharedProxy()
{
    QORTyxLinkError::QORTyxBrokenContratMustFix(QORTyxLinkError::Internal,
                                                "Unexpected proxy sharing between several links !", "unical");
}

QORITyxFunctionCallFactory_var FindCallFactory(std::uint32_t index)
{
    QORITyxFunctionCallFactory_var factory;
    // No factory reads as none.
    if (QORETyxSessionBehaviorsProvider* provider = QORETyxSessionBehaviorsProvider::GetSingleton())
        static_cast<void>(provider->GetFunctionCallFactory(static_cast<int>(index), factory));
    return factory;
}

QORITyxProxyFactory_var FindProxyFactory(std::uint32_t index)
{
    QORITyxProxyFactory_var factory;
    if (QORETyxSessionBehaviorsProvider* provider = QORETyxSessionBehaviorsProvider::GetSingleton())
        static_cast<void>(provider->GetProxyFactory(static_cast<int>(index), factory));  // no factory reads as none
    return factory;
}

// An entry pairs a call with the result that uses it. What `SetFunctionCall` adds, `DropCall` must
// remove.
QORTyxFCULRTable& Associations()
{
    return QORLinkResolutionSpace::GetLinkResolutionSpace()->GetFCULRAssociationTable();
}

}  // namespace

Result::QORTyxUniversalLinkResultImpl(QORLinkStaticSolver* solver, bool synchronous, bool solveEntityOnBind,
                                      QORITyxFunction* function, QORITyxProxySpecifications* specifications)
    : QORLinkBinder(solver, synchronous, solveEntityOnBind)
    , m_function(function)
    , m_proxySpecifications(specifications)
{
    // A result with a function but no call is allowed: it resolves to the pointed object itself
    // until a call is set.
    QOR_ASSERT_TEXT(function || specifications, "_Function!=NULL_var || _ProxySpecifications!=NULL_var");
}

Result::QORTyxUniversalLinkResultImpl(QORLinkStaticSolver* solver, bool synchronous, bool solveEntityOnBind,
                                      QORITyxFunctionCall* call)
    : QORLinkBinder(solver, synchronous, solveEntityOnBind)
{
    // `Duplicate` passes null when there is no live call, and then fills in the members itself.
    if (!call)
        return;
    static_cast<void>(SetFunctionCall(call));  // cannot fail: a new result is associated with no call yet
    // A call may have no function, hence the null that the check below lets through.
    const HRESULT code = call->GetFunction(m_function);
    ExpectInDevelopment(CheckApplicativeResult(code, m_function, true), "CheckApplicativeResult(RC,_Function, TRUE)",
                        "QORTyxUniversalLinkResultImpl: applicative Function Call returned inconsistent data");
    ExpectInDevelopment(InternalCheck(), "InternalCheck()", "created ULR internally inconsistent");
}

Result::QORTyxUniversalLinkResultImpl(QORLinkStaticSolver* solver, bool synchronous, bool solveEntityOnBind,
                                      const Parts& record)
    : QORLinkBinder(solver, synchronous, solveEntityOnBind)
{
    // S_OK tells that the part is present. The factory number cannot tell it, as 0 is also its
    // initial value.
    if (std::uint32_t factory = 0; record.GetUInt(Parts::FunctionCallId, factory) == S_OK) {
        // The bytes are kept before they are read. If no factory is found now, `ReviveCall` can
        // try again later and `AddCallParts` can still write them.
        m_marshalledCall = Marshalled{factory, record.Part(Parts::Function), record.Part(Parts::FunctionArgument)};
        UnmarshallFunction(*m_marshalledCall);
    }
    if (std::uint32_t factory = 0; record.GetUInt(Parts::ProxyId, factory) == S_OK) {
        m_marshalledProxy =
            Marshalled{factory, record.Part(Parts::ProxySpecifications), record.Part(Parts::ProxyValue)};
        UnmarshallProxy(*m_marshalledProxy);
    }
    ExpectInDevelopment(InternalCheck(), "InternalCheck()", "unmarshalled ULR internally inconsistent");
}

Result::~QORTyxUniversalLinkResultImpl()
{
    // Without this the association table would keep an entry for a result that is gone.
    DropCall();
}

void Result::UnmarshallFunction(const Marshalled& stored)
{
    const QORITyxFunctionCallFactory_var factory = FindCallFactory(stored.factory);
    // The function stays null here, which is no error yet: the stored bytes remain, and an empty
    // description simply means that the call was stored without a function.
    if (!factory || stored.description.empty())
        return;
    const HRESULT code = factory->UnmarshallFunction(stored.description, m_function);
    ExpectInDevelopment(CheckApplicativeResult(code, m_function), "CheckApplicativeResult(RC,_Function, FALSE)",
                        "QORTyxUniversalLinkResultImpl: applicative FC Factory returned inconsistent data");
}

void Result::UnmarshallProxy(const Marshalled& stored)
{
    constexpr const char* kInconsistent =
        "QORTyxUniversalLinkResultImpl: applicative Proxy Factory returned inconsistent data";
    const QORITyxProxyFactory_var factory = FindProxyFactory(stored.factory);
    if (!factory || stored.description.empty())
        return;
    HRESULT code = factory->UnmarshallProxySpecifications(stored.description, m_proxySpecifications);
    ExpectInDevelopment(CheckApplicativeResult(code, m_proxySpecifications),
                        "CheckApplicativeResult(RC,_ProxySpecifications, FALSE)", kInconsistent);
    // The value can only be read with its specifications. Without them the stored bytes stay, so
    // that `AddProxyParts` writes them back unchanged.
    if (!m_proxySpecifications)
        return;

    if (!stored.content.empty()) {
        code = factory->UnmarshallProxy(stored.content, m_proxySpecifications.Get(), m_proxy);
        ExpectInDevelopment(CheckApplicativeResult(code, m_proxy), "CheckApplicativeResult(RC,_Proxy, FALSE)",
                            kInconsistent);
    }
    // `stored` refers to this very member, so nothing may use it after the reset. From here on the
    // live specifications and proxy are what gets written.
    m_marshalledProxy.reset();
}

HRESULT Result::SetFunctionCall(QORITyxFunctionCall* call)
{
    // Null is refused before anything is dropped, so a call that is already set survives.
    if (!call)
        return E_INVALIDARG;
    ExpectInDevelopment(!m_call, "FALSE",
                        "QORTyxUniversalLinkResultImpl::SetFunctionCall => try to override an existing function call");
    // The old pair must leave the table while `m_call` still names the old call.
    DropCall();
    const HRESULT code = Associations().AddAssociation(call, this);
    ExpectInDevelopment(
        SUCCEEDED(code), "SUCCEEDED(RC)",
        "QORTyxUniversalLinkResultImpl::SetFunctionCall => insertion of pair ULR/FC in association table failed");
    m_call = call;
    // The live call replaces the stored one; if the bytes stayed, the next resolution would revive
    // them over it. A reference to `m_marshalledCall`, such as the one `ReviveCall` works with, is
    // dead after this line.
    m_marshalledCall.reset();
    return code;
}

void Result::DropCall()
{
    // Makes a repeated drop harmless, for instance when the destructor follows
    // `MarshallFunctionCall`.
    if (!m_call)
        return;
    const HRESULT code = Associations().RemoveAssociation(m_call.Get(), this);
    ExpectInDevelopment(SUCCEEDED(code), "SUCCEEDED(RC)",
                        "QORTyxUniversalLinkResultImpl::~QORTyxUniversalLinkResultImpl => removal of pair ULR/FC in "
                        "association table failed");
    m_call = nullptr;
}

// Turns the live call back into stored bytes, from which the next resolution revives it. The
// description is left empty because `m_function` stays live, and `AddCallParts` takes the
// description from there.
void Result::MarshallFunctionCall()
{
    if (!m_call)
        return;
    const int factory = m_call->GetFactoryID();
    Marshalled stored{static_cast<std::uint32_t>(factory)};
    const HRESULT code = m_call->MarshallArgument(stored.content);
    QOR_ASSERT_TEXT(SUCCEEDED(code) && factory >= 0, "SUCCEEDED(RC) && _MarshalledFCFactory>=0");
    // The argument had to be taken from the call before this, since dropping it clears `m_call`.
    DropCall();
    m_marshalledCall = std::move(stored);
}

// Makes a live call out of stored bytes, once the pointed object that it works on is known. When
// the factory or a described function is not available, it answers E_FAIL and leaves the bytes for
// a later attempt.
HRESULT Result::ReviveCall(const Marshalled& stored, QORILinkableObject& staticTarget)
{
    const QORITyxFunctionCallFactory_var factory = FindCallFactory(stored.factory);
    if (factory && !m_function)
        UnmarshallFunction(stored);  // the factory may have been installed since
    // A null function is accepted when the description is empty, for then the call never had one.
    if (!factory || (!m_function && !stored.description.empty()))
        return E_FAIL;

    NotifyChange(true);
    // Ends the change on every way out, the failing return included.
    const varnholt::ScopeExit endOfChange([this] { NotifyChange(false); });
    QORITyxFunctionCall_var call;
    const HRESULT code = factory->UnmarshallFunctionCall(m_function.Get(), stored.content, &staticTarget, call);
    ExpectInDevelopment(CheckApplicativeResult(code, call), "CheckApplicativeResult(RC,FC, FALSE)",
                        "InternalGetRealResultTarget: applicative Function Call returned inconsistent data");
    // On success `SetFunctionCall` has reset the stored bytes, so `stored` must not be read below
    // this line.
    if (FAILED(code) || FAILED(SetFunctionCall(call.Get())))
        return HR_LINKSOLVE_InvalidLink;
    ExpectInDevelopment(InternalCheck(), "InternalCheck()", "ULR internally inconsistent after Function Call creation");
    return S_OK;
}

// Applies a further function on top of the call that the link already has. The factory of the
// existing call builds the composed one, and that composed call gives the target.
HRESULT Result::ComputeComposedResult(QORIBindParameters* parameters, QORILinkableObject& staticTarget,
                                      QORITyxFunction& function, QORBaseUnknown_var& target, QORError** error)
{
    const QORITyxFunctionCallFactory_var factory = FindCallFactory(static_cast<std::uint32_t>(m_call->GetFactoryID()));
    if (!factory)
        return E_FAIL;
    QORBaseUnknown_var first;
    // The value in `first` is not used further; only the code matters. When the link's own call
    // fails, no composition is tried.
    QOR_RETURN_IF_FAILED(m_call->ComputeFunctionResult(parameters, &staticTarget, first, error));

    QORITyxFunctionCall_var composed;
    QORILinkableObject_var unused;
    // The static target that a factory may give in place of a call is not taken here: without a
    // composed call the composition fails.
    const HRESULT code = factory->CreateFunctionCall(m_call.Get(), &function, composed, unused);
    if (FAILED(code) && code != HR_LINKSOLVE_ContainerNotLoaded && QORTyxLinkError::CheckEnabled()) {
        QORTyxLinkError::QORTyxBrokenContratMustFix(
            QORTyxLinkError::Internal, "Applicative FunctionCall factory failed at creating a FunctionCall",
            "SUCCEEDED(RC) || (RC == HR_LINKSOLVE_ContainerNotLoaded)", *factory, QORTyxLinkError::Check::Development);
    }
    // A factory that succeeds and yet gives no call is answered with HR_LINKSOLVE_InvalidLink, so
    // success is not reported without a target.
    if (!composed)
        return FAILED(code) ? code : HR_LINKSOLVE_InvalidLink;
    return composed->ComputeFunctionResult(parameters, &staticTarget, target, error);
}

// The common path to the real target, which does not look at the proxy. The steps depend on each
// other: reviving a stored call and computing its result both need the pointed object bound first.
HRESULT Result::InternalGetRealResultTarget(QORIBindParameters* parameters, QORBaseUnknown_var& target,
                                            QORITyxFunction* function, QORError** error)
{
    if (target)
        return E_INVALIDARG;
    QORILinkableObject_var staticTarget;
    QOR_RETURN_IF_FAILED(GetStaticSolver() ? BindToLinkable(parameters, staticTarget)
                                           : HR_LINKSOLVE_DynamicTargetNotDefined);

    // A function that was stored without an argument had no call, and has none now.
    if (m_marshalledCall && !(m_function && m_marshalledCall->content.empty()))
        QOR_RETURN_IF_FAILED(ReviveCall(*m_marshalledCall, *staticTarget));
    // Without a call nothing is computed, and the pointed object is the answer whatever function
    // was passed in.
    if (!m_call) {
        target = staticTarget;
        return S_OK;
    }

    const HRESULT code = function ? ComputeComposedResult(parameters, *staticTarget, *function, target, error)
                                  : m_call->ComputeFunctionResult(parameters, staticTarget.Get(), target, error);
    ExpectInDevelopment(CheckApplicativeResult(code, target), "CheckApplicativeResult(RC,oRealTarget, FALSE)",
                        "InternalGetRealResultTarget: applicative Function Call returned inconsistent data");
    // A plain E_FAIL from the link's own call is made precise for the caller. With a composed
    // function it is left alone, because there it can also mean that no factory was found.
    return code == E_FAIL && !function ? HR_LINKSOLVE_ObjectDoesNotExist : code;
}

HRESULT Result::GetRealResultTarget(QORBaseUnknown_var& target)
{
    // The in-session parameters keep the resolution to what is already loaded. `Synchronize`
    // relies on this method for the object from which it makes a new proxy.
    return InternalGetRealResultTarget(QORBindParameters::GetInSessionBindParameters(), target, nullptr, nullptr);
}

// Tries three answers in order: the kept proxy's value if it is valid, the real target seen
// through a passing proxy, and the bare real target. If the real target cannot be had, an outdated
// kept value is given along with the resolution's code.
HRESULT Result::GetResultTarget(QORBaseUnknown_var& target, QORITyxFunction* function,
                                QORITyxProxySpecifications* specifications, QORIBindParameters* parameters,
                                ULRTargetType& type, QORError** error)
{
    // An empty object has type None whatever the case, so a caller can trust the type without
    // testing the target.
    const auto answer = [&](const QORBaseUnknown_var& object, ULRTargetType itsType, HRESULT code) {
        target = object;
        type = object ? itsType : ULRTargetType::None;
        return code;
    };
    if (!specifications)
        specifications = m_proxySpecifications.Get();

    // Stays false when proxies are neutralized or the link is not synchronised. The value is still
    // fetched then, as a fallback for an unreachable target.
    bool isValid = false;
    QORBaseUnknown_var kept;
    // No value leaves the proxy aside, as tested below.
    if (HasProxy(isValid))
        static_cast<void>(GetProxyValue(*m_proxy, function, specifications, kept));
    if (isValid && kept)
        return answer(kept, ULRTargetType::Proxy, S_OK);

    QORBaseUnknown_var real;
    const HRESULT code = InternalGetRealResultTarget(parameters, real, function, error);
    // The stale value goes out with the code of the resolution. `QORTyxULRForPLO::GetResultTarget`
    // accepts such a value, while `Bind` clears it when the code is a failure.
    if (FAILED(code) || !real)
        return answer(kept, ULRTargetType::ProxyOfUnreachableTarget, code);

    // The caller sees the same kind of object whether or not the link is synchronised.
    QORITyxProxy_var passing;
    // A passing proxy is made if none is kept or if the kept one gave a value. It is used for this
    // answer only and is not stored in `m_proxy`. When the kept proxy gave no value, the real
    // target is returned as it is.
    QORBaseUnknown_var value;
    // No value leaves the real target, as tested below.
    if (specifications && (!m_proxy || kept) && SUCCEEDED(CreateProxy(real.Get(), specifications, passing)) && passing)
        static_cast<void>(GetProxyValue(*passing, function, specifications, value));
    return value ? answer(value, ULRTargetType::Proxy, S_OK) : answer(real, ULRTargetType::RealTarget, S_OK);
}

HRESULT Result::Bind(QORIBindParameters* parameters, QORBaseUnknown_var& object)
{
    if (object)
        return E_INVALIDARG;
    ULRTargetType type = ULRTargetType::None;
    const HRESULT code = GetResultTarget(object, nullptr, nullptr, parameters, type, nullptr);
    // Unlike `GetResultTarget`, a bind gives no stale proxy value beside a failure.
    if (FAILED(code))
        object = nullptr;
    return code;
}

HRESULT Result::BindLinkable(QORIBindParameters* parameters, QORILinkableObject** object)
{
    if (!object || *object)
        return E_INVALIDARG;
    QORBaseUnknown_var target;
    QOR_RETURN_IF_FAILED(Bind(parameters, target));
    *object = QORILinkableObject_var(target).Detach();
    // The caller owns the detached reference. A target without the linkable interface, which a
    // proxy's value may be, gives E_FAIL.
    return *object ? S_OK : E_FAIL;
}

// Counts the link objects that listen to this result and keeps the relation of the first. The
// relation speaks for the result only when the count is 1, so callers test the count where sharing
// matters.
Result::Users Result::GetUsers() const
{
    Users users;
    for (QORLinkSolverListener* listener : GetListeners()) {
        // The listener type is what permits the cast below; listeners of other types are skipped
        // and not counted.
        if (listener->GetListenerType() == QORLinkSolverListener::ListnerType::LinkObject && ++users.count == 1)
            users.relation = static_cast<QORTyxLinkInterface*>(listener)->GetRelation();
    }
    return users;
}

void Result::AppendPointingSources(const QORTyxFilterOnInverseLink& filter, const QORComponentId& path,
                                   QORListValQORBaseUnknown_var& sources) const
{
    for (QORLinkSolverListener* listener : GetListeners()) {
        if (listener->GetListenerType() != QORLinkSolverListener::ListnerType::LinkObject)
            continue;
        // The same rules as for the links found through a symbolic link, virtual objects included.
        auto& link = *static_cast<QORTyxLinkInterface*>(listener);
        if (!QORSymbolicLink::IsFilteredByVirtualObject(link, filter))
            QORSymbolicLink::AppendSourceToListIfNotFiltered(&link, filter, path, sources);
    }
}

HRESULT Result::SetProxyfiable(QORBaseUnknown* specifications)
{
    // Specifications are set once and cannot be replaced.
    if (m_proxySpecifications)
        return E_FAIL;
    m_proxySpecifications = specifications;
    // The assignment above asks the object for the specifications interface; an object without it
    // leaves the member null.
    if (!m_proxySpecifications)
        return E_FAIL;
    // Stored bytes that could not be read give way to the new specifications. No proxy exists
    // until `Synchronize` makes one.
    m_marshalledProxy.reset();
    return S_OK;
}

HRESULT Result::CreateProxy(QORBaseUnknown* realTarget, QORITyxProxySpecifications* specifications,
                            QORITyxProxy_var& proxy)
{
    if (!realTarget || !specifications)
        return E_INVALIDARG;
    const QORITyxProxyFactory_var factory =
        FindProxyFactory(static_cast<std::uint32_t>(specifications->GetFactoryID()));
    if (!factory)
        return E_FAIL;
    const HRESULT code = factory->CreateProxy(realTarget, specifications, proxy);
    ExpectInDevelopment(CheckApplicativeResult(code, proxy), "CheckApplicativeResult(RC,oProxy, FALSE)",
                        "CreateProxy: applicative Proxy Factory returned inconsistent data");
    // Failures are reduced to E_FAIL, but success codes pass through unchanged, and `Synchronize`
    // accepts S_OK alone.
    return FAILED(code) ? E_FAIL : code;
}

HRESULT Result::GetProxyValue(QORITyxProxy& proxy, QORITyxFunction* function,
                              QORITyxProxySpecifications* specifications, QORBaseUnknown_var& value) const
{
    const HRESULT code = proxy.GetProxyValue(function, specifications, value);
    // An adapter has to be told the component that it stands in: the one the first relation points
    // at or, without a relation, the one of the pointed object. It receives just the last element
    // of that path.
    if (auto* adapter = SUCCEEDED(code) ? QORSysDynamicCast<QORTyxProxyAdapter>(value.Get()) : nullptr) {
        const QORTyxRelationInterface* const relation = GetUsers().relation;
        const QORComponentId path = relation ? relation->GetDynamicPointedComponentResolvedInSession()
                                             : PLMTyxVirtualObjectDescriptorImpl::GetPLMCell(GetPointedObject());
        adapter->SetComponent(path.GetLastPathElement());
    }
    return code;
}

HRESULT Result::GetCurrentProxyValue(QORBaseUnknown_var& value) const
{
    if (value || !m_proxySpecifications)
        return E_INVALIDARG;
    // S_FALSE tells a link that may have a proxy but has none yet from one without specifications,
    // which is refused above. A value that is given may be out of date, as validity is not tested
    // here.
    if (!m_proxy)
        return S_FALSE;
    const HRESULT code = GetProxyValue(*m_proxy, nullptr, nullptr, value);
    ExpectInDevelopment(CheckApplicativeResult(code, value), "CheckApplicativeResult(RC,oValue, FALSE)",
                        "GetCurrentProxyValue: applicative Proxy returned inconsistent data");
    return code;
}

// Answers two questions: the return value tells whether a proxy exists, and `isValid` whether its
// value may stand for the target. With two link objects on one result the answer is true and
// `isValid` is false, since no single relation can vouch for the proxy.
bool Result::HasProxy(bool& isValid) const
{
    isValid = false;
    if (!m_proxy || QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::NeutralizeProxies))
        return static_cast<bool>(m_proxy);

    const Users users = GetUsers();
    QORTyxRelationSynchroStatus status = QORTyxRelationSynchroStatus::Undefined;
    if (users.count > 1)
        ReportSharedProxy();
    else
        isValid = !users.relation
                  || (SUCCEEDED(users.relation->GetSynchroStatus(status))
                      && status == QORTyxRelationSynchroStatus::SynchronizedSession);
    // With no user, or one without a relation, nothing can contradict the proxy and it counts as
    // valid. A relation must report SynchronizedSession; any other status, or a failure to get it,
    // leaves the proxy invalid.
    return true;
}

HRESULT Result::GetSynchroStamp(QORQuvAny& version, QORQuvAny& stamp)
{
    if (QORBaseUnknown_var value; m_proxy && SUCCEEDED(GetCurrentProxyValue(value)) && value) {
        const Users users = GetUsers();
        if (users.count > 1)
            ReportSharedProxy();
        // The stamp that goes with a proxy's value is held by the relation, so exactly one user
        // with a relation is needed. `HasProxy` is more lenient and accepts a proxy without users.
        if (users.count != 1 || !users.relation)
            return E_UNEXPECTED;
        return users.relation->GetPointedMasterStamp(version, stamp);
    }

    QORILinkableObject_var staticTarget;
    if (!GetStaticSolver() || FAILED(GetStaticTarget(staticTarget)))
        return E_FAIL;
    if (m_call)
        return m_call->GetSynchroStamp(staticTarget.Get(), version, stamp);
    // The pointed object's stamp would not cover what a function makes of it. With a function but
    // no live call, or with a call still in stored form, there is therefore no stamp; the call is
    // not revived for this.
    return m_function || m_marshalledCall ? E_FAIL : GetSynchroStampOf(staticTarget.Get(), version, stamp);
}

void Result::Synchronize()
{
    // The description is kept, so the link can still get a proxy once its factory is available.
    if (m_marshalledProxy)
        m_marshalledProxy->content.clear();  // it is out of date, and nobody here can make a new one
    if (!m_proxySpecifications)
        return;

    QORBaseUnknown_var real;
    QORITyxProxy_var fresh;
    const HRESULT code = GetRealResultTarget(real);
    // The proxy is replaced by a fresh one, or cleared when the target or the new proxy cannot be
    // had, so that no old value passes for a synchronised one. S_OK without a target is the one
    // case that leaves it untouched.
    if (code != S_OK || real)
        m_proxy = code == S_OK && CreateProxy(real.Get(), m_proxySpecifications.Get(), fresh) == S_OK ? fresh : nullptr;
}

void Result::GetDelegateTypeName(QORUnicodeString& name) const
{
    // A call that is still in stored form counts as none here, so the name can change after the
    // first resolution.
    name = m_call ? "QORFrolmDelegateObject" : "QORClovDelegate";
}

// Builds an independent result on the same symbolic link. The call and the proxy are copied, while
// the function and the specifications are shared through their handles. `copy` is assigned last,
// so a failure on the way leaves it empty.
HRESULT Result::Duplicate(QORLinkSolver_var& copy) const
{
    if (copy)
        return E_INVALIDARG;
    QORSymbolicLink* const target = GetSymbolicLink();
    if (!target || !target->IsValid() || target->IsNull())
        return E_FAIL;

    QORITyxFunctionCall_var call;
    if (m_call)
        QOR_RETURN_IF_FAILED(m_call->Copy(call));
    // For a copied call this constructor also makes the table entry and takes the function from
    // the call, which is why the function is set by hand only without one.
    const auto made = QORMakeRef<Result>(QORLinkStaticSolver::Create(*target).Get(), true, false, call.Get());
    if (!m_call)
        made->m_function = m_function;
    made->m_marshalledCall = m_marshalledCall;
    made->m_proxySpecifications = m_proxySpecifications;
    made->m_marshalledProxy = m_marshalledProxy;
    if (m_proxy)
        QOR_RETURN_IF_FAILED(m_proxy->Copy(made->m_proxy));
    copy = made;
    return S_OK;
}

// Writes the call from the live objects where they exist and from the stored bytes otherwise.
// S_FALSE means that there was nothing to add, and `Pack` goes on after it.
HRESULT Result::AddCallParts(Parts& parts) const
{
    if (!m_call && !m_function && !m_marshalledCall)
        return S_FALSE;

    // Starting from the stored bytes matters when the function could be read but the call is not
    // revived yet: the function replaces the description, and the stored argument is kept.
    Marshalled stored = m_marshalledCall.value_or(Marshalled());
    if (m_function) {
        stored.factory = static_cast<std::uint32_t>(m_function->GetFunctionCallFactoryID());
        stored.description.clear();
        QOR_RETURN_IF_FAILED(m_function->MarshallFunction(stored.description));
    }
    if (m_call) {
        stored.factory = static_cast<std::uint32_t>(m_call->GetFactoryID());
        QOR_RETURN_IF_FAILED(m_call->MarshallArgument(stored.content));
        // An empty argument beside a function is read back as a function without a call, so a live
        // call must not be written that way.
        if (stored.content.empty())
            return E_FAIL;
    }
    QOR_RETURN_IF_FAILED(parts.SetPart(stored.factory, Parts::FunctionCallId));
    QOR_RETURN_IF_FAILED(parts.SetPart(stored.description, Parts::Function));
    QOR_RETURN_IF_FAILED(parts.SetPart(stored.content, Parts::FunctionArgument));
    return S_OK;
}

HRESULT Result::AddProxyParts(Parts& parts, bool withValue) const
{
    if (!m_proxySpecifications && !m_marshalledProxy)
        return S_FALSE;

    // The methods that set the specifications also reset the stored bytes. So this starts either
    // from bytes that could not be read or from nothing, and the two do not mix.
    Marshalled stored = m_marshalledProxy.value_or(Marshalled());
    if (m_proxySpecifications) {
        stored.factory = static_cast<std::uint32_t>(m_proxySpecifications->GetFactoryID());
        QOR_RETURN_IF_FAILED(m_proxySpecifications->MarshallProxySpecifications(stored.description));
    }
    // `withValue` is false for an identifier, so that a new proxy value does not change it.
    if (m_proxy && withValue)
        QOR_RETURN_IF_FAILED(m_proxy->MarshallProxy(stored.content));
    QOR_RETURN_IF_FAILED(parts.SetPart(stored.factory, Parts::ProxyId));
    QOR_RETURN_IF_FAILED(parts.SetPart(stored.description, Parts::ProxySpecifications));
    if (withValue)
        QOR_RETURN_IF_FAILED(parts.SetPart(stored.content, Parts::ProxyValue));
    return S_OK;
}

HRESULT Result::Pack(_SHAREDSEQUENCE_octet nameParts, bool withProxyValue, _SEQUENCE_octet& record) const
{
    Parts parts(nameParts);
    QOR_RETURN_IF_FAILED(AddCallParts(parts));
    QOR_RETURN_IF_FAILED(AddProxyParts(parts, withProxyValue));
    // Written only now because callers pass the same sequence as `nameParts` and as `record`. A
    // failure above leaves it as it was.
    record = parts.Pack();
    // S_FALSE also covers a proxy known only by its stored bytes, although these have been
    // written.
    return m_proxySpecifications ? S_OK : S_FALSE;
}

HRESULT Result::GetComplementaryULRData(_SEQUENCE_octet& record) const
{
    return record.empty() ? Pack({}, true, record) : E_INVALIDARG;
}

HRESULT Result::GetCompementaryDataStreamFor_CData_CompleteName(_SEQUENCE_octet& record) const
{
    // Whatever the record held is replaced, where `GetComplementaryULRData` refuses a record that
    // is not empty.
    return Pack({}, true, record);
}

HRESULT Result::GetFunctionCallAndProxyIdentifier(_SEQUENCE_octet& identifier) const
{
    return identifier.empty() ? Pack({}, false, identifier) : E_INVALIDARG;
}

HRESULT Result::GetLightNameStreamFor_CDATA_PLMUUID(_SEQUENCE_octet& record) const
{
    QOR_RETURN_IF_FAILED(QORLinkName::GetLightNameStreamFor_CDATA_PLMUUID(record));
    // The name written by the base class goes in as the first parts, and the call and the proxy
    // are added to it. The two methods below work the same way on their own forms of the name.
    return Pack(record, true, record);
}

HRESULT Result::GetLightNameStreamFor_CDATA_PLMDocId_ZYREX(_SEQUENCE_octet& record) const
{
    QOR_RETURN_IF_FAILED(QORLinkName::GetLightNameStreamFor_CDATA_PLMDocId_ZYREX(record));
    return Pack(record, true, record);
}

HRESULT Result::GetLightNameStreamFor_CDATA_PLMDocID_Unknown(_SEQUENCE_octet& record) const
{
    QOR_RETURN_IF_FAILED(QORLinkName::GetLightNameStreamFor_CDATA_PLMDocID_Unknown(record));
    return Pack(record, true, record);
}
