/*
 * Chooses and builds the solver for a name, a symbolic link, a stored record or an object. Each
 * route first obtains a static solver, which knows how the name is found, and then wraps it: in a
 * plain QORLinkBinder, or in a universal link result when there is a function call or proxy to
 * carry. Records pass IsReadable before they are used for a result. CreateFromRoot may also hand
 * back the root solver itself instead of a new one, so its callers can end up sharing one solver.
 */
#include "varnholt/naming/solvers/QORLinkSolver.h"

#include "varnholt/base/reporting/QORTyxLinkError.h"
#include "varnholt/base/settings/QORTyxKey.h"
#include "varnholt/links/services/QORTyxLinkProtectedServices.h"
#include "varnholt/links/universal/QORTyxUniversalLinkResultImpl.h"
#include "varnholt/naming/functions/QORETyxSessionBehaviorsProvider.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/naming/locating/QORBindParameters.h"
#include "varnholt/naming/names/QORLinkSequenceName.h"
#include "varnholt/naming/solvers/QORLinkBinder.h"
#include "varnholt/naming/solvers/QORLinkBound.h"
#include "varnholt/naming/solvers/RootBinders.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/storage/virtual/QORTyxStreamInfo.h"

namespace {

using Part = QORTyxStreamInfo::Tag;
using Result = QORTyxUniversalLinkResultImpl;

// Both numbers are read into the same variable because their values do not matter here: the reads
// only check that the two parts can be decoded. This runs before a solver is made, so a malformed
// record ends as an empty handle and not as a half-built result.
bool IsReadable(const QORTyxStreamInfo& record)
{
    std::uint32_t factory = 0;
    return record.IsWellFormed() && SUCCEEDED(record.GetUInt(Part::FunctionCallId, factory))
           && SUCCEEDED(record.GetUInt(Part::ProxyId, factory));
}

/// How the solver of a stored record is to be made, whatever names its locator and its document.
struct RecordSolver {
    QORTyxStreamInfo record;
    bool synchronous;
    bool solveEntityOnBind;
    QORLinkSplittedName::Version version;
    QORDocIdTable* table;
    QORDocument* document;

    // DocId is either an octet sequence or a QORIDocId pointer, and its type selects the matching
    // QORLinkSplittedName::Create. The split name is freed on return, so the static solver made
    // from it must not keep pointers into it.
    template <class DocId>
    QORLinkSolver_var Make(_SHAREDSEQUENCE_octet locatorKey, DocId docId) const
    {
        std::unique_ptr<QORLinkSplittedName> name;
        // The order matters: the name's parts are taken out only once the record is known to be
        // readable.
        if (!IsReadable(record)
            || FAILED(QORLinkSplittedName::Create(name, record.Part(Part::Uuid), record.Part(Part::RelativeName),
                                                  locatorKey, docId, record.Part(Part::AdditionalInfos), version)))
            return nullptr;

        const QORLinkStaticSolver_var solver = QORLinkStaticSolver::Create(*name, synchronous, document, table);
        // This record also holds the parts of the name, so being non-empty says nothing about a
        // call or a proxy; the two parts themselves are looked at. A record with only a ProxyId
        // still gives a universal link result.
        if (record.Part(Part::FunctionCallId).empty() && record.Part(Part::ProxyId).empty())
            return QORMakeRef<QORLinkBinder>(solver.Get(), synchronous, solveEntityOnBind);
        return QORMakeRef<Result>(solver.Get(), synchronous, solveEntityOnBind, record);
    }
};

/// The empty name and the light name of a virtual object are no well-formed names; they stand for the root itself.
bool StandsForTheRoot(const QORLinkName& name)
{
    _SEQUENCE_octet octets;
    // A name whose octets cannot be obtained does not count as the root, and CreateFromRoot then
    // refuses it.
    return SUCCEEDED(name.GetCompleteName(octets)) && (octets.empty() || octets == theQORTyxKey._OSeq);
}

// Tells whether a relative name can be resolved under this root. While the root is still binding
// the answer is yes, since there is no link to judge by; NotBound and Broken give no. Once bound,
// the link decides: a Child link is already below a root and takes nothing further.
bool HasObjectsBelow(const QORLinkStaticSolver& root)
{
    if (root.GetStatus() != QORLinkSolver::Status::Bound)
        return root.GetStatus() == QORLinkSolver::Status::IsBinding;
    const QORSymbolicLink* link = root.GetSymbolicLink();
    QOR_ASSERT_TEXT(link, "CSL");
    return link->GetClassType() != QORSymbolicLink::ClassType::Child;
}

// Finds the factory that the function asks for and lets it make the call and the object to start
// from. Without a provider the result is E_FAIL. A failure is returned in each case; when link
// checks are enabled it is also reported, except for HR_LINKSOLVE_ContainerNotLoaded, which is an
// accepted answer of a factory.
[[nodiscard]] HRESULT MakeFunctionCall(QORBaseUnknown* object, QORITyxFunction& function, QORITyxFunctionCall_var& call,
                                       QORILinkableObject_var& target)
{
    QORETyxSessionBehaviorsProvider* provider = QORETyxSessionBehaviorsProvider::GetSingleton();
    QORITyxFunctionCallFactory_var factory;
    HRESULT result = provider ? provider->GetFunctionCallFactory(function.GetFunctionCallFactoryID(), factory) : E_FAIL;
    if (SUCCEEDED(result))
        result = factory->CreateFunctionCall(object, &function, call, target);

    if (QORTyxLinkError::CheckEnabled() && FAILED(result) && result != HR_LINKSOLVE_ContainerNotLoaded)
        QORTyxLinkError::QORTyxBrokenContratPanic(
            QORTyxLinkError::Internal,
            "QORLinkSolver::Create: Applicative FunctionCall factory failed at creating a FunctionCall",
            "SUCCEEDED(RC) || (RC == HR_LINKSOLVE_ContainerNotLoaded)", {}, QORTyxLinkError::Check::Development);
    return result;
}

/// The bound static solver of the target's symbolic link, made when the target has none. The link lives.
QORRef<QORLinkBound> BoundOver(QORILinkableObject& target)
{
    QORSymbolicLink* link = QORSymbolicLink::create(target);
    QOR_ASSERT_TEXT(link, "CSL");
    QOR_ASSERT_TEXT(link->IsValid() && !link->IsNull(), "0");
    // The static solver of a symbolic link is its bound link, which shares the entity of the pointed document.
    QORDocument* const document = link->GetPointedDocument();
    return QORLinkBound::Make(*link, document ? QORDocumentEntity::SharedOf(*document) : nullptr);
}

}  // namespace

QORLinkSolver_var QORLinkSolver::Create(const QORLinkName& name, bool synchronous, bool solveEntityOnBind,
                                        QORDocIdTable* table, QORDocument* document)
{
    _SEQUENCE_octet record;
    static_cast<void>(name.GetComplementaryULRData(record));  // a name without one gives an empty record
    // The static solver is a temporary that lives until the end of this statement, so the solver
    // built on it has to take a reference of its own.
    QORLinkSolver_var solver = CreateFromStaticSolver(
        QORLinkStaticSolver::Create(name, synchronous, document, table).Get(), synchronous, solveEntityOnBind, record);
    QOR_ASSERT_TEXT(solver, "NBinder");
    return solver;
}

QORLinkSolver_var QORLinkSolver::CreateFromStaticSolver(QORLinkStaticSolver* solver, bool synchronous,
                                                        bool solveEntityOnBind, _SHAREDSEQUENCE_octet record)
{
    // Unlike RecordSolver::Make, this looks only at whether the record is empty: a readable record
    // gives a universal link result even if it holds neither call nor proxy.
    if (record.empty())
        return QORMakeRef<QORLinkBinder>(solver, synchronous, solveEntityOnBind);
    const QORTyxStreamInfo parts(record);
    return IsReadable(parts) ? QORMakeRef<Result>(solver, synchronous, solveEntityOnBind, parts) : nullptr;
}

QORLinkSolver_var QORLinkSolver::CreateBinder(QORSymbolicLink& link, bool synchronous, bool solveEntityOnBind,
                                              QORDocIdTable* table)
{
    return CreateFromStaticSolver(QORLinkStaticSolver::Create(link, table).Get(), synchronous, solveEntityOnBind);
}

QORLinkSolver_var QORLinkSolver::CreateFromRoot(QORLinkSolver& root, const QORLinkName& relativeName, bool synchronous,
                                                bool solveEntityOnBind, _SHAREDSEQUENCE_octet record)
{
    QORLinkStaticSolver* rootStatic = root.GetStaticSolver();
    QOR_ASSERT_TEXT(rootStatic, "RootStatic");
    // Tested before the name is looked at: a broken root is returned for whatever name is asked,
    // so the caller meets the root's broken state and not an empty handle.
    if (rootStatic->GetStatus() == Status::Broken)
        return &root;

    relativeName.GetAdd();  // a name that is split on demand only now finds out that it is malformed
    if (!relativeName.IsEverythingOk() && !StandsForTheRoot(relativeName))
        return nullptr;
    // A name accepted only because it stands for the root is replaced by the null name, from which
    // the steps below read their parts.
    const QORLinkName& name = relativeName.IsEverythingOk() ? relativeName : GetNullLinkName();

    if (!HasObjectsBelow(*rootStatic)) {
        // The root of a virtual object is its whole name.
        const bool addsNothing = name.GetLocatorType() == QORLocatorType::UnSupported && name.GetRn().empty();
        // Nothing can be searched below such a root, so the answer is the root or nothing. A
        // virtual object's root accepts another virtual object's name or a name that adds nothing;
        // with a native relative name the result is empty, as it is for a Child link whose locator
        // is not that of a virtual object.
        return root.IsVOLocator() && (name.IsVOLocator() || addsNothing) ? &root : nullptr;
    }

    // The cast is unchecked and relies on a rule: a static solver whose status is IsBinding
    // derives from QORLinkRootBinderBase. A class that reports this status without that base would
    // make the call undefined.
    if (rootStatic->GetStatus() == Status::IsBinding && !name.GetAdd().empty())
        static_cast<QORLinkRootBinderBase*>(rootStatic)->SetAdd(name.GetAdd());
    if (!name.GetRn().empty())
        return CreateFromStaticSolver(QORLinkStaticSolver::CreateStaticSolverFromRoot(root, name).Get(), synchronous,
                                      solveEntityOnBind, record);
    // Without a relative part the static solver is shared. With no record either, the root itself
    // is returned and keeps its own settings: the synchronous and solveEntityOnBind given here
    // then have no effect.
    return record.empty() ? &root : CreateFromStaticSolver(rootStatic, synchronous, solveEntityOnBind, record);
}

QORLinkSolver_var QORLinkSolver::CreateFromRecord(_SHAREDSEQUENCE_octet record, bool synchronous,
                                                  bool solveEntityOnBind, QORLinkSplittedName::Version version,
                                                  _SHAREDSEQUENCE_octet docIdSequence, QORDocIdTable* table,
                                                  QORDocument* document)
{
    // The braces fill the members in their declared order. The two flags are both bool, so
    // swapping them would compile unnoticed, here and in the two functions below.
    const RecordSolver maker{QORTyxStreamInfo(record), synchronous, solveEntityOnBind, version, table, document};
    return maker.Make(theQORTyxKey._PLMIDLocatorSeq, docIdSequence);
}

QORLinkSolver_var QORLinkSolver::CreateFromRecordWithDocId(_SHAREDSEQUENCE_octet record, bool synchronous,
                                                           bool solveEntityOnBind, QORLinkSplittedName::Version version,
                                                           QORIDocId* docId, QORDocIdTable* table,
                                                           QORDocument* document)
{
    const RecordSolver maker{QORTyxStreamInfo(record), synchronous, solveEntityOnBind, version, table, document};
    return maker.Make(theQORTyxKey._ProductSeq, docId);
}

QORLinkSolver_var QORLinkSolver::CreateFromRecordWithLocator(_SHAREDSEQUENCE_octet record, bool synchronous,
                                                             bool solveEntityOnBind,
                                                             QORLinkSplittedName::Version version, QORIDocId* docId,
                                                             QORDocIdTable* table, QORDocument* document)
{
    const RecordSolver maker{QORTyxStreamInfo(record), synchronous, solveEntityOnBind, version, table, document};
    return maker.Make(maker.record.Part(Part::LocatorKey), docId);
}

HRESULT QORLinkSolver::CreateWithFunctionCall(QORBaseUnknown* object, QORITyxFunction* function,
                                              QORITyxProxySpecifications* specifications, QORLinkSolver_var& solver)
{
    QOR_ASSERT_TEXT(!solver, "!oULR");  // an empty output: the caller's contract
    if (!function) {
        // Without a function the object must itself be linkable; one that does not give that
        // interface ends in E_INVALIDARG with the solver still empty.
        const QORILinkableObject_var target = object;
        return target ? CreateForLinkable(*target, specifications, solver) : E_INVALIDARG;
    }

    // A call that its factory gives no object to start from has nothing to be solved from.
    QORITyxFunctionCall_var call;
    QORILinkableObject_var target;
    // A factory that succeeds without a target makes this return a success code with an empty
    // solver, so callers must test the solver as well as the result.
    if (const HRESULT made = MakeFunctionCall(object, *function, call, target); FAILED(made) || !target)
        return made;
    const QORRef<QORLinkBound> bound = BoundOver(*target);
    if (call) {
        const QORRef<Result> result = QORMakeRef<Result>(bound.Get(), true, false, call.Get());
        if (specifications)
            static_cast<void>(result->SetProxyfiable(specifications));  // cannot fail: a new result takes them
        solver = result;
    } else {
        // A factory may give a target but no call. The result then keeps the function itself,
        // together with the specifications.
        solver = QORMakeRef<Result>(bound.Get(), true, false, function, specifications);
    }
    return S_OK;
}

HRESULT QORLinkSolver::CreateForLinkable(QORILinkableObject& target, QORITyxProxySpecifications* specifications,
                                         QORLinkSolver_var& solver)
{
    QOR_ASSERT_TEXT(!solver, "!oULR");  // an empty output: the caller's contract
    QORRef<QORLinkBound> bound = BoundOver(target);
    // Specifications alone already need a universal link result, here with a null function.
    // Otherwise a plain binder is enough, and it takes over the one reference held here.
    if (specifications)
        solver = QORMakeRef<Result>(bound.Get(), true, false, nullptr, specifications);
    else
        solver = QORMakeRef<QORLinkBinder>(std::move(bound));
    return S_OK;
}

QORLinkSolver_var QORLinkSolver::CreateGhost()
{
    QOR_ASSERT(QORTyxLinkProtectedServices::IsCheckRepMode());
    return Create(QORLinkSequenceName(theQORTyxKey._EmptySeq), false, false);
}

HRESULT QORLinkSolver::GetResultTarget(QORBaseUnknown_var& target, QORITyxFunction* function,
                                       QORITyxProxySpecifications* specifications, ULRTargetType& type,
                                       QORError** error, QORIBindParameters* parameters)
{
    // The virtual overload takes the parameters before the type, and this one after it; that
    // difference selects the virtual one, so the call does not come back here.
    return GetResultTarget(target, function, specifications,
                           parameters ? parameters : QORBindParameters::GetInSessionBindParameters(), type, error);
}
