#include "varnholt/reroute/user_actions/QORUFOIntegrityUnit.h"

#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/links/services/QORTyxLinkProtectedServices.h"
#include "varnholt/reroute/requests/QORTyxRerouteRequest.h"
#include "varnholt/reroute/user_actions/QORUFORerouteDebuger.h"
#include "varnholt/reroute/user_actions/QORUFOServiceOutput.h"

#include <algorithm>
#include <unordered_set>

using enum QORUFOEvent;
using varnholt::ufo::Emit;
using State = QORUFORerouteItem::State;

namespace {

/// The links of a representation can only be changed while all of it is loaded.
bool SwitchToDesignMode(const QORComponentId& pointing, std::unordered_set<QORComponentId>& switched)
{
    if (pointing.IsMatchingCoreBehavior(QORPLMCoreBehavior::RepReference) != S_OK || switched.contains(pointing))
        return true;
    QORBaseUnknown* const object = pointing.GetObjectInSession();
    QOR_ASSERT(object);
    if (FAILED(QORTyxLinkProtectedServices::LoadGlobally(object)))
        return false;
    switched.insert(pointing);
    return true;
}

void Request(const QORUFORerouteItem& item, QORTyxRerouteRequest& request)
{
    if (item.GetRelation()) {
        request.GetLetter()->AddExplicitReroute(item.GetRelation(), item.solution, /*bundleTarget=*/true);
    } else {
        const bool minimal = QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::UFO_EnableMinimalContext);
        request.AddExplicitReroute(item.GetContext(), item.solution, minimal);
    }
    Emit(item.GetRelation() ? AddRelationRequest : AddContextRequest, item.GetPointingComponent(),
         item.GetPointedComponent(), item.solution);
}

}  // namespace

HRESULT QORUFOIntegrityUnit::AddItem(QORRef<QORUFORerouteItem> item)
{
    QOR_RETURN_IF_FAILED(CheckItem(*item));
    m_items.push_back(std::move(item));
    return S_OK;
}

HRESULT QORUFOIntegrityUnit::PostCheck()
{
    QOR_ASSERT(m_items.size() == 1);
    return m_reroutable ? S_OK : Exclude();
}

HRESULT QORUFOIntegrityUnit::Exclude()
{
    for (const auto& item : m_items)
        item->SetState(State::Excluded);
    return E_FAIL;
}

HRESULT QORUFOIntegrityUnit::Analyse(QORTyxRerouteRequest& request, QORUFOServiceOutput* output) const
{
    QOR_ASSERT(!m_items.empty());
    if (std::ranges::all_of(m_items, [](const auto& item) { return item->GetState() == State::NoRerouteNeeded; })) {
        Emit(SkipIntegrityUnit, "nothing to reroute.");
        return S_FALSE;
    }

    std::unordered_set<QORComponentId> switched;
    for (const auto& item : m_items) {
        if (!item->IsSolved())
            LeaveUnsolved(*item, output);
        else if (SwitchToDesignMode(item->GetPointingComponent(), switched))
            Request(*item, request);
        else
            Emit(SkipRelation, "impossible to switch pointing ref to design mode");
    }
    return S_OK;
}

void QORUFOIntegrityUnit::LeaveUnsolved(const QORUFORerouteItem& item, QORUFOServiceOutput* output) const
{
    const char* message = "no solution/no support and EditLinks is not available";
    if (output && !item.GetRelation()) {
        message = "no solution/no support; Context info sent to EditLinks via Inputs";
    } else if (output) {
        QORUFOEditLinksOutputEntry entry{item.GetRelation(), item.solutionContext, item.solution};
        GetContextSolution(entry.contextSolutionContext, entry.contextSolution);
        static_cast<void>(output->AddEntry(std::move(entry)));  // always S_OK
        message = "no solution/no support, sending to EditLinks";
    }
    Emit(SkipRelation, item.GetPointingComponent(), item.GetPointedComponent(), message);
}

void QORUFOSubstitutionIntegrityUnit::MarkNotReroutable()
{
    QORUFOIntegrityUnit::MarkNotReroutable();
    for (const auto& item : m_items) {
        if (!item->solutionContext)
            item->solutionContext = item->GetPointedComponent();
    }
}
