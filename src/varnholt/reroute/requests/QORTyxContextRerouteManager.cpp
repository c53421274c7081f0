#include "varnholt/reroute/requests/QORTyxContextRerouteManager.h"

#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/platform/components/QORUFOLogAccessForReroute.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/reroute/requests/QORTyxContextualInputBuilder.h"
#include "varnholt/reroute/requests/QORTyxEquivalentFactory.h"

#include <algorithm>

using Manager = QORTyxContextRerouteManager;
using Toolbox = QORTyxLinkToolbox;

namespace {

template <class Level>
void Raise(Level& level, Level least)
{
    level = std::max(level, least);
}

bool IsInstance(const QORComponentId& component)
{
    return Toolbox::IsRelationType(Toolbox::GetObjectType(component));
}

}  // namespace

class QORTyxContextRerouteManager::Walk {
public:
    explicit Walk(const Specifications& inputs)
    {
        for (const auto& input : inputs)
            m_builders.emplace_back(*input);
    }

    void Push(const QORComponentId& element)
    {
        m_elements.push_back(element);
        for (QORTyxContextualInputBuilder& builder : m_builders)
            builder.Push(element);
    }

    void Pop()
    {
        m_elements.pop_back();
        for (QORTyxContextualInputBuilder& builder : m_builders)
            builder.Pop();
    }

    QORComponentId GetContext() const { return varnholt::JoinPath({m_elements.rbegin(), m_elements.rend()}); }
    const std::vector<QORTyxContextualInputBuilder>& GetBuilders() const { return m_builders; }
    bool FindsAll() const
    {
        return std::ranges::all_of(m_builders, &QORTyxContextualInputBuilder::HasEquivalentInputs);
    }
    bool FindsAny() const
    {
        return std::ranges::any_of(m_builders, &QORTyxContextualInputBuilder::HasEquivalentInputs);
    }

private:
    std::vector<QORComponentId> m_elements;
    std::vector<QORTyxContextualInputBuilder> m_builders;
};

Manager::QORTyxContextRerouteManager(std::unique_ptr<QORTyxRerouteSpecification> context, Specifications inputs)
    : QORTyxEntityRerouteManager(std::move(inputs))
    , m_context(std::move(context))
{
    QOR_ASSERT_TEXT(m_context && m_context->IsContext(), "_pContextSpec && _pContextSpec->IsContext()");
}

void Manager::GetElementaryRequests(QORListPtrQORTyxRerouteElementaryRequest& requests)
{
    m_context->GetElementaryRequests(requests);
    QORTyxEntityRerouteManager::GetElementaryRequests(requests);
}

HRESULT Manager::GetContext(QORTyxRelationContext*& context) const
{
    context = &m_context->GetContext();
    return S_OK;
}

HRESULT Manager::ComputeProposedTargets(bool)
{
    // An input whose source is not loaded would be left behind in the old context.
    for (const auto& input : m_specifications) {
        if (!input->GetRelation().CanAccess() || !input->GetRelation().AreAllLinksVisible())
            return E_ACCESSDENIED;
    }

    const HRESULT result = Search();
    if (m_selfReroute || (CurrentContext().IsLoaded() && AreAllInOrder(false)))
        Raise(m_diagnostic, Diagnostic::FindAlternative);
    return result;
}

HRESULT Manager::Search()
{
    if (m_context->GetSpecification() == QORTyxRerouteSpecification::EXPLICIT_TARGET) {
        Raise(m_strategy, Proposal::Strategy_UseSpecifiedTarget);
        Raise(m_diagnostic, Diagnostic::UseTarget);
        return TryContext(m_context->GetExplicitTarget(), m_context->WantsMinimalContext());
    }

    if (m_context->GetSpecification() == QORTyxRerouteSpecification::UNSPECIFIED && CurrentContext().IsLoaded()) {
        const HRESULT result = TryContext(CurrentContext(), false);
        if (!m_proposals.empty())
            return result;
        Raise(m_strategy, Proposal::Strategy_ExtendContextScope);
    }
    Raise(m_strategy, Proposal::Strategy_UseAlternativeContext);
    return SearchAlternativeContexts();
}

HRESULT Manager::TryContext(const QORComponentId& context, bool stopAtFirst)
{
    const std::vector<QORComponentId> elements = context.GetElementaryPath();
    if (elements.empty())
        return E_FAIL;

    Walk walk(m_specifications);
    for (auto element = elements.rbegin(); element != elements.rend(); ++element) {
        walk.Push(*element);
        for (const QORTyxContextualInputBuilder& builder : walk.GetBuilders()) {
            if (!builder.HasEquivalentInputs())
                continue;
            Raise(m_strategy, builder.GetStrategy());
            if (builder.GetStrategy() == Proposal::Strategy_UseSpecifiedTarget)
                Raise(m_diagnostic, Diagnostic::UseTarget);
        }
        if (stopAtFirst && walk.FindsAll())
            break;
    }
    return BuildProposals(walk);
}

HRESULT Manager::SearchAlternativeContexts()
{
    Walk walk(m_specifications);
    QORListValQORComponentId found;
    if (Toolbox::IsActivated(Toolbox::Reroute_Find_Other_Occurrences)) {
        QOR_RETURN_IF_FAILED(varnholt::OwnerOrSelf(GetComponentToModify()).WhereInstanciated(found));
        for (const QORComponentId& instance : found) {
            if (IsInstance(instance))
                QOR_RETURN_IF_FAILED(FollowPath(walk, instance, {}));
        }
        return S_OK;
    }

    if (FAILED(QORTyxEquivalentFactory::GetEquivalentsOfOwnedPath(CurrentContext(), found)))
        return S_OK;
    for (const QORComponentId& equivalent : found) {
        const std::vector<QORComponentId> path = equivalent.GetElementaryPath();
        QOR_ASSERT_TEXT(!path.empty(), "ContextEquivalentPathSize > 0");
        QOR_RETURN_IF_FAILED(FollowPath(walk, path.back(), std::span(path).first(path.size() - 1)));
    }
    return S_OK;
}

/// Proposes at this level and at each one above: along `above` while that lasts, then through every instance.
HRESULT Manager::FollowPath(Walk& walk, const QORComponentId& element, std::span<const QORComponentId> above)
{
    QORListValQORComponentId next;
    if (above.empty()) {
        const QORComponentId owner = varnholt::OwnerOf(element);
        if (!owner)
            return S_FALSE;
        QOR_RETURN_IF_FAILED(owner.WhereInstanciated(next));
    } else {
        next.Append(above.back());
        above = above.first(above.size() - 1);
    }

    walk.Push(element);
    const varnholt::ScopeExit pop([&] { walk.Pop(); });
    QOR_RETURN_IF_FAILED(BuildProposals(walk));
    for (const QORComponentId& instance : next) {
        if (instance.IsLoaded() && IsInstance(instance))
            QOR_RETURN_IF_FAILED(FollowPath(walk, instance, above));
    }
    return S_OK;
}

HRESULT Manager::BuildProposals(const Walk& walk)
{
    const QORComponentId context = walk.GetContext();
    if (!context)
        return E_FAIL;
    const bool changes = context != CurrentContext();
    if (changes ? !walk.FindsAll() : !walk.FindsAny())
        return S_FALSE;

    Proposals partials;
    partials.push_back(std::make_unique<Proposal>(context, *this, m_strategy));
    partials.front()->AddContextTransaction(m_context->GetContext(), context);
    for (const QORTyxContextualInputBuilder& builder : walk.GetBuilders()) {
        if (partials.size() > kMostPartialProposals)
            return S_FALSE;
        for (auto& partial : std::exchange(partials, {}))
            QOR_RETURN_IF_FAILED(builder.BuildNextTargets(std::move(partial), context, partials, changes));
    }

    for (auto& proposal : partials) {
        if (proposal->IsSelfReroute())
            m_selfReroute = walk.FindsAll();
        else
            m_proposals.push_back(std::move(proposal));
    }
    return YesOrNo(!m_proposals.empty());
}

void Manager::ComputeProposalStatuses(QORITyxLinkAccessListener* listener)
{
    QORTyxEntityRerouteManager::ComputeProposalStatuses(listener);

    QORListValQORComponentId targets;
    for (const auto& proposal : m_proposals)
        targets.Append(proposal->GetTarget());
    QORComponentId common;
    if (targets.IsEmpty() || QORUFOLogAccessForReroute::GetLongestCommonOverloadablePath(targets, common) == S_OK)
        return;
    const bool share = QORUFOLogAccessForReroute::GetLongestCommonPath(targets, common) == S_OK;
    for (const auto& proposal : m_proposals)
        proposal->SetCommonPathIndicator(share ? Proposal::CommonPath::NotOverloadable : Proposal::CommonPath::None);
}
