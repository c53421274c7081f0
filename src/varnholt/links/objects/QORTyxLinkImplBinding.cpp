// How a link reaches its target: through its solver, through the components of its relation, or through both.

#include "varnholt/base/reporting/QORTyxLinkError.h"
#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/document/files/FileNames.h"
#include "varnholt/document/identity/QORDocIdServices.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/links/objects/QORTyxLinkFactory.h"
#include "varnholt/links/objects/QORTyxLinkImpl.h"
#include "varnholt/links/objects/QORTyxLinkSource.h"
#include "varnholt/links/universal/QORTyxUniversalLinkImpl.h"
#include "varnholt/links/universal/QORTyxUniversalLinkResult.h"
#include "varnholt/naming/functions/QORITyxFunction.h"
#include "varnholt/naming/link_table/QORDocumentEntity.h"
#include "varnholt/naming/link_table/QORSymbolProperty.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/naming/locating/QORBindParameters.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/services/QORTyxLinkStatusServices.h"
#include "varnholt/naming/solvers/LinkResolutionCodes.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/naming/solvers/QORLinkStaticSolver.h"
#include "varnholt/naming/solvers/ResolutionErrors.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/components/PLMIContextualLink.h"
#include "varnholt/platform/components/QORIxoBag.h"
#include "varnholt/platform/components/QORPLMEngines.h"
#include "varnholt/platform/components/QORProxySpace.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/system/Switches.h"
#include "varnholt/relations/model/QORTyxRelationInterface.h"
#include "varnholt/relations/tables/QORTyxComponentLinkTable.h"
#include "varnholt/storage/open_save/QORTyxPLMPersistService.h"
#include "varnholt/undo/services/QORTyxUndoRedoObserver.h"
#include "varnholt/virtual_objects/descriptors/PLMTyxVirtualObjectDescriptorImpl.h"
#include "varnholt/virtual_objects/descriptors/QORITyxDelegateObject.h"

namespace {

using Descriptor = PLMTyxVirtualObjectDescriptorImpl;
using SolverStatus = QORLinkSolver::Status;

// Stands in for a null test at the callers: a link without a relation reads as Undefined, which
// ComputeResolution lets through and which falls to the default case in GetLoadedTarget.
QORTyxRelationStatus StatusOf(QORTyxRelationInterface* relation)
{
    return relation ? relation->GetRelationSessionStatus() : QORTyxRelationStatus::Undefined;
}

bool AbsorbsContextualLinks()
{
    return QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::PLO_Absorption_CtxLink);
}

// Sets the flag on a copy, because the parameters passed in may be the caller's own or the
// defaults, and both have to stay as they are. The flag is a prohibition, so mayLoad is stored
// inverted: true gives 0, false gives 1.
QORIBindParameters_var WithLoading(QORIBindParameters& parameters, bool mayLoad)
{
    QORIBindParameters_var copy = QORMakeRef<QORBindParameters>(parameters);
    copy->Set(QORParameterKind::LoadProhibited, mayLoad ? 0 : 1);
    return copy;
}

// Three conditions must hold together: loading is authorized, the active persist context is not
// the one that loads no catalog, and undo/redo is not playing.
bool MayLoadCatalogsNow()
{
    constexpr auto kContextThatLoadsNoCatalog = static_cast<QORPLMActiveContext>(2);
    QORPLMActiveContext context = QORPLMNoPersistAction;
    static_cast<void>(QORTyxPLMPersistService().GetPLMPersistContext(context));  // always S_OK
    return QORLinkPrivateServices::IsLoadAuthorized() && context != kContextThatLoadsNoCatalog
           && QORTyxUndoRedoObserverServices::GetUndoRedoManagerMode() != TyxUndoRedoMode::TYX_UNR_PLAY;
}

/// Has the repository open every component of a path, with all that they need.
[[nodiscard]] HRESULT OpenCompleteGraph(const QORComponentId& component)
{
    QORListVal<QORPLMID> identifiers;
    for (const QORComponentId& element : component.GetElementaryPath())
        identifiers.Append(element.GetPLMID());
    // A component with an empty path gives nothing to open, so the call ends here before an engine
    // is asked for.
    if (identifiers.IsEmpty())
        return E_UNEXPECTED;

    // One list serves both stages: CompleteGraph receives it first, and the open engine then opens
    // it as CompleteGraph left it.
    const QORRef<QORIPLMCompleteGraphEngine> graph = QORPLMEnginesToolbox::GetCompleteGraph();
    if (!graph
        || FAILED(graph->CompleteGraph(identifiers, QORIPLMCompleteGraphEngine::Mode::OwnersReferencesAndAggregated)))
        return HR_LINKSOLVE_ComponentNotInSession;

    // The bag is declared before the builder and the engine, so it is destroyed after both. When
    // this switch is off, the builder gets no bag and no root is inserted at the end; the two go
    // together.
    const bool guardsLife = varnholt::IsDefined<"PLM_SessionOpenEngine">();
    QORPLMBag bag;
    QORPLMSessionManagementBuilder builder;
    if (guardsLife)
        builder.SetLifeCycleBag(&bag);
    const QORRef<QORIPLMOpenEngine> engine = builder.GetOpenEngine();
    if (!engine)
        return HR_LINKSOLVE_ComponentNotInSession;
    QOR_RETURN_IF_FAILED(engine->Prepare());
    QOR_RETURN_IF_FAILED(engine->Open(identifiers));
    return guardsLife ? QORPLMLifeGuard().InsertRoot(component) : S_OK;
}

/// Empty unless the object is a local copy of something that is used in a context.
PLMITyxVirtualObjectDescriptor_var ContextualDescriptorOf(const QORBaseUnknown_var& object)
{
    PLMITyxVirtualObjectDescriptor_var descriptor;
    if (const PLMIContextualLink_var contextualLink = QORITyxDelegateObject::Unwrap(object))
        static_cast<void>(contextualLink->GetDescriptor(descriptor));  // empty for none
    return descriptor;
}

/// A path that ends at an instance has no target; without a path the object's component makes one.
Descriptor::Ref Describe(const QORComponentId& path, QORBaseUnknown* object)
{
    Descriptor::Ref descriptor = QORMakeRef<Descriptor>(path);
    // With a path and an instance, say, no target is set. With a path and any other object, the
    // target is set and updatePath is false, so the caller's path stands. Without a path, the
    // target is set whatever its type and updatePath is true.
    if (object && !(path && QORTyxLinkToolbox::IsRelationType(QORTyxLinkToolbox::GetObjectType(*object))))
        descriptor->InternalSetTarget(object, {.updatePath = !path});
    return descriptor;
}

// Narrows the outcome to two cases for the callers: S_OK with a snapshot that is not null, or
// E_UNEXPECTED. The descriptor's own failure code is dropped, and a success without a snapshot
// counts as a failure too.
[[nodiscard]] HRESULT GiveSnapshot(Descriptor& descriptor, QORTyxVOLegacy voLegacy, QORILinkableObject*& snapshot)
{
    const HRESULT result = descriptor.GetLinkableSnapshot(snapshot, voLegacy != QORTyxVOLegacy::VO_None);
    return SUCCEEDED(result) && snapshot ? S_OK : E_UNEXPECTED;
}

// Detach hands the reference over to the caller. When the object does not offer the interface, the
// code tells two cases apart: E_FAIL if a symbolic link is located for it, E_NOINTERFACE
// otherwise.
[[nodiscard]] HRESULT GiveLinkable(const QORBaseUnknown_var& object, QORILinkableObject*& linkable)
{
    linkable = QORILinkableObject_var(object).Detach();
    return linkable ? S_OK : QORSymbolicLink::Locate(object.Get()) ? E_FAIL : E_NOINTERFACE;
}

}  // namespace

// False guarantees that m_solver is not null, and many methods here dereference it on the strength
// of that. A bound solver counts as a static target even when it has no static solver; an unbound
// one counts only when it has one.
bool QORTyxLinkImpl::HasNoStaticTarget() const
{
    return !m_solver || (m_solver->GetStatus() != SolverStatus::Bound && !m_solver->GetStaticSolver());
}

// Without a symbol the link has no entry for another document, so the answer is the document that
// its factory belongs to.
HRESULT QORTyxLinkImpl::GetPointedDocId(QORIDocId*& documentId) const
{
    return m_symbol ? m_symbol->GetPointedDocId(&documentId) : m_factory.GetDocument().GetDocId(&documentId);
}

// Asks for the document only when catalogs may not be loaded at the moment. A document that cannot
// be identified does not hold the load back. The comparison with S_OK matters, since another
// success code such as S_FALSE must not count as a catalog.
bool QORTyxLinkImpl::MustNotLoadCatalog() const
{
    QORRef<QORIDocId> documentId;
    if (MayLoadCatalogsNow() || FAILED(GetPointedDocId(documentId.Out())) || !documentId)
        return false;
    const QORUnicodeString type = varnholt::TypeOf(*documentId);
    return IsCatalogType(&type) == S_OK;
}

// Null parameters mean the defaults. A catalog that must not be loaded now turns the request into
// one in session, which also takes it through the early return below, so its failure is not
// reported.
HRESULT QORTyxLinkImpl::Bind(QORILinkableObject*& target, QORIBindParameters* givenParameters)
{
    target = nullptr;
    RequireValidAndLoaded();
    QORIBindParameters_var parameters = givenParameters ? givenParameters : QORBindParameters::Default();
    if (!parameters->IsLoadProhibited() && MustNotLoadCatalog())
        parameters = WithLoading(*parameters, false);
    // A bind that may open the pointed document is a follow of the link: its failure is told. One in session only
    // looks whether the target is there, which it may well not be.
    if (parameters->IsLoadProhibited())
        return BindTarget(target, *parameters);

    // Held in a reference of its own across the bind, so that the report can still use the entity
    // whatever the bind does to the link's symbol.
    const QORRef<QORDocumentEntity> entity(m_symbol ? m_symbol->GiveDocumentEntity() : nullptr);
    const Watch watch(*this);
    const HRESULT result = BindTarget(target, *parameters);
    // The report reads members of the link, hence the test of the watch first. A link destroyed by
    // the bind returns its result without a report.
    if (FAILED(result) && !watch.IsDestroyed())
        ReportUnfollowed(result, entity.Get());
    return result;
}

// The entity gives the name of the pointed document when there is one, otherwise the document id
// does. If neither can, the name stays empty and the failure is reported all the same.
void QORTyxLinkImpl::ReportUnfollowed(HRESULT result, const QORDocumentEntity* entity) const
{
    QORUnicodeString pointed;
    if (entity) {
        static_cast<void>(entity->GetIdentifier(pointed));  // always S_OK
    } else if (QORRef<QORIDocId> docId; SUCCEEDED(GetPointedDocId(docId.Out())) && docId) {
        pointed = varnholt::IdentifierOf(*docId);
    }
    varnholt::ReportUnfollowedLink(m_factory.GetDocument(), pointed, entity, result);
}

// Links with a relation or a legacy mode are bound to a descriptor and answer with its snapshot.
// Other links answer with the object itself, unless absorption is active and the object is a local
// copy used in a context; then they too answer with a snapshot.
HRESULT QORTyxLinkImpl::BindTarget(QORILinkableObject*& target, QORIBindParameters& parameters)
{
    const QORTyxVOLegacy voLegacy = m_voLegacy;  // the bind may destroy the link
    PLMITyxVirtualObjectDescriptor_var descriptor;
    if (m_relation || voLegacy != QORTyxVOLegacy::VO_None) {
        QOR_RETURN_IF_FAILED(
            BindVirtualObjectDescriptor(descriptor, &parameters, AbsorbsContextualLinks(), nullptr, nullptr));
    } else {
        QORBaseUnknown_var object;
        // A success without an object is passed on unchanged: when BindThroughTicket finds no
        // static target and nothing in session, the caller receives S_OK and a null target.
        if (const HRESULT bound = BindThroughTicket(object, {&parameters}); FAILED(bound) || !object)
            return bound;
        if (AbsorbsContextualLinks())
            descriptor = ContextualDescriptorOf(object);
        if (!descriptor)
            return GiveLinkable(object, target);
    }
    return GiveSnapshot(*Descriptor::Of(descriptor), voLegacy, target);
}

HRESULT QORTyxLinkImpl::BindVirtualObjectDescriptor(PLMITyxVirtualObjectDescriptor_var& descriptor,
                                                    QORIBindParameters* parameters, bool checkContext,
                                                    QORITyxProxySpecifications* specifications,
                                                    QORITyxFunction* function)
{
    // Null parameters count as a request that may not load, so the graph is then not opened.
    const bool mayLoad = parameters && !parameters->IsLoadProhibited() && QORLinkPrivateServices::IsLoadAuthorized();
    // A graph that cannot be opened leaves the bind below to tell why.
    if (mayLoad && StatusOf(m_relation) == QORTyxRelationStatus::NotOpened)
        static_cast<void>(OpenCompleteGraph(GetPointedComponentId()));

    QORComponentId path;
    QORBaseUnknown_var object;
    // The path is read before the bind, because the bind may destroy the link. From the bind on,
    // this method works with its locals and arguments and touches no member.
    QOR_RETURN_IF_FAILED(GetPointedComponent(path));
    QOR_RETURN_IF_FAILED(BindThroughTicket(object, {parameters, specifications, function}));
    descriptor = Describe(path, object.Get());

    if (checkContext) {
        const Descriptor::Kind kind = descriptor->GetKind();
        // Only a bare target is exchanged for its contextual descriptor. A descriptor that already
        // holds instances or a context says where the target is used, and replacing it would lose
        // that path.
        if (kind.hasTarget && !kind.HasInstances() && !kind.HasContext()) {
            if (const PLMITyxVirtualObjectDescriptor_var contextual = ContextualDescriptorOf(object))
                descriptor = contextual;
        }
    }
    return S_OK;
}

// Comes before the solver's own bind and settles the cases that need no solver. A success can
// leave the object null, when there is no static target and the component has no object in
// session.
HRESULT QORTyxLinkImpl::BindThroughTicket(QORBaseUnknown_var& object, const BindRequest& request)
{
    QORComponentId component;
    QOR_RETURN_IF_FAILED(GetPointedComponent(component));
    // With neither a relation nor a solver, the component of the link's own table takes the place
    // of the pointed one.
    if (!m_relation && m_table && !m_solver)
        component = m_table->ComponentId();

    QORBaseUnknown* const inSession = component.GetObjectInSession();
    // A link with a relation needs its pointed component in session before its solver is tried.
    // Clip cells are exempt and go on without an object in session.
    if (m_relation && !inSession && !component.IsClipCell())
        return HR_LINKSOLVE_ComponentNotInSession;
    if (HasNoStaticTarget()) {
        object = inSession;
        return S_OK;
    }

    // The watch is asked after the bind instead of a member, since the link may be gone by then.
    // The result is a local, so it can be returned in either case.
    const Watch watch(*this);
    const HRESULT result = BindSolver(object, request);
    if (watch.IsDestroyed())
        logerr('W', "TYX-LNK") << "A link has been destroyed during its bind";
    return result;
}

// Without a static target this succeeds and leaves the object as it was; unlike BindThroughTicket,
// it does not look for the component in session. Both callers in this file test HasNoStaticTarget
// first and handle that case themselves.
HRESULT QORTyxLinkImpl::BindInternal(QORBaseUnknown_var& object, QORIBindParameters* parameters)
{
    return HasNoStaticTarget() ? S_OK : BindSolver(object, {parameters});
}

// Needs a solver, which the callers establish through HasNoStaticTarget. It may bind twice: a
// legacy link whose target turns out to be a migration delegate is changed into a function call
// and bound again.
HRESULT QORTyxLinkImpl::BindSolver(QORBaseUnknown_var& object, const BindRequest& request)
{
    RequireSource();
    // Decided before the first bind, because that bind changes the solver's status. Only a solver
    // that starts out as NotBound and is not a ULR qualifies.
    const bool mayMigrate =
        m_voLegacy != QORTyxVOLegacy::VO_None && !m_solver->IsULR() && m_solver->GetStatus() == SolverStatus::NotBound;
    QORLinkSolver::ULRTargetType type = QORLinkSolver::ULRTargetType::None;
    // Reads m_solver anew at each call, so the second bind uses the solver that the link has after
    // ApplyUniversalLink. The target type is captured by reference, so the test at the end sees
    // the type from the latest bind.
    const auto bind = [&] {
        const QORLinkSolver_var solver = m_solver;  // outlives a link that the bind destroys
        return solver->GetResultTarget(object, request.function, request.specifications, type, nullptr,
                                       request.parameters);
    };

    // Must precede the bind, since it is the bind that makes the solver seek its document.
    SeekWhereItsEntryLeads();
    const Watch watch(*this);
    HRESULT result = bind();
    // A destroyed link gives a null delegate here, which keeps the whole migration branch, with
    // its use of members, from running.
    if (const QORITyxDelegateMigration_var delegate = mayMigrate && !watch.IsDestroyed() ? object : nullptr) {
        object = nullptr;
        // A target that cannot become a call leaves the link unbound, with the answer of the first bind.
        if (const QORTyxUniversalLinkImpl::Ref call =
                QORTyxUniversalLinkImpl::CreateFunctionCallMigrationIntent(*delegate)) {
            call->SetVOLegacy(m_voLegacy);
            ApplyUniversalLink(*call);
            result = bind();
        } else {
            static_cast<void>(ResetBinding());  // always S_OK
        }
    }

    // A proxy whose target cannot be reached is turned into a failure even if the bind succeeded,
    // and the object is cleared so that no caller takes the proxy for the target.
    if (type != QORLinkSolver::ULRTargetType::ProxyOfUnreachableTarget)
        return result;
    object = nullptr;
    return HR_LINKSOLVE_ProxyNotSynchronized;
}

// A link made in the session holds the solver of its target object. When the target leaves, the solver seeks it
// through an entity of its own, named by the file that the target had then, while the link table's entry for that
// document, which its counts relate the pointing document to, follows a document that comes from that file into
// another name, as the links read from the file do. The link seeks its target where the entry leads, so that a follow
// reaches the document that the pointing document points at, and goes with it.
void QORTyxLinkImpl::SeekWhereItsEntryLeads()
{
    if (!m_symbol || m_solver->IsULR())
        return;
    const SolverStatus status = m_solver->GetStatus();
    // A bound solver already has its target, and one that is binding must not have its document
    // changed under it.
    if (status == SolverStatus::Bound || status == SolverStatus::IsBinding)
        return;
    QORDocumentEntity* const entry = m_symbol->GiveDocumentEntity();
    QORDocumentEntity* const own = m_solver->GetDocumentEntity();
    // The solver is redirected only when its entity is separate from the entry, lies outside the
    // table while the entry lies in it, and is not yet solved. An entity shared with the entry
    // already leads to the right document.
    if (!entry || !own || own == entry || !entry->IsInTable() || own->IsInTable()
        || own->GetStatus() == QORDocumentEntity::Status::Solved)
        return;
    QORUnicodeString led, sought, ledType, soughtType;
    // Names must differ and types must match. If the entry leads to B and the solver seeks A, both
    // of one type, the search goes on to B's document id; if both name A, there is nothing to
    // redirect; if the types differ, the solver keeps its own search.
    if (FAILED(entry->GetIdentifier(led)) || FAILED(own->GetIdentifier(sought)) || led == sought
        || FAILED(entry->GetType(ledType)) || FAILED(own->GetType(soughtType)) || ledType != soughtType)
        return;
    QORRef<QORIDocId> docId;
    if (FAILED(entry->GetPointedDocId(&docId.Out())) || !docId)
        return;
    static_cast<void>(own->SetFoundDocId(docId.Get()));  // fails only for a solved entity, which this is not
}

// A relation or a legacy mode rules this out even when the solver is bound, because BindTarget
// would still have to build a descriptor and take its snapshot.
bool QORTyxLinkImpl::IsBoundWithoutFurtherWork() const
{
    // A bound solver is a static target.
    return !m_relation && m_voLegacy == QORTyxVOLegacy::VO_None && m_solver && !m_solver->IsULR()
           && m_solver->GetStatus() == SolverStatus::Bound;
}

bool QORTyxLinkImpl::ComputeResolution(const QORTyxLinkResolutionOptions* options)
{
    // Undefined also stands for a link without a relation, which must be resolved through its
    // solver. Any other status than these two means that the relation cannot be resolved.
    if (const QORTyxRelationStatus status = StatusOf(m_relation);
        status != QORTyxRelationStatus::Solver && status != QORTyxRelationStatus::Undefined)
        return false;

    if (HasNoStaticTarget()) {
        // There is nothing to bind, so the notification is given in place of a bind. The exchange
        // sets the flag and returns its former value, so OnTargetBound runs on the first call and
        // not again while the flag stays set.
        if (!std::exchange(m_bindSimulated, true))
            OnTargetBound();
        return true;
    }

    const QORIBindParameters_var parameters =
        options && options->mayLoad ? WithLoading(*QORBindParameters::Default(), true) : nullptr;
    QORBaseUnknown_var object;
    const HRESULT result = BindInternal(object, parameters.Get());
    QORTyxLinkStatusServices::LinkResolutionStatus status{};
    // A failed bind has to carry a code that the status services can translate. An unknown one is
    // reported as a broken contract, but the method returns false for it like for any other
    // failure.
    if (FAILED(result) && FAILED(QORTyxLinkStatusServices::GetLinkStatusFromRc(result, status))) {
        QORTyxLinkError::QORTyxBrokenContratMustFix(
            QORTyxLinkError::Internal, "Unknown link resolution return code",
            "SUCCEEDED(QORTyxLinkStatusServices::GetLinkStatusFromRc(RC, LRS))");
    }
    return SUCCEEDED(result);
}

// Starts no bind: it takes what the solver already points at, or what is in session. A static
// target that is not loaded is told by a code drawn from the solver's status, such as
// HR_LINKSOLVE_NoSuchUuid for Broken.
HRESULT QORTyxLinkImpl::GetLoadedTarget(QORBaseUnknown*& target)
{
    target = nullptr;
    QORBaseUnknown* object = nullptr;
    if (!HasNoStaticTarget()) {
        object = m_solver->GetPointedObject();
        if (!object) {
            const SolverStatus status = m_solver->GetStatus();
            return status == SolverStatus::Broken     ? HR_LINKSOLVE_NoSuchUuid
                   : status == SolverStatus::NotBound ? HR_LINKSOLVE_DocumentNotLoaded
                                                      : E_FAIL;
        }
        // A component that is not complex needs no path around the object, so the object itself is
        // returned with a reference for the caller. A complex one goes on to a snapshot that keeps
        // the path.
        if (!GetPointedComponentId().IsComplex()) {
            target = QORAddRefed(object);
            return S_OK;
        }
    }

    switch (StatusOf(m_relation)) {
    case QORTyxRelationStatus::BrokenSession:
        return HR_LINKSOLVE_ComponentToBeDeleted;
    case QORTyxRelationStatus::BrokenRemote:
        return HR_LINKSOLVE_RelationBroken;
    case QORTyxRelationStatus::NotOpened:
        return HR_LINKSOLVE_ComponentNotInSession;
    default:
        break;
    }

    // Chooses the component by the rule of BindThroughTicket: the table's own when there is
    // neither a relation nor a solver, the pointed one otherwise.
    const QORComponentId path = !m_relation && !m_solver && m_table ? m_table->ComponentId() : GetPointedComponentId();
    if (!path)
        return E_UNEXPECTED;
    QORILinkableObject* snapshot = nullptr;
    const HRESULT result =
        GiveSnapshot(*Describe(path, object ? object : path.GetObjectInSession()), m_voLegacy, snapshot);
    target = snapshot;
    return result;
}

// A contextual consumer has no answer of its own and passes the question to its input link.
// Otherwise the solver comes first, then the object in session of the last path element of the
// relation; a link with neither returns E_UNEXPECTED and a null target.
HRESULT QORTyxLinkImpl::GetTargetObject(QORBaseUnknown*& target)
{
    target = nullptr;
    if (IsContextualConsumer()) {
        QORTyxLinkInterface* const input = m_contextualLink->GetInputLink();
        QOR_ASSERT(input);
        return input->GetTargetObject(target);
    }

    QORBaseUnknown_var object;
    HRESULT result = E_UNEXPECTED;
    if (!HasNoStaticTarget())
        result = BindInternal(object, nullptr);
    else if (m_relation)
        result = GetPointedComponentId().GetLastPathElement().QueryObjectInSession(object);
    target = object.Detach();
    return result;
}

// Finds the component by its physical identity in the proxy space of the link's table, then
// describes it with its target. Without a table, or when nothing is found, it returns E_FAIL.
HRESULT QORTyxLinkImpl::GetVirtualObjectTarget(const QORPLMID& id, QORRef<QORILinkableObject>& snapshot, bool complete)
{
    QORComponentId found;
    if (m_table)
        // Null for none.
        static_cast<void>(
            m_table->ComponentId().GetProxySpace().Search_ByPhysicalIdentity(id, found, QORPLMQueryFilter::All));
    if (!found)
        return E_FAIL;
    if (complete && found.GetCIDPartialStatus() == QORCIDPartialStatus::NotOpened)
        QOR_RETURN_IF_FAILED(OpenCompleteGraph(found));

    QORBaseUnknown_var object = found.GetObjectInSession();
    if (!HasNoStaticTarget()) {
        // The bind runs on a second solver made from the link's own, so that the link keeps its
        // binding. It is unbound first, and the found component is pushed as context before the
        // bind, which would otherwise resolve without it.
        const QORLinkSolver_var trial = QORLinkSolver::Create(*m_solver, true, true);
        trial->Unbind();
        if (QORLinkStaticSolver* staticSolver = trial->GetStaticSolver())
            staticSolver->PushContextComponent(found.GetLastPathElement(), false);
        const QORIBindParameters_var defaults = QORBindParameters::Default();
        object = nullptr;
        // The object decides, not the code: a bind that gives an object goes on to the snapshot,
        // and one that gives none returns its result as it is.
        if (const HRESULT result = trial->Bind(complete ? WithLoading(*defaults, true).Get() : defaults.Get(), object);
            !object)
            return result;
    }
    return GiveSnapshot(*Describe(found, object.Get()), m_voLegacy, snapshot.Out());
}

// Without a static target the result is built around the object in session, which may be null. The
// caller receives it as a raw pointer.
HRESULT QORTyxLinkImpl::GetUniversalLinkResult(QORTyxUniversalLinkResult*& result)
{
    if (!HasNoStaticTarget())
        return m_solver->CreateUniversalLinkResult(result);
    result = new QORTyxULRForPLO(GetPointedComponentId().GetObjectInSession());
    return S_OK;
}

// The call itself succeeds in every case; the answer is in the argument. A relation with status
// Solver whose solver has a static target but is not bound gives 0, and so does a link without a
// relation.
HRESULT QORTyxLinkImpl::IsSolvedInRelation(unsigned char& solved) const
{
    solved =
        (HasNoStaticTarget() || m_solver->IsBound()) && StatusOf(m_relation) == QORTyxRelationStatus::Solver ? 1 : 0;
    return S_OK;
}

// Null options filter nothing out. Otherwise a link is rejected only if a static target is
// required and it has none.
bool QORTyxLinkImpl::MatchesFilterA(const QORTyxLinkResolutionOptions* options) const
{
    return !options || !options->onlyWithStaticTarget || !HasNoStaticTarget();
}

void QORTyxLinkImpl::RefreshSolver()
{
    if (m_solver)
        m_solver->ResetBroken();
}

// Uses m_solver without a test, so the caller must have made sure that there is one, as
// RebindInSession does.
void QORTyxLinkImpl::ForgetBinding()
{
    Unregister();
    SetCountedAsBound(false);
    m_solver->ForgetBinding();
    m_solver->ResetBroken();
}

// Returns S_OK with nothing done while the setting is off, and S_FALSE for a link without a
// solver. Otherwise the old binding goes first, then the context is refreshed, and only then is
// the target sought again, in session only.
HRESULT QORTyxLinkImpl::RebindInSession()
{
    if (!QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::PLMCoreOOD_InVRIM))
        return S_OK;
    if (!m_solver)
        return S_FALSE;
    ForgetBinding();
    RefreshSolverContext();
    return LoadTargetWithParameters(QORBindParameters::GetInSessionBindParameters());
}
