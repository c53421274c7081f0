#include "varnholt/reroute/requests/QORTyxContextualInputBuilder.h"

#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/reroute/requests/QORTyxEquivalentFactory.h"

#include <algorithm>

using Builder = QORTyxContextualInputBuilder;
using Path = std::vector<QORComponentId>;
using Toolbox = QORTyxLinkToolbox;
using varnholt::JoinPath;
using varnholt::OwnerOf;

Builder::QORTyxContextualInputBuilder(const QORTyxRerouteSpecification& input)
    : m_specification(input)
{
    QOR_ASSERT_TEXT(!input.IsContext(), "!_Spec.IsContext()");
}

bool Builder::IsExplicit() const
{
    return m_specification.GetSpecification() == QORTyxRerouteSpecification::EXPLICIT_TARGET;
}

void Builder::Push(const QORComponentId& element)
{
    if (HasEquivalentInputs()) {
        m_prefix.push_back(element);
        return;
    }
    const QORComponentId owner = OwnerOf(element);
    if (owner && FAILED(ComputeEquivalentInputs(owner)) && !IsExplicit()) {
        // No equivalent found adds no input.
        static_cast<void>(QORTyxEquivalentFactory::GetEquivalents(m_specification.GetRelation().GetPointedComponent(),
                                                                  owner, m_inputs, m_strategy));
    }
}

void Builder::Pop()
{
    if (m_prefix.empty())
        m_inputs.RemoveAll();
    else
        m_prefix.pop_back();
}

HRESULT Builder::ComputeEquivalentInputs(const QORComponentId& newOwner)
{
    const QORTyxOutputRelation& relation = m_specification.GetRelation();
    const QORComponentId input = IsExplicit() ? m_specification.GetExplicitTarget() : relation.GetPointedComponent();
    QORComponentId oldOwner = OwnerOf(input);
    if (!oldOwner)
        oldOwner = OwnerOf(m_specification.GetContext().GetPointedComponent());

    m_strategy = Proposal::Strategy_UseAlternativeVersion;
    if (m_specification.GetSpecification() == QORTyxRerouteSpecification::ASSISTED)
        return ExpandVersions(oldOwner, newOwner);
    if (!oldOwner)
        return S_FALSE;
    if (IsExplicit()) {
        const HRESULT result = ExpandIntoOwner(input, oldOwner, newOwner);
        m_strategy = Proposal::Strategy_UseSpecifiedTarget;
        return result;
    }
    if (QORTyxEntityRerouteManager::IsInOrder(relation, true) && SUCCEEDED(ExpandIntoOwner(input, oldOwner, newOwner)))
        return S_OK;
    return ExpandVersions(oldOwner, newOwner);
}

HRESULT Builder::ExpandVersions(const QORComponentId& oldOwner, const QORComponentId& newOwner)
{
    QORListValQORComponentId versions;
    // No equivalent found adds no input.
    static_cast<void>(QORTyxEquivalentFactory::GetEquivalentsOfOwnedPath(
        m_specification.GetRelation().GetPointedComponent(), versions));

    const bool needsOwner = Toolbox::IsActivated(Toolbox::Reroute_Find_Other_Occurrences);
    const QORComponentId contextOwner = OwnerOf(m_specification.GetContext().GetPointedComponent());
    for (const QORComponentId& version : versions) {
        if (needsOwner && (!oldOwner || (!OwnerOf(version) && !contextOwner)))
            break;
        static_cast<void>(ExpandIntoOwner(version, oldOwner, newOwner));  // the answer is whether any input was found
    }
    return HasEquivalentInputs() ? S_OK : E_FAIL;
}

HRESULT Builder::ExpandIntoOwner(const QORComponentId& input, const QORComponentId& oldOwner,
                                 const QORComponentId& newOwner)
{
    m_strategy = Proposal::Strategy_UseAlternativeVersion;
    const Path elements = input.GetElementaryPath();
    const auto first = oldOwner == newOwner ? elements.begin() : std::ranges::find(elements, newOwner, OwnerOf);
    if (first != elements.end()) {
        m_inputs.Append(JoinPath(Path(first, elements.end())));
        return S_OK;
    }

    m_strategy = Proposal::Strategy_UseAlternativePath;
    QORListValQORComponentId occurrences;
    // No equivalent found adds no input.
    static_cast<void>(QORTyxEquivalentFactory::GetEquivalents(oldOwner, newOwner, occurrences, m_strategy));
    for (const QORComponentId& occurrence : occurrences) {
        Path path = occurrence.GetElementaryPath();
        path.back() = input;
        m_inputs.Append(JoinPath(path));
    }
    return occurrences.IsEmpty() ? E_FAIL : S_OK;
}

HRESULT Builder::BuildNextTargets(std::unique_ptr<Proposal> partial, const QORComponentId& context,
                                  QORTyxEntityRerouteManager::Proposals& next, bool contextChanges) const
{
    QORTyxOutputRelation& relation = m_specification.GetRelation();
    bool stays = false;
    for (const QORComponentId& below : m_inputs) {
        Path path(m_prefix.rbegin(), m_prefix.rend());
        path.push_back(below);
        QORComponentId input;
        QOR_RETURN_IF_FAILED(QORComponentId::GetComplexId_(path, input));

        Proposal& proposal = *next.emplace_back(std::make_unique<Proposal>(*partial));
        if (!contextChanges && input == relation.GetPointedComponent())
            stays = true;
        else
            proposal.AddContextualInputStates(relation, input, context);
    }

    const bool mayStay = Toolbox::IsActivated(Toolbox::PostFilteringOnRerouteFailure) && !IsExplicit()
                         && !contextChanges && !stays && QORTyxEntityRerouteManager::IsInOrder(relation, false);
    if (mayStay || !HasEquivalentInputs())
        next.push_back(std::move(partial));
    return S_OK;
}
