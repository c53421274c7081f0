/*
 * Ties a consumer, a context and an input link together so that they act as one. It keeps their
 * ids and the factory, not pointers, so every call looks the members up afresh and has to cope
 * with one that is gone. Name, owner and breaking are the consumer's business, loading concerns
 * the context and the input, and synchronizing runs through context, input and consumer in that
 * order. Rerouting takes two steps: a simulation records the new components and a status in a
 * memento, and SetNewState applies it only if that status is Usable.
 */
#include "varnholt/links/objects/QORTyxContextualLink.h"

#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/links/objects/LinkReports.h"
#include "varnholt/links/objects/QORTyxLinkFactory.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/naming/locating/QORBindParameters.h"
#include "varnholt/naming/meta_data/QORTyxLinkMetaData.h"
#include "varnholt/naming/meta_data/QORTyxRelationMetaData.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/platform/components/QORVrimUndoRedoOperation.h"
#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/relations/model/QORTyxRelationInterface.h"
#include "varnholt/relations/model/QORTyxRelationProperties.h"

using varnholt::ReportAssertion;

namespace {

void Expect(bool holds, const char* expected, const char* reason,
            QORTyxLinkError::Place place = QORTyxLinkError::Place::current())
{
    // Reports and then carries on, so code after a call cannot take the condition as given.
    if (!holds)
        QORTyxLinkError::QORTyxBrokenContratMustFix(QORTyxLinkError::Usage, reason, expected, {},
                                                    QORTyxLinkError::Check::Always, place);
}

void CheckChain(QORTyxLinkInterface& consumer, const QORTyxLinkInterface& context, const QORTyxLinkInterface& input)
{
    // Binds the consumer in session and compares the object it reaches with the ones that hold the
    // context and input links. In a sound chain all three are the same object: the consumer points
    // to what the other two start from.
    QORRef<QORILinkableObject> target;
    const bool bound = SUCCEEDED(consumer.Bind(target.Out(), QORBindParameters::GetInSessionBindParameters()));
    Expect(bound, "SUCCEEDED(hr)", "The consumer link is not bound");

    const QORBaseUnknown_var pContextPointing = context.GetPointingObject();
    const QORBaseUnknown_var pInputPointing = input.GetPointingObject();
    QOR_ASSERT(pContextPointing);
    QOR_ASSERT(pInputPointing);
    // An unbound consumer has been reported already and leaves nothing to compare. The absorption
    // setting lifts the comparison altogether.
    if (!bound || QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::PLO_Absorption_CtxLink))
        return;
    Expect(pContextPointing == target,
           "QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::PLO_Absorption_CtxLink) || (pContextPointing->GetImpl() "
           "== piTarget->GetImpl())",
           "The target of the consumer link is not the source of the context link");
    Expect(pInputPointing == target,
           "QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::PLO_Absorption_CtxLink) || (pInputPointing->GetImpl() == "
           "piTarget->GetImpl())",
           "The target of the consumer link is not the source of the input link");
}

bool AreDeclaredAsPair(const QORTyxRelationMetaData& context, const QORTyxRelationMetaData& input)
{
    // The pair may be declared by type prefix or by role, but both links must use the same way.
    // Input_A with Context_B passes, since what follows the prefix is not compared; an Input_ type
    // beside a link that has only the role Context does not.
    return (input.GetType().StartsWith("Input_") && context.GetType().StartsWith("Context_"))
           || (input.GetRole() == "Input" && context.GetRole() == "Context");
}

/// Gives the link's relation back the stamps that it has now.
QORRef<QORVrimUndoRedoOperation> CaptureStamps(QORTyxRelationInterface& relation)
{
    return QORixoUndoRedoComponentRelationsSTS::CreateReversibleOperation(relation,
                                                                          relation.Properties().GetSynchroStamps());
}

}  // namespace

QORTyxContextualLink::QORTyxContextualLink(QORTyxLinkInterface& consumer, QORTyxLinkInterface& context,
                                           QORTyxLinkInterface& input)
    : m_factory(consumer.GetFactory())
    , m_consumerId(consumer.GetId())
    , m_inputId(input.GetId())
    , m_contextId(context.GetId())
{
    // The chain is checked only when all three links are visible, because the check binds the
    // consumer.
    if (consumer.IsVisible() && input.IsVisible() && context.IsVisible())
        CheckChain(consumer, context, input);
    // A stream placeholder as input is exempt from the test of the meta data.
    Expect(input.GetLinkType() == QORTyxLinkInterface::Kind::StreamPlaceholder
               || AreDeclaredAsPair(context.GetRelationMetaData(), input.GetRelationMetaData()),
           "lOK", "The meta data of the links declared as part of the ContextualLink are badly declared");
    // These tests have to come before the loop at the end, which gives every member its contextual
    // link and would make them fail.
    Expect(!consumer.GetContextualLink(), "!iConsumerLinkI.GetContextualLink()",
           "The consumer link has already been declared");
    Expect(!context.GetContextualLink(), "!iContextLinkI.GetContextualLink()",
           "The context link has already been declared");
    Expect(!input.GetContextualLink(), "!iInputLinkI.GetContextualLink()", "The input link has already been declared");
    // The ids are later looked up in the consumer's factory alone, so an id from another factory
    // could find nothing there, or a different link.
    Expect(&context.GetFactory() == &m_factory, "&(iContextLinkI.GetFactory()) == &facto",
           "The links don't belong to the same factory");
    Expect(&input.GetFactory() == &m_factory, "&(iInputLinkI.GetFactory()) == &facto",
           "The links don't belong to the same factory");

    // A failed expectation above does not prevent this: the members are attached to this object
    // all the same.
    for (QORTyxLinkInterface* member : {&consumer, &context, &input})
        member->SetContextualLink(this);
}

QORTyxContextualLink::CheckStatus QORTyxContextualLink::IsContextualLink(const QORTyxLinkInterface& consumer,
                                                                         const QORTyxLinkInterface& context,
                                                                         const QORTyxLinkInterface& input)
{
    const QORTyxContextualLink* const link = consumer.GetContextualLink();
    // Agreement is tested before null. Three links without a contextual link agree and give
    // NoContextualLink, while a consumer without one beside a context that has one is
    // Inconsistent.
    if (context.GetContextualLink() != link || input.GetContextualLink() != link)
        return CheckStatus::Inconsistent;
    return link ? CheckStatus::OneContextualLink : CheckStatus::NoContextualLink;
}

QORTyxLinkInterface* QORTyxContextualLink::GetConsumerLink() const
{
    return m_factory.Get(m_consumerId);
}

QORTyxLinkInterface* QORTyxContextualLink::GetContextLink() const
{
    return m_factory.Get(m_contextId);
}

QORTyxLinkInterface* QORTyxContextualLink::GetInputLink() const
{
    return m_factory.Get(m_inputId);
}

QORTyxContextualLink::ContextualSubType QORTyxContextualLink::GetSubType(const QORTyxLinkInterface& link) const
{
    // Members are compared by address as the factory knows them now. One that is gone comes back
    // as null and so matches no link.
    if (&link == GetConsumerLink())
        return ContextualSubType::Consumer;
    if (&link == GetContextLink())
        return ContextualSubType::Context;
    return &link == GetInputLink() ? ContextualSubType::Input : ContextualSubType::NotAMember;
}

bool QORTyxContextualLink::IsNull() const
{
    // One missing member is enough here, whereas AreAllLinksRemoved wants all three gone. With two
    // members left, this is true and the other false.
    return !GetConsumerLink() || !GetContextLink() || !GetInputLink();
}

bool QORTyxContextualLink::AreAllLinksRemoved() const
{
    return !GetConsumerLink() && !GetContextLink() && !GetInputLink();
}

QORTyxContextualLink::Members QORTyxContextualLink::GetMembers() const
{
    // A missing member is reported, but the result is still handed out with a null in its place,
    // so callers must test the members they use.
    if (IsNull()) {
        QORTyxLinkError::QORTyxBrokenContratMustFix(
            QORTyxLinkError::Internal, "Internal error in contexual link : Invariant is not verified",
            "!iStricklyVerified || (opConsumerLinkI && opContextLinkI && opInputLinkI)", *this);
    }
    return {GetConsumerLink(), GetContextLink(), GetInputLink()};
}

QORTyxLinkInterface* QORTyxContextualLink::RequireConsumer() const
{
    // Only the consumer matters here: if just the input is gone, GetMembers reports it and the
    // consumer is still returned.
    QORTyxLinkInterface* const consumer = GetMembers().consumer;
    if (!consumer)
        static_cast<void>(ReportAssertion("pConsumerLinkI"));  // reported: the null is the answer
    return consumer;
}

bool QORTyxContextualLink::IsVisible() const
{
    const auto [consumer, context, input] = GetMembers();
    // ReportAssertion answers E_FAIL by default, which SUCCEEDED turns into false.
    if (IsNull())
        return SUCCEEDED(ReportAssertion("pConsumerLinkI && pContextLinkI && pInputLinkI"));
    return consumer->IsVisible() && context->IsVisible() && input->IsVisible();
}

HRESULT QORTyxContextualLink::IsSynchronized(SynchroState& state) const
{
    const auto [consumer, context, input] = GetMembers();
    if (IsNull())
        return ReportAssertion("pContextLinkI && pInputLinkI && pConsumerLinkI");

    bool all = true;
    // The caller's state serves as scratch space for each member's answer and gets the verdict
    // only after the loop. If the answers are Synchronized, NotSynchronized, Synchronized, the
    // last one alone would mislead, but "all" has stayed false and the result is NotSynchronized.
    // After a failure, state holds no verdict on the whole.
    for (const QORTyxLinkInterface* member : {context, input, consumer}) {
        QOR_RETURN_IF_FAILED(member->IsSynchronized(state));
        all = all && state == SynchroState::Synchronized;
    }
    state = all ? SynchroState::Synchronized : SynchroState::NotSynchronized;
    return S_OK;
}

HRESULT QORTyxContextualLink::GetDisplayName(QORUnicodeString& name) const
{
    // RequireConsumer has already reported a missing consumer, so the methods built on it only
    // choose a neutral answer: E_FAIL, null or false.
    const QORTyxLinkInterface* const consumer = RequireConsumer();
    return consumer ? consumer->GetDisplayName(name) : E_FAIL;
}

QORBaseUnknown_var QORTyxContextualLink::GetPointingObject() const
{
    const QORTyxLinkInterface* const consumer = RequireConsumer();
    return consumer ? consumer->GetPointingObject() : nullptr;
}

HRESULT QORTyxContextualLink::Break()
{
    QORTyxLinkInterface* const consumer = RequireConsumer();
    return consumer ? consumer->Break() : E_FAIL;
}

bool QORTyxContextualLink::IsOwnerLocalCopy() const
{
    const QORTyxLinkInterface* const consumer = RequireConsumer();
    return consumer && consumer->IsOwnerLocalCopy();
}

const QORTyxLinkMetaData& QORTyxContextualLink::GetPrivateLinkMetaData() const
{
    const QORTyxLinkInterface* const consumer = RequireConsumer();
    // The result is a reference, so a missing consumer needs a real object to refer to, and the
    // dummy meta data provides it.
    return consumer ? consumer->GetPrivateLinkMetaData() : QORTyxLinkMetaData::GetDummyLinkMetaData();
}

HRESULT QORTyxContextualLink::LoadTarget()
{
    const auto [consumer, context, input] = GetMembers();
    // The consumer takes no part in loading, so its absence does not make this fail.
    if (!context || !input)
        return ReportAssertion("pContextLinkI && pInputLinkI");
    QOR_RETURN_IF_FAILED(context->LoadTarget());
    return input->LoadTarget();
}

HRESULT QORTyxContextualLink::Bind(QORILinkableObject*& target, QORIBindParameters* parameters)
{
    // Cleared first, so that the caller finds null when there is no input to bind.
    target = nullptr;
    QORTyxLinkInterface* const input = GetMembers().input;
    // The target of the whole link is that of its input. The consumer would lead to the object
    // that holds the input link.
    return input ? input->Bind(target, parameters) : ReportAssertion("pInputLinkI");
}

HRESULT QORTyxContextualLink::SynchronizeImport()
{
    const auto [consumer, context, input] = GetMembers();
    if (IsNull())
        return ReportAssertion("pContextLinkI && pInputLinkI && pConsumerLinkI");
    // Both targets are loaded before any import starts, so a target that cannot be loaded ends the
    // call with nothing imported.
    QOR_RETURN_IF_FAILED(context->LoadTargetWithParameters(QORBindParameters::GetInSessionBindParameters()));
    QOR_RETURN_IF_FAILED(input->LoadTargetWithParameters(QORBindParameters::GetInSessionBindParameters()));

    QOR_ASSERT_TEXT(context->GetRelation(), "pContextRel");
    QOR_ASSERT_TEXT(input->GetRelation(), "pInputRel");
    // The stamps must be captured ahead of the imports; taken later, Undo would bring back the new
    // ones.
    const QORRef<QORVrimUndoRedoOperation> contextStamps = CaptureStamps(*context->GetRelation());
    const QORRef<QORVrimUndoRedoOperation> inputStamps = CaptureStamps(*input->GetRelation());

    QOR_RETURN_IF_FAILED(context->SynchronizeImport());
    QOR_RETURN_IF_FAILED(input->SynchronizeImport());
    const HRESULT result = consumer->SynchronizeImport();
    // When the consumer fails after the other two have been imported, both relations get their
    // earlier stamps back, so that they do not pass for synchronized while the consumer was left
    // behind.
    if (FAILED(result)) {
        // On the way out of a failure, which is the answer.
        static_cast<void>(contextStamps->Undo());
        static_cast<void>(inputStamps->Undo());
    }
    return result;
}

QORTyxLink::GenericLinkStatus QORTyxContextualLink::SimulateSetTarget(const QORComponentId&,
                                                                      QORRef<QORGenericLinkMemento>&, bool)
{
    // A single target does not say which of context and input it is for, so this must not be
    // called; SimulateSetContextAndInput takes both.
    QOR_FAIL("0");
}

QORTyxLink::GenericLinkStatus QORTyxContextualLink::SimulateSetContextAndInput(const QORComponentId& newContext,
                                                                               const QORComponentId& newInput,
                                                                               QORRef<QORGenericLinkMemento>& memento)
{
    QORTyxLinkInterface* const input = GetMembers().input;
    // On this way out the memento stays as the caller passed it.
    if (!input) {
        static_cast<void>(ReportAssertion("pInputLinkI"));  // reported: the status is the answer
        return GenericLinkStatus::NoRepositoryIdentifier;
    }

    // Only S_OK counts as a fit, so another success code such as S_FALSE is a mismatch too.
    const bool fits = QORLinkPrivateServices::CheckTypeIntegrity(input->GetPointedComponentId(), newInput) == S_OK;
    GenericLinkStatus status = fits ? GenericLinkStatus::Usable : GenericLinkStatus::TypeMismatch;
    // With this setting the new input must also be found, and a failure here replaces the earlier
    // status: a type mismatch whose target is missing ends as TargetNotFound. A target that is
    // found leaves the mismatch standing.
    if (QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::ContextualLinkMustBeSolvedAfterReroute)) {
        const QORPLMID id = newInput.GetPLMID();
        QORRef<QORILinkableObject> snapshot;
        if (!id)
            status = GenericLinkStatus::NoRepositoryIdentifier;
        else if (FAILED(input->GetVirtualObjectTarget(id, snapshot, true)) || !snapshot)
            status = GenericLinkStatus::TargetNotFound;
    }
    // The memento is made for every status, and SetNewState turns away the unusable ones. The
    // input goes in first, as the target, and the context second, the reverse of this method's own
    // parameters.
    memento = QORMakeRef<QORGenericLinkMemento>(newInput, newContext, status);
    return status;
}

HRESULT QORTyxContextualLink::SetNewState(const QORGenericLinkMemento* memento)
{
    // The caller's contract.
    QOR_ASSERT_TEXT(memento && memento->GetType() == QORGenericLinkMemento::Type::Contextual,
                    "ipMemento && ipMemento->GetType() == QORTyxGenericLinkInterface::Contextual");
    // S_FALSE is a success code, so a caller that tests only for failure will not notice that
    // nothing was rerouted.
    if (memento->GetStatus() != GenericLinkStatus::Usable)
        return S_FALSE;
    // Both members are checked before the first reroute, so a missing input is noticed while the
    // context is still unchanged.
    if (const Members members = GetMembers(); !members.context || !members.input)
        return ReportAssertion("pContextLinkI && pInputLinkI");

    // A source may put a new link in the place of the one that it reroutes, so each is looked up when its turn comes.
    const auto reroute = [](QORTyxLinkInterface* link, const QORComponentId& component) {
        // A link that is gone or has no source is skipped. S_FALSE is not a failure, so skipping
        // the context still lets the input be rerouted.
        return link && link->GetSource() ? link->RerouteToComponent(component) : S_FALSE;
    };
    QOR_RETURN_IF_FAILED(reroute(GetContextLink(), memento->GetContext()));
    // The input's result is the answer: a rerouted context followed by a skipped input gives
    // S_FALSE.
    return reroute(GetInputLink(), memento->GetTarget());
}
