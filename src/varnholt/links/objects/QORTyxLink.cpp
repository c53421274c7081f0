/*
 * Makes, reroutes, reattaches and copies the links between a source and its target. Objects and
 * link names are first turned into universal links, and a new ticket then comes from the factory
 * of the pointing document. Where a target may have a context, the contextual-link service is
 * asked first, and its S_FALSE is the one answer that lets an ordinary link follow. After a
 * document is read, GetLink joins a source to its stored link or gives it an unset replacement.
 * The remaining methods pass questions on to the link interface, the factory or the symbolic link.
 */
#include "varnholt/links/objects/QORTyxLink.h"

#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/links/objects/LinkReports.h"
#include "varnholt/links/objects/QORTyxLinkFactory.h"
#include "varnholt/links/objects/QORTyxLinkImpl.h"
#include "varnholt/links/objects/QORTyxLinkSource.h"
#include "varnholt/links/services/QORTyxLinkProtectedServices.h"
#include "varnholt/links/universal/QORTyxUniversalLinkImpl.h"
#include "varnholt/links/universal/UniversalLinks.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/naming/locating/QORBindParameters.h"
#include "varnholt/naming/services/QORTyxUnsetBySystemServices.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/components/PLMIContextualLink.h"
#include "varnholt/platform/components/QORProxyTransaction.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/object/Instantiation.h"
#include "varnholt/relations/model/QORTyxRelationInterface.h"
#include "varnholt/virtual_objects/descriptors/PLMTyxVirtualObjectDescriptorImpl.h"
#include "varnholt/virtual_objects/descriptors/QORTyxVOServices.h"
#include "varnholt/virtual_objects/descriptors/TargetFaces.h"
#include "varnholt/virtual_objects/paths/QORPrivateServicesForVO.h"
#include "varnholt/virtual_objects/paths/VirtualObjectInterfaces.h"

using varnholt::ReportAssertion;

namespace {

/// S_FALSE when the target has no context, and an ordinary link is to be made.
[[nodiscard]] HRESULT CreateContextualLinkThroughService(QORTyxUniversalLinkImpl& target,
                                                         const QORTyxLinkSource& source, const QORTyxLink* link)
{
    PLMITyxVirtualObjectDescriptor_var input;
    PLMITyxVirtualObjectDescriptor_var context;
    // Whatever is not S_OK counts as a target without context, failures included, and the caller
    // goes on with an ordinary link.
    if (target.GetSplittedVODescriptors(input, context) != S_OK)
        return S_FALSE;

    unsigned position = 0;
    // A link that its source does not list is at the first place.
    static_cast<void>(source.GetPosition(link, position));
    const QORBaseUnknown_var pointing = source.GetPointingObject();
    const PLMContextualLinkConsumer consumer{pointing.Get(), source.GetAttributeName(), static_cast<int>(position)};

    PLMIContextualLinkServices_var services;
    // A class that is not registered leaves the handle null, checked below.
    static_cast<void>(QORInstantiateComponent("PLMContextualLinkServices", services));
    if (!services)
        return ReportAssertion("PLMContextualLinkServices");
    // A source that asks for preparation has the contextual link at this same place removed first.
    // If that fails, no new one is made.
    if (source.NeedsContextualLinkPreparation())
        QOR_RETURN_IF_FAILED(services->RemoveContextualLink(consumer));
    return services->CreateContextualLink(consumer, input.Get(), context.Get(), target.GetFunction(),
                                          target.GetProxySpecifications());
}

[[nodiscard]] HRESULT CreateTicket(QORTyxUniversalLinkImpl& target, QORTyxLinkSource& source)
{
    return QORTyxLinkFactory::CreateTicketInPointingDocument(target, source) ? S_OK : E_FAIL;
}

bool CheckVirtualTarget(QORILinkableObject& target, const varnholt::TargetFaces& faces)
{
    // True lets the target pass, also when the check does not apply: the switch is off, or the
    // target lacks one of the interfaces asked for.
    if (!faces.voLifeCycle || !QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::CheckVO_SetLink)
        || !QORITyxVOLifeCycle_var(&target) || !QORIVO_var(&target))
        return true;
    QORListValQORBaseUnknown_var path;
    // A path without its target is checked by its elements.
    static_cast<void>(QORPrivateServicesForVO::GetListForVOWithULRResult(&target, path));
    // The list counts from 1, so path[1] is its first element. An empty path passes; a path whose
    // first element is not a builder is reported and refused.
    if (path.IsEmpty() || QORITyxVOBuilder_var(path[1]))
        return true;
    QORTyxLinkError::QORTyxBrokenContratMustFix(
        QORTyxLinkError::Usage, " CAN NOT call SetExternalObject with a single element PLO which is not a PLMObject",
        "VObuilder_var != NULL_var", target);
    return false;
}

/// Gives the source an unset link in the place of one that its document does not hold.
[[nodiscard]] HRESULT ReplaceLostLink(QORTyxLinkSource& source)
{
    if (!QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::AllowUnstreamOfLostTicket))
        return ReportAssertion("Link");

    QORRef<QORIDocId> documentId;
    static_cast<void>(source.GetPointingDocument()->GetDocId(&documentId.Out()));  // checked below
    // Without an identifier no name can be built: the source gets no link, and the answer is still
    // S_OK.
    if (!documentId)
        return S_OK;
    _SEQUENCE_octet name;
    if (FAILED(QORTyxUnsetBySystemServices::GetCompleteLinkName(documentId.Get(), name)))
        return ReportAssertion("universalLink.Ref()");
    // The replacement is an ordinary new ticket, so it has an id of its own and not the one that
    // was asked for.
    return CreateTicket(*QORTyxUniversalLinkImpl::CreateStoredUniversalLink(0, std::move(name), {}), source);
}

/// The log is for the developer; the user reads the session's reporter.
void ReportMissingTarget(const QORTyxLinkSource& source)
{
    QORUnicodeString name;
    if (FAILED(source.GetDisplayName(name)))
        name = source.GetAttributeName();
    QORTyxErrorContext().LogTyxError("ERR_LINK_NoTarget", "QORTyxLinkErrors", QORErrorType::Error, {.message = {name}});
}

QORUnicodeString DisplayNameOf(const QORTyxLinkSource& source)
{
    // The attribute name stands in when the source cannot give a display name, so the message
    // still names something.
    QORUnicodeString name;
    if (FAILED(source.GetDisplayName(name)))
        name = source.GetAttributeName();
    return name;
}

/// A damaged file that gives two sources one link number: the first keeps the link, and the user is told that the
/// second one lost it.
void ReportSharedNumber(const QORTyxLinkSource& holder, const QORTyxLinkSource& source)
{
    // The message names the document, the source that keeps the link and the source that loses it,
    // in that order. An unknown document becomes an empty string.
    const QORDocument* const document = source.GetPointingDocument();
    QORTyxErrorContext().LogTyxError("ERR_LINK_SharedNumber", "QORTyxLinkErrors", QORErrorType::Error,
                                     {.message = {document ? document->StorageName() : QORUnicodeString(),
                                                  DisplayNameOf(holder), DisplayNameOf(source)}});
}

bool KeepsStampThroughReroute(const QORTyxLinkInterface& link)
{
    // The old stamp survives when three things hold together: the forcing switch is off, the link
    // has a link table and the stamp-keeping transaction is running. With the switch on, a reroute
    // inside that transaction still resets the stamp.
    return !QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::ForceUnsynchroAfterReroute) && link.GetLinkTable()
           && QORProxyTransactionSearch::IsUnderTransaction(QorPLMTransactionKeepStamps);
}

}  // namespace

HRESULT QORTyxLink::CreateLink(QORITyxUniversalLink& universalLink, QORTyxLinkSource& source)
{
    QORTyxUniversalLinkImpl& target = QORTyxUniversalLinkImpl::Of(universalLink);
    // A failure of the service is returned as it is, with no attempt at an ordinary link.
    // Resolvability matters only after S_FALSE, so a target with a context is not refused for it.
    if (const HRESULT result = CreateContextualLinkThroughService(target, source, nullptr); result != S_FALSE)
        return result;
    return target.IsResolvable() ? CreateTicket(target, source) : E_NOTIMPL;
}

HRESULT QORTyxLink::CreateLink(QORILinkableObject* target, QORTyxLinkSource& source)
{
    // A handle may outlive its object; a null implementation marks such a dead target, which is
    // treated like a null pointer.
    if (!target || target->GetImpl()->IsNull()) {
        QORQuv::LogError(2, "TYXLNKARG01",
                         std::string("invalid link target (") + (target ? target->IsA() : "NULL") + ")");
        ReportMissingTarget(source);
        return E_INVALIDARG;
    }
    // Worked out once and used three times: for the check, for the choice of the short way and for
    // the conversion.
    const varnholt::TargetFaces faces = varnholt::TargetFaces::Of(*target);
    if (!CheckVirtualTarget(*target, faces))
        return E_FAIL;
    // Mostly a plain object, which is named toward its document by a universal link that only this call uses: it
    // lives here rather than in a block of its own. Such a link has no context and is always resolvable.
    if (!faces.MayHaveDescriptor() && !PLMTyxVirtualObjectDescriptorImpl::HasPLMCell(*target)) {
        // This object ends with the block, so the ticket must have taken what it needs by the time
        // CreateTicket returns.
        QORTyxUniversalLinkTowardDocumentV2 towardDocument(*target, nullptr);
        return CreateTicket(towardDocument, source);
    }
    const QORTyxUniversalLinkImpl::Ref universalLink = QORTyxVOServices::ConvertToUniversalLink(*target, faces);
    // Goes back through the overload for universal links, so an object that turns out to have a
    // context still reaches the contextual-link service.
    return universalLink ? CreateLink(*universalLink, source) : ReportAssertion(varnholt::kOlderBindingIsClosed);
}

HRESULT QORTyxLink::CreateLink(const _SEQUENCE_octet& linkName, QORTyxLinkSource& source)
{
    const QORTyxUniversalLinkImpl::Ref target = QORTyxUniversalLinkImpl::CreateUniversalLinkFromLinkName(linkName);
    // Goes straight to the ticket: neither the contextual-link service nor IsResolvable is
    // consulted, whereas a reroute to a link name passes through both.
    return target ? CreateTicket(*target, source) : ReportAssertion("ul.Ref()");
}

HRESULT QORTyxLink::CreateLink(int symbolIndex, const _SEQUENCE_octet& lightName, QORTyxLinkSource& source)
{
    // The source must have a pointing document, as it is dereferenced here. The index is passed on
    // as unsigned: with 32 bits, -1 arrives as 4294967295.
    QORTyxLinkFactory* const factory = QORTyxLinkFactory::GetFactoryOfDocument(*source.GetPointingDocument());
    return factory && factory->CreateTicketFromIndex(source, static_cast<unsigned>(symbolIndex), lightName) ? S_OK
                                                                                                            : E_FAIL;
}

HRESULT QORTyxLink::ChangeTarget(QORTyxLink& link, QORITyxUniversalLink& universalLink)
{
    QORTyxLinkInterface& ticket = link.GetLinkInterface();
    QORTyxUniversalLinkImpl& target = QORTyxUniversalLinkImpl::Of(universalLink);
    if (const QORTyxLinkSource* source = ticket.GetSource()) {
        // The link itself is passed so that the service gets its place among the links of the
        // source. A link without a source skips this step and is rerouted as an ordinary one.
        if (const HRESULT result = CreateContextualLinkThroughService(target, *source, &link); result != S_FALSE)
            return result;
    }
    // Tested before the stamp is touched, so a refused target leaves the link as it was.
    if (!target.IsResolvable())
        return E_NOTIMPL;
    // The stamp has to be set before the target: SetNewTarget destroys an invalid link, and
    // `ticket` would then refer to a dead object.
    if (!KeepsStampThroughReroute(ticket))
        ticket.SetSynchroStamp(QORTyxSynchroStamp::Unsynchronized());
    return ticket.SetNewTarget(target);
}

HRESULT QORTyxLink::ChangeTarget(QORTyxLink& link, QORILinkableObject* target)
{
    // Null, dead and unconvertible targets end in the same report here, while CreateLink answers
    // E_INVALIDARG for the first two.
    const QORTyxUniversalLinkImpl::Ref universalLink =
        target && !target->GetImpl()->IsNull() ? QORTyxVOServices::ConvertToUniversalLink(*target) : nullptr;
    return universalLink ? ChangeTarget(link, *universalLink) : ReportAssertion(varnholt::kOlderBindingIsClosed);
}

HRESULT QORTyxLink::ChangeTarget(QORTyxLink& link, const _SEQUENCE_octet& linkName)
{
    const QORTyxUniversalLinkImpl::Ref target = QORTyxUniversalLinkImpl::CreateUniversalLinkFromLinkName(linkName);
    return target ? ChangeTarget(link, *target) : ReportAssertion("ul.Ref()");
}

HRESULT QORTyxLink::GetLink(unsigned id, QORTyxLinkSource& source)
{
    const QORTyxLinkFactory* const factory = QORTyxLinkFactory::GetFactoryOfDocument(*source.GetPointingDocument());
    if (!factory)
        return E_FAIL;
    QORTyxLinkInterface* const link = factory->Get(id);
    // Until its source is read, a link that the file holds has a stand-in, which is no source. A source that holds it
    // already was read from the same file under the same number: two sources that kept one link would both let it go.
    // For the second source the link is lost, as when a lost link was replaced under the next id, which another
    // source names.
    const QORTyxLinkSource* const holder = link ? link->GetSource() : nullptr;
    // Suppose sources A and B both stored number 7 and A was read first. B finds A as holder, the
    // clash is reported, and B gets an unset link under a new id while A keeps 7. A number with no
    // link at all takes the same way below, without this report.
    if (holder && holder != &source)
        ReportSharedNumber(*holder, source);
    if (!link || (holder && holder != &source))
        return ReplaceLostLink(source);

    // Attached before the solver is looked at, with notice to the source and with subscription.
    link->SetPointingBehavior(source, true, true);
    const QORLinkSolver* const solver = link->GetSolver();
    // A link without a solver does not count as waiting. An import link is therefore registered
    // only while its solver is unbound; a link of another source type is registered even when
    // bound, provided it needs the old retrieve-all.
    const bool awaitsTarget = solver && solver->GetStatus() != QORLinkSolver::Status::Bound;
    // The retrieve-all register fails only while it is switched off, and keeps no link then.
    if (link->NeedsOldRetrieveAll() && (awaitsTarget || source.GetType() != QORTyxLinkSource::kImportLink))
        static_cast<void>(QORTyxLinkProtectedServices::RegisterForOldRetrieveAll(link));
    return S_OK;
}

QORTyxLink* QORTyxLink::GetLinkWithoutSource(unsigned id, QORDocument& pointingDocument)
{
    return QORTyxLinkFactory::GetLinkInDocument(id, pointingDocument);
}

void QORTyxLink::EndLinksWithTheirSources(QORDocument& pointingDocument)
{
    // A document without a property or without a factory has no links to end, so either null is
    // passed over without a report.
    QORDocumentProperty* const property = pointingDocument.GetDocumentProperty(false);
    if (QORTyxLinkFactory* const factory = property ? property->GetLinkFactory(false) : nullptr)
        factory->EndLinksWithTheirSources();
}

HRESULT QORTyxLink::GetOldLinkInfo(QORTyxLink& link, int& symbolIndex, _SEQUENCE_octet& lightName)
{
    // Written to symbolIndex even when the call fails; the caller then reads 0 unless
    // GetPersistentName has set something else, and must go by the result.
    unsigned index = 0;
    const HRESULT result = link.GetLinkInterface().GetPersistentName(index, lightName);
    symbolIndex = static_cast<int>(index);
    return result;
}

std::unique_ptr<QORTyxLinkSourceIterator> QORTyxLink::GetPointingSources(QORILinkableObject* target,
                                                                         const QORTyxFilterOnInverseLink& filter)
{
    // A null target and an object with no symbolic link give the same null iterator, so callers
    // must test it before use. Otherwise the caller owns the iterator.
    QORSymbolicLink* const symbolicLink = target ? QORSymbolicLink::Locate(target->GetImpl()) : nullptr;
    return std::unique_ptr<QORTyxLinkSourceIterator>(symbolicLink ? symbolicLink->GetPointingSources(filter) : nullptr);
}

HRESULT QORTyxLink::CloneLink(QORTyxLinkSource& source, bool garbaged) const
{
    const QORTyxLinkInterface& link = GetLinkInterface();
    // The cast separates links that can copy themselves from the rest, which go to the factory as
    // invalid links. A further kind of link not derived from QORTyxLinkImpl would land in that
    // second branch.
    const auto* const real = dynamic_cast<const QORTyxLinkImpl*>(&link);
    const QORTyxLinkInterface* const copy =
        real ? real->Clone(source, garbaged) : link.GetFactory().CloneInvalidLink(link, source, garbaged);
    // The copy is only tested for null: it belongs to the factory, and the new source learns of it
    // by being attached.
    return copy ? S_OK : ReportAssertion("Impl");
}

HRESULT QORTyxLink::GetVODescriptor(PLMITyxVirtualObjectDescriptor_var& descriptor, bool checkContext,
                                    QORITyxProxySpecifications* specifications, QORITyxFunction* function)
{
    // The in-session parameters are fixed here, so a caller cannot make this bind open a document.
    return GetLinkInterface().BindVirtualObjectDescriptor(descriptor, QORBindParameters::GetInSessionBindParameters(),
                                                          checkContext, specifications, function);
}

int QORTyxLink::GetRelationAppIndex() const
{
    const QORTyxRelationInterface* const relation = GetLinkInterface().GetRelation();
    return relation ? relation->GetPosition() : 0;
}
