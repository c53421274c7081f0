#include "varnholt/reroute/requests/QORTyxProposedRerouteTarget.h"

#include "varnholt/platform/errors/QORMsgCatalog.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/reroute/requests/QORTyxEntityRerouteManager.h"
#include "varnholt/reroute/requests/QORTyxRerouteAssistantManagerAccess.h"

#include <algorithm>
#include <span>

using Proposal = QORTyxProposedRerouteTarget;

namespace {

constexpr const char* kStatusKeys[] = {
    "Status_Valid",
    "Status_ValidUnderCondition",
    "Status_TargetSelectionBreaksLinks",
    "Status_PlmIntegrityViolation",
    "Status_PlmIntegrityViolationWithPreviousRerouteRequest",
    "Status_InvalidTypeConversion",
    "Status_FatalError",
};

constexpr const char* kStrategyKeys[] = {
    "Strategy_ChangeBundleOwner",  "Strategy_UseAlternativeVersion", "Strategy_PreserveFunction",
    "Strategy_UseAlternativePath", "Strategy_UseSpecifiedTarget",    "Strategy_UseAlternativeContext",
    "Strategy_ExtendContextScope",
};

QORUnicodeString MessageOf(std::span<const char* const> keys, std::size_t index)
{
    return QORMsgCatalog::BuildMessage(varnholt::kRerouteCatalog,
                                       index < keys.size() ? keys[index] : "Status_FatalError");
}

bool IsViolation(Proposal::Status status)
{
    return status == Proposal::Status_PlmIntegrityViolation
           || status == Proposal::Status_PlmIntegrityViolationWithPreviousRerouteRequest;
}

Proposal::Status StatusOf(QORTyxRerouteMemento::Status link)
{
    switch (link) {
    case QORTyxRerouteMemento::Status::TargetNotFound:
        return Proposal::Status_TargetSelectionBreaksLinks;
    case QORTyxRerouteMemento::Status::TypeMismatch:
        return Proposal::Status_InvalidTypeConversion;
    case QORTyxRerouteMemento::Status::NoRepositoryIdentifier:
        return Proposal::Status_FatalError;
    case QORTyxRerouteMemento::Status::Usable:
        break;
    }
    return Proposal::Status_Valid;
}

QORListPtrQORTyxLinkProperties LinksOf(QORTyxOutputRelation& relation)
{
    QORListPtrQORTyxLinkProperties links;
    const HRESULT hr = relation.GetLinks(links);
    QOR_ASSERT(SUCCEEDED(hr));
    return links;
}

}  // namespace

Proposal::QORTyxProposedRerouteTarget(QORComponentId target, QORTyxEntityRerouteManager& manager, Strategy strategy)
    : m_target(std::move(target))
    , m_manager(&manager)
    , m_strategy(strategy)
{
    QOR_ASSERT_TEXT(m_target, "!!iTarget && ipManager");
}

HRESULT Proposal::GetTarget(QORComponentId& target) const
{
    target = m_target;
    return S_OK;
}

void Proposal::GetStatusMessage(QORUnicodeString& message) const
{
    message = MessageOf(kStatusKeys, m_status);
    if (m_integrityError && (m_status == Status_ValidUnderCondition || IsViolation(m_status)))
        message = message + " : " + m_integrityError->GetNLSMessage();
}

void Proposal::GetStrategyMessage(QORUnicodeString& message) const
{
    message = MessageOf(kStrategyKeys, m_strategy);
}

bool Proposal::CanBeSelected()
{
    const QORTyxRerouteIntegrityUnitAssistant* const unit = m_manager->GetIntegrityUnit();
    if (!m_selectable || !unit || unit->IsFake())
        return m_selectable;

    QORTyxRerouteRequest request;
    {
        const varnholt::ScopeExit restore([this, choice = m_manager->GetChoice()] { m_manager->SetChoice(choice); });
        m_manager->SelectProposal(*this);
        unit->AddChoicesToRequest(request);
    }
    QORRef<QORError> error;
    const HRESULT verdict = QORTyxRerouteAssistantManagerAccess::IsRerouteRequestValid(request, error.Out());
    if (FAILED(verdict)) {
        m_status = verdict == E_FAIL ? Status_PlmIntegrityViolationWithPreviousRerouteRequest : Status_FatalError;
        m_selectable = false;
    }
    return m_selectable;
}

HRESULT Proposal::Select()
{
    if (!CanBeSelected())
        return E_FAIL;
    m_manager->SelectProposal(*this);
    return S_OK;
}

HRESULT Proposal::GetLinks(QORListPtrQORTyxLinkProperties& links) const
{
    links.AppendAll(m_links);
    return S_OK;
}

HRESULT Proposal::GetAffectedRelations(QORListPtrQORTyxOutputRelation& relations) const
{
    relations.AppendAll(m_affectedRelations);
    return S_OK;
}

HRESULT Proposal::GetTransactions(QORListPtrQORTyxRelationRerouteTransaction& transactions) const
{
    for (const QORRef<QORTyxRelationRerouteTransaction>& transaction : m_transactions)
        transactions.Append(transaction.Get());
    return S_OK;
}

void Proposal::AddRelationTransaction(QORTyxOutputRelation& relation, const QORComponentId& target)
{
    if (relation.GetPointedComponent() == target)
        return;
    m_transactions.push_back(QORMakeRef<QORTyxRelationRerouteTransaction>(relation, target));
    m_changesNothing = false;
}

void Proposal::AddContextTransaction(QORTyxRelationContext& context, const QORComponentId& target)
{
    if (context.GetPointedComponent() == target)
        return;
    m_transactions.push_back(QORMakeRef<QORTyxRelationRerouteTransaction>(context, target));
    m_changesNothing = false;
}

void Proposal::AddTargetStates(QORTyxOutputRelation& relation, const QORComponentId& target, bool checkResolution)
{
    AddRelationTransaction(relation, target);
    for (QORTyxLinkProperties* const link : LinksOf(relation))
        m_rerouteObject.AppendTarget(link, target, checkResolution);
}

void Proposal::AddContextualInputStates(QORTyxOutputRelation& relation, const QORComponentId& input,
                                        const QORComponentId& context)
{
    AddRelationTransaction(relation, input);
    for (QORTyxLinkProperties* const link : LinksOf(relation))
        m_rerouteObject.AppendContextAndInput(link, input, context);
}

void Proposal::AddUnsetStates(QORTyxOutputRelation& relation)
{
    for (QORTyxLinkProperties* const link : LinksOf(relation))
        m_rerouteObject.AppendUnset(link);
}

void Proposal::NormalizeTarget(const QORComponentId& target)
{
    if (!target || m_transactions.empty() || m_manager->GetType() != QORTyxRerouteAssistant::Type::Relation)
        return;
    QOR_ASSERT_TEXT(m_transactions.size() == 1, "!! iNormalizedTarget && _Transactions.Size () == 1");
    QOR_ASSERT_TEXT(m_transactions.front()->GetType() == QORTyxRelationRerouteTransaction::RELATION,
                    "pTransaction && pTransaction->GetType () == QORTyxRelationRerouteTransaction::RELATION");
    QORTyxOutputRelation& relation = *m_transactions.front()->GetRelation();
    m_transactions.clear();
    m_changesNothing = true;
    m_rerouteObject = {};
    m_target = target;
    AddTargetStates(relation, target, false);
}

void Proposal::Simulate(QORITyxLinkAccessListener* listener)
{
    if (IsViolation(m_status))
        return;
    m_status = Status_Valid;
    for (QORTyxRerouteMemento& memento : m_rerouteObject) {
        const Status status = StatusOf(memento.Simulate(listener));
        if (status == Status_Valid)
            continue;
        m_status = std::max(m_status, status);
        m_links.Append(&memento.GetLink());
        if (QORTyxOutputRelation* const relation = memento.GetLink().GetOutputRelation())
            m_affectedRelations.Insert(relation);
        else
            m_status = Status_FatalError;
    }
}
