/*
 * Holds the makers of the concrete universal links and the default answers of their base class.
 * The makers take octets, a solver, a component, a linkable object or a descriptor, and pick the
 * link class that fits; most of them answer null when no link can be made, while
 * `CreateFromDescriptor` gives a code. `CreateFromLinkableObject` leads into
 * `CreateFromDescriptor` for snapshots. The virtual methods at the end are what a link class
 * answers when it does not override them.
 */
#include "varnholt/links/universal/QORTyxUniversalLinkImpl.h"

#include "varnholt/links/objects/LinkReports.h"
#include "varnholt/links/universal/QORTyxUniversalLinkResultImpl.h"
#include "varnholt/links/universal/UniversalLinks.h"
#include "varnholt/naming/functions/QORETyxSessionBehaviorsProvider.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/names/QORLinkSequenceName.h"
#include "varnholt/naming/solvers/LinkResolutionCodes.h"
#include "varnholt/naming/solvers/QORLinkStaticSolver.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/object/RefusedCasts.h"
#include "varnholt/virtual_objects/descriptors/QORTyxVOSnapshot.h"

using Link = QORTyxUniversalLinkImpl;

namespace {

Link::Ref WithAttributes(Link::Ref link, const QORTyxSynchroAttributes& attributes)
{
    link->SetAttributes(attributes);
    return link;
}

// Only the verdict of the check is used; the rewritten sequence is dropped and the callers go on
// with the name they had.
bool IsWellFormed(const QORLinkName& name)
{
    _SEQUENCE_octet rewritten;
    return SUCCEEDED(QORLinkPrivateServices::CheckSequence(name, rewritten));
}

// Logs the reason and answers null, so that a failing step can leave in a single return.
Link::Ref FailMigration(const char* reason)
{
    QORSysLogAbend(std::string("QORTyxUniversalLinkImpl::CreateFunctionCallMigrationIntent: ") + reason);
    return nullptr;
}

}  // namespace

Link::Ref Link::CreateStoredUniversalLink(unsigned index, _SEQUENCE_octet name, _SEQUENCE_octet complementaryData)
{
    return QORMakeRef<QORTyxStoredUniversalLink>(index, std::move(name), std::move(complementaryData));
}

Link::Ref Link::CreateUniversalLinkWithPLMID(const _SEQUENCE_octet& octets, const _SEQUENCE_octet& complementaryData,
                                             const QORPLMID& id)
{
    // With neither a name nor complementary data there is nothing to make a solver from, and the
    // identifier alone carries the link.
    if (octets.empty() && complementaryData.empty())
        return QORTyxUniversalLinkImpl_CreatePublicPartIntent(id);

    const QORLinkSequenceName name(octets);
    // An empty name is allowed here because complementary data must then be present. It skips the
    // check and gives a solver without a static part; a name that is present but malformed gives
    // no link.
    if (!octets.empty() && !IsWellFormed(name))
        return nullptr;
    const QORLinkStaticSolver_var staticSolver = octets.empty() ? nullptr : QORLinkStaticSolver::Create(name, true);
    QORLinkSolver_var solver =
        QORLinkSolver::CreateFromStaticSolver(staticSolver.Get(), true, false, complementaryData);
    return solver ? QORMakeRef<QORTyxUniversalLinkPartIntent>(std::move(solver), id) : nullptr;
}

Link::Ref Link::CreateUniversalLinkFromLinkName(const _SEQUENCE_octet& octets)
{
    const QORLinkSequenceName name(octets);
    QORLinkSolver_var solver = IsWellFormed(name) ? QORLinkSolver::Create(name, true, false) : nullptr;
    return solver ? QORMakeRef<QORTyxUniversalLinkPartIntent>(std::move(solver), name.GetPLMID(), true) : nullptr;
}

Link::Ref Link::CreateUniversalLinkFromComponent(const QORComponentId& component,
                                                 const QORTyxSynchroAttributes& attributes)
{
    // No solver is passed, so the link knows its target by the component's identifier alone.
    return CreateUniversalLinkFromSolver(nullptr, component, attributes, false);
}

Link::Ref Link::CreateUniversalLinkFromSolver(QORLinkSolver* solver, const QORComponentId& component,
                                              const QORTyxSynchroAttributes& attributes, bool towardDocument)
{
    // `component` is not used on this branch: a link toward a document rests on its solver.
    if (towardDocument)
        return WithAttributes(QORMakeRef<QORTyxUniversalLinkTowardDocumentV2>(solver), attributes);
    return WithAttributes(QORMakeRef<QORTyxUniversalLinkPartIntent>(solver, component.GetPLMID()), attributes);
}

Link::Ref QORTyxUniversalLinkImpl_CreatePublicPartIntent(const QORPLMID& id)
{
    return QORMakeRef<QORTyxUniversalLinkPartIntent>(nullptr, id);
}

Link::Ref Link::CreateFunctionCallMigrationIntent(QORITyxDelegateMigration& delegate)
{
    QORETyxSessionBehaviorsProvider* const provider = QORETyxSessionBehaviorsProvider::GetSingleton();
    if (!provider)
        return FailMigration("Singleton is NULL.");
    QORITyxFunctionCallFactory_var factory;
    if (FAILED(provider->GetFunctionCallFactory(delegate.GetFunctionCallFactoryID(), factory)))
        return FailMigration("Cannot retrieve a QORITyxFunctionCallFactory. It most likely means that Brakwell "
                             "libraries are not loaded.");

    QORITyxFunction_var function;
    QORITyxFunctionCall_var call;
    QORILinkableObject_var staticTarget;
    static_cast<void>(delegate.GetFunction(function));  // no function is null, which the factory takes as none
    // A container that is not loaded ends the migration with null and without a log entry, unlike
    // the other failures. Other codes are not looked at: whether the factory did its work is
    // judged by the static target, which is required even when a call was made.
    if (factory->CreateFunctionCall(&delegate, function.Get(), call, staticTarget) == HR_LINKSOLVE_ContainerNotLoaded)
        return nullptr;
    if (!staticTarget)
        return FailMigration("Applicative FunctionCall factory failed at creating a FunctionCall");

    QORLinkSolver_var solver;
    // A call is wrapped together with a static solver on the target, so the result holds both.
    // Without a call the solver is made from the static target alone.
    if (call)
        solver = QORMakeRef<QORTyxUniversalLinkResultImpl>(
            QORLinkStaticSolver::Create(*QORSymbolicLink::create(*staticTarget)).Get(), true, false, call.Get());
    else  // a solver that cannot be made is none, and so is the intent
        static_cast<void>(QORLinkSolver::CreateWithFunctionCall(staticTarget.Get(), nullptr, nullptr, solver));
    return solver ? QORMakeRef<QORTyxUniversalLinkIntent>(solver) : nullptr;
}

Link::Ref Link::CreateFromLinkableObject(QORILinkableObject& object, QORITyxProxySpecifications* specifications,
                                         bool mayBeSnapshot)
{
    using Descriptor = PLMTyxVirtualObjectDescriptorImpl;
    // The order of the cases decides the kind of link. An object with a PLM cell gets a link over
    // a descriptor, even if it could also be read as a snapshot; next comes a snapshot, if the
    // caller allows it; what is left is linked toward its document.
    if (Descriptor::GetPLMCell(object))
        return QORMakeRef<QORTyxUniversalLinkPLMV2>(QORMakeRef<Descriptor>(QORListPtrQORBaseUnknown{object.GetImpl()}),
                                                    nullptr, specifications);
    if (const auto* snapshot = mayBeSnapshot ? varnholt::SysDynamicCast<QORTyxVOSnapshot>(&object) : nullptr) {
        Ref link;
        // No link reads as none.
        static_cast<void>(CreateFromDescriptor(&snapshot->GetDescriptor(), nullptr, specifications, nullptr, link));
        // A snapshot whose descriptor makes no link ends here with null and does not fall through
        // to the link toward a document.
        return link;
    }
    return QORMakeRef<QORTyxUniversalLinkTowardDocumentV2>(object, specifications);
}

HRESULT Link::CreateFromDescriptor(const PLMITyxVirtualObjectDescriptor_var& given, QORITyxFunction* function,
                                   QORITyxProxySpecifications* specifications, const QORTyxVOUpdateFlavour* flavour,
                                   Ref& link)
{
    using Descriptor = PLMTyxVirtualObjectDescriptorImpl;
    Descriptor* const descriptor = Descriptor::Of(given);
    if (!descriptor)
        return E_INVALIDARG;
    // Instances or a target must be there; a descriptor that has nothing but a context is refused.
    if (const Descriptor::Kind kind = descriptor->GetKind(); !kind.HasInstances() && !kind.hasTarget)
        return E_INVALIDARG;

    QORITyxVOSnapshotFactory_var factory;
    // No factory is answered below.
    static_cast<void>(descriptor->GetFactory(QORITyxVOSnapshotFactory::ClassId(), factory.Out(), true));
    // Either factory is enough. It is checked before the link is made, so that a target whose
    // snapshot nothing can make is refused at creation and not at a later resolution.
    if (!factory && !descriptor->HasPlainFactory())
        return E_NOTIMPL;

    const Ref made =
        QORMakeRef<QORTyxUniversalLinkPLMV2>(Descriptor::GetVirtualObjectReady(*descriptor), function, specifications);
    made->SetVOLegacyFromFlavour(flavour);
    // Without a flavour the resolution is locked and the link is accepted as it is. With one, the
    // link has to be resolvable, else it is dropped with E_UNEXPECTED and the caller's `link`
    // keeps its former value.
    if (!flavour)
        made->LockResolution();
    else if (!made->IsResolvable())
        return E_UNEXPECTED;
    link = made;
    return S_OK;
}

void Link::SetVOLegacyFromFlavour(const QORTyxVOUpdateFlavour* flavour)
{
    using enum QORTyxVOLegacy;
    // Indexed by the numeric value of the update flavour, so the order of the entries is tied to
    // that enumeration and must change with it. Value 0 gives ContextOnly and value 2 gives
    // TargetInContext, which is stored as 5. No flavour gives Unspecified, not VO_None.
    constexpr QORTyxVOLegacy kByFlavour[] = {ContextOnly, TargetOnly, TargetInContext, Unspecified, Neutral};
    m_voLegacy = flavour ? kByFlavour[static_cast<int>(flavour->GetUpdateFlavour())] : Unspecified;
}

HRESULT Link::Resolve(void**, const IID&)
{
    return E_NOTIMPL;
}

HRESULT Link::GetAttributeTarget(QORBaseUnknown_var&, QORISpecAttrAccess*, QORISpecAttrKey*)
{
    return E_NOTIMPL;
}

HRESULT Link::BindTarget(QORILinkableObject*&)
{
    // Unlike `Resolve`, this default also reports an assertion, so a call that reaches it leaves a
    // trace besides the E_NOTIMPL.
    return varnholt::ReportAssertion(varnholt::kOlderBindingIsClosed, E_NOTIMPL);
}

HRESULT Link::CreateTargetSolver(QORLinkSolver_var&)
{
    return varnholt::ReportAssertion(varnholt::kOlderBindingIsClosed, E_NOTIMPL);
}

HRESULT Link::GetSplittedVODescriptors(PLMITyxVirtualObjectDescriptor_var&, PLMITyxVirtualObjectDescriptor_var&)
{
    // S_FALSE passes a SUCCEEDED test although both handles are left as they were, so callers have
    // to compare with S_OK before they read them.
    return S_FALSE;
}

QORPLMID Link::GetTargetPLMID()
{
    return {};
}

QORComponentId Link::GetTargetComponentId()
{
    return {};
}

QORLinkSolver_var Link::GetSymbolAndSolver(QORTyxLinkFactory&, QORSymbolProperty*& symbol)
{
    // Cleared so that the caller does not go on with an old pointer when no solver comes back.
    symbol = nullptr;
    return nullptr;
}

QORLinkSolver_var Link::CreateSolver()
{
    return nullptr;
}
