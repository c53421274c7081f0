/*
 * Implements the two kinds of output relation: one backed by a single relation, the other by an
 * input relation and the context relation found from it. The status and build specification
 * operations check CanAccess first and then ask the underlying relation; the contextual kind asks
 * both halves and merges the answers. BuildLinks walks the relation's links and hands them to
 * AddLink. SynchronizeRelation deals with the links, if asked to, before the relation itself.
 */
#include "varnholt/relations/access/OutputRelationKinds.h"

#include "varnholt/links/objects/QORTyxContextualLink.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/relations/RelationReports.h"
#include "varnholt/relations/access/QORTyxDescriptorAdaptorImpl.h"
#include "varnholt/relations/model/QORTyxRelationInterface.h"
#include "varnholt/relations/model/QORTyxRelationIterator.h"

using Single = QORTyxSingleOutputRelationImpl;
using Contextual = QORTyxContextualOutputRelationImpl;
using Synchro = QORTyxRelationSynchroStatus;

namespace {

// Files the report under Usage, where varnholt::ReportMustFix files it under Internal.
void ReportMisuse(const char* reason, const char* expected, const QORTyxLinkInfoDumper& related)
{
    QORTyxLinkError::QORTyxBrokenContratMustFix(QORTyxLinkError::Usage, reason, expected, related);
}

}  // namespace

// S_FALSE tells that there is no context and leaves the argument untouched, so SUCCEEDED alone
// does not mean that a pointer was given.
HRESULT Single::GetContext(QORTyxRelationContext*&) const
{
    return CanAccess() ? S_FALSE : E_ACCESSDENIED;
}

HRESULT Single::GetSynchronizationDomainStatus(DomainStatus& status) const
{
    if (!CanAccess())
        return E_ACCESSDENIED;
    Synchro synchro = Synchro::Undefined;
    QOR_RETURN_IF_FAILED(Relation().GetSynchroStatus(synchro));
    if (synchro == Synchro::SynchronizedSession)
        status = DomainStatus::Synchronized;
    else if (synchro == Synchro::UnsynchronizedSession)
        status = DomainStatus::Unsynchronized;
    else if (synchro == Synchro::Neutral)
        status = DomainStatus::Neutral;
    else if (synchro == Synchro::Undefined)
        status = DomainStatus::Undefined;
    return S_OK;
}

bool Single::IsSynchronizable() const
{
    return !CanAccess() || Relation().IsSynchronizable();
}

// Without access this answers false, whereas IsSynchronizable answers true.
bool Single::IsBuildSpecSynchronizable() const
{
    return CanAccess() && Relation().IsBuildSpecSynchronizable();
}

HRESULT Single::SynchronizeBuildSpec()
{
    return CanAccess() ? Relation().SynchronizeBuildSpec() : E_ACCESSDENIED;
}

void Single::BuildLinks()
{
    for (QORTyxLinkInterface* const link : Relation().GetLinkIterator()) {
        // A contextual link is reported but still added, so the list has an entry for it too.
        if (link->GetContextualLink())
            ReportMisuse("A contextual link has been badly declared", "!pLinkI->GetContextualLink()", *link);
        AddLink(*link);
    }
}

HRESULT Single::SynchronizeRelation(bool withLinks)
{
    if (withLinks) {
        // The registration lock is held just while the links are synchronized. The guard releases
        // it at the end of this block, also on the early return, and asks GetRelationI anew
        // because the relation may be gone by then.
        Relation().SetRegistrationLock(true);
        const varnholt::ScopeExit unlock([this] {
            if (QORTyxRelationInterface* const relation = GetRelationI())
                relation->SetRegistrationLock(false);
        });
        QOR_RETURN_IF_FAILED(SynchronizeLinks());
    }
    // Asked again here, because synchronizing the links may have ended the access to the relation.
    return GetRelationI() ? Relation().Synchronize(true) : E_ACCESSDENIED;
}

// Looks the context up on each call. Several contexts are reported, yet the first is still
// returned; none gives a report and null. When the input itself is gone, the answer is null
// without a report.
QORTyxRelationInterface* Contextual::GetContextRelation() const
{
    const QORTyxRelationInterface* const input = GetRelationI();
    if (!input)
        return nullptr;
    const std::unique_ptr<QORTyxRelationIterator> contexts = input->GetContextRelations();
    QORTyxRelationInterface* const context = contexts ? contexts->Next() : nullptr;
    if (!context)
        varnholt::ReportMustFix("The input relation has no associated context", "pContextRelI", *input);
    else if (contexts->Next())
        varnholt::ReportMustFix("The input relation has several associated contexts", "!pRelIterator->Next()", *input);
    return context;
}

HRESULT Contextual::GetContext(QORTyxRelationContext*& context) const
{
    if (!CanAccess())
        return E_ACCESSDENIED;
    context = GetDescriptor()->GetRelationContext(GetPointingComponent());
    return context ? S_OK : E_FAIL;
}

HRESULT Contextual::GetSynchronizationDomainStatus(DomainStatus& status) const
{
    if (!CanAccess())
        return E_ACCESSDENIED;
    const QORTyxRelationInterface* const context = GetContextRelation();
    if (!context)
        return E_FAIL;
    Synchro ofContext = Synchro::Undefined;
    Synchro ofInput = Synchro::Undefined;
    QOR_RETURN_IF_FAILED(context->GetSynchroStatus(ofContext));
    QOR_RETURN_IF_FAILED(Relation().GetSynchroStatus(ofInput));

    const auto either = [&](Synchro synchro) { return ofContext == synchro || ofInput == synchro; };
    // The order of the tests is the order of precedence: Unsynchronized, Undefined, Synchronized,
    // and Neutral when neither half has one of these. A synchronized context with an undefined
    // input gives Undefined; with a neutral input it gives Synchronized.
    if (either(Synchro::UnsynchronizedSession))
        status = DomainStatus::Unsynchronized;
    else if (either(Synchro::Undefined))
        status = DomainStatus::Undefined;
    else
        status = either(Synchro::SynchronizedSession) ? DomainStatus::Synchronized : DomainStatus::Neutral;
    return S_OK;
}

bool Contextual::IsSynchronizable() const
{
    const QORTyxRelationInterface* const context = CanAccess() ? GetContextRelation() : nullptr;
    return context && context->IsSynchronizable() && Relation().IsSynchronizable();
}

bool Contextual::IsBuildSpecSynchronizable() const
{
    const QORTyxRelationInterface* const context = CanAccess() ? GetContextRelation() : nullptr;
    // One half is enough here, while IsSynchronizable needs both.
    return context && (context->IsBuildSpecSynchronizable() || Relation().IsBuildSpecSynchronizable());
}

HRESULT Contextual::SynchronizeBuildSpec()
{
    if (!CanAccess())
        return E_ACCESSDENIED;
    QORTyxRelationInterface* const context = GetContextRelation();
    if (!context)
        return E_FAIL;

    // The first change may end the descriptor, and this object with it.
    QORTyxRelationInterface& input = Relation();
    // The input is handled even when the context has failed, and a failure of either half becomes
    // E_FAIL.
    const HRESULT ofContext = context->SynchronizeBuildSpec();
    const HRESULT ofInput = input.SynchronizeBuildSpec();
    if (FAILED(ofContext) || FAILED(ofInput))
        return E_FAIL;
    // S_FALSE needs both halves to answer something other than S_OK: S_FALSE with S_OK gives S_OK,
    // S_FALSE twice gives S_FALSE.
    return ofContext != S_OK && ofInput != S_OK ? S_FALSE : S_OK;
}

void Contextual::BuildLinks()
{
    for (const QORTyxLinkInterface* const input : Relation().GetLinkIterator()) {
        QORTyxContextualLink* const link = input->GetContextualLink();
        if (!link) {
            ReportMisuse("A contextual link has not been declared", "pContextualLink", *input);
            // Without a contextual link there is nothing to add, while a partly removed one is
            // reported below and still added.
            continue;
        }
        if (link->IsNull())
            ReportMisuse("A contextual link has been partially removed", "!pContextualLink->IsNull()", *link);
        AddLink(*link);
    }
}

HRESULT Contextual::SynchronizeRelation(bool withLinks)
{
    if (withLinks)
        QOR_RETURN_IF_FAILED(SynchronizeLinks());
    QORTyxRelationInterface* const context = GetContextRelation();
    if (!context)
        return E_FAIL;
    // The context goes first, and its failure is returned before the input relation is
    // synchronized.
    QOR_RETURN_IF_FAILED(context->Synchronize(true));
    return Relation().Synchronize(true);
}
