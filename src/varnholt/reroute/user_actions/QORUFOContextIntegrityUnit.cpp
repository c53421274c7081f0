#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/relations/access/QORTyxOutputRelation.h"
#include "varnholt/relations/access/QORTyxRelationContext.h"
#include "varnholt/reroute/user_actions/QORUFOIntegrityUnit.h"
#include "varnholt/reroute/user_actions/QORUFORerouteDebuger.h"
#include "varnholt/reroute/user_actions/QORUFOSupport.h"

#include <algorithm>

using enum QORUFOEvent;
using namespace varnholt::ufo;
using State = QORUFORerouteItem::State;

namespace {

/// `path`, which begins in `base`, behind the elements of `context` that lead down to `base`. Null when they do not.
QORComponentId PullUp(const QORComponentId& path, const QORComponentId& base, const QORComponentId& context)
{
    std::vector<QORComponentId> elements;
    for (const QORComponentId& element : context.GetElementaryPath()) {
        QORComponentId owner;
        if (element.HasPLMOwner(owner) != S_OK)
            break;
        if (owner == base) {
            QORComponentId pulled;
            elements.push_back(path);
            static_cast<void>(QORComponentId::GetComplexId_(elements, pulled));  // null for no path
            return pulled;
        }
        elements.push_back(element);
    }
    return {};
}

}  // namespace

QORUFOContextIntegrityUnit::QORUFOContextIntegrityUnit(QORUFOUserActionInformation& action,
                                                       QORTyxRelationContext& context,
                                                       const QORListPtr<QORTyxOutputRelation>& relations)
{
    m_items.push_back(QORMakeRef<QORUFOContextRerouteItem>(action, context));
    const QORComponentId& pointing = context.GetPointingComponent();
    Emit(CreateContextUnit, pointing, pointing, context.GetPointedComponent());

    for (QORTyxOutputRelation* relation : relations) {
        if (!relation->IsContextual()) {
            Emit(SkipRelation, pointing, relation->GetPointedComponent(), "not contextual");
            continue;
        }
        const HRESULT added = AddItem(QORMakeRef<QORUFORelationRerouteItem>(action, *relation));
        QOR_ASSERT(SUCCEEDED(added));
    }

    const int depth = ComputeCommonPrefixDepth();
    for (const auto& item : m_items)
        item->prefixDepth = depth;
}

HRESULT QORUFOContextIntegrityUnit::CheckItem(const QORUFORerouteItem& item) const
{
    QORTyxRelationContext* context = nullptr;
    if (item.GetRelation())
        static_cast<void>(item.GetRelation()->GetContext(context));  // asserted below
    QOR_ASSERT(context);
    return context->GetPointedComponent() == ContextItem().GetPointedComponent() ? S_OK : E_FAIL;
}

int QORUFOContextIntegrityUnit::ComputeCommonPrefixDepth() const
{
    std::vector<QORComponentId> common = ContextItem().GetPointedComponent().GetElementaryPath();
    const auto hasOwner = [](const QORComponentId& element) {
        QORComponentId owner;
        return element.HasPLMOwner(owner) == S_OK;
    };
    common.erase(std::ranges::find_if(common, hasOwner), common.end());

    for (const auto& item : m_items) {
        // Something of each path must be left to ask the log about.
        std::vector<QORComponentId> path = item->GetPointedComponent().GetElementaryPath();
        if (!path.empty())
            path.pop_back();
        common.erase(std::ranges::mismatch(common, path).in1, common.end());
    }
    return static_cast<int>(common.size());
}

void QORUFOContextIntegrityUnit::GetContextSolution(QORComponentId& context, QORComponentId& solution) const
{
    context = ContextItem().solutionContext;
    solution = ContextItem().solution;
}

HRESULT QORUFOContextIntegrityUnit::PostCheck()
{
    const bool consistent =
        m_reroutable && std::ranges::all_of(m_items, &QORUFORerouteItem::IsSolved) && ApplyGlobalPrefix()
        && PullUpToContext()
        && (QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::UFO_DisablePMR) || CutCommonOccurrence());
    return consistent ? S_OK : Exclude();
}

bool QORUFOContextIntegrityUnit::ApplyGlobalPrefix()
{
    QORComponentId global;
    for (const auto& item : m_items) {
        if (!global)
            global = item->prefix;
        if (item->prefix && item->prefix != global) {
            EmitUnnumbered(ContextPullUpRequired, kTag, "!!UFO FAILURE!!: PostCheck(CtxUnit) with ctx pointing to ",
                           ContextItem().GetPointedComponent(),
                           " detects mismatched prefixes for unit. Relation pointing to ", item->GetPointedComponent(),
                           " wants to use prefix ", item->prefix,
                           " but we've already determined the global pull up to be prefix ", global);
            return false;
        }
    }

    for (const auto& item : m_items) {
        if (global && !item->prefix && FAILED(QORUFOSupport::ApplyPrefix(item->solution, item->solution, global)))
            return false;
    }
    return true;
}

bool QORUFOContextIntegrityUnit::PullUpToContext()
{
    QORComponentId contextBase;
    static_cast<void>(ContextItem().GetBaseReference(contextBase));  // a context without an owner has a null base

    for (const auto& item : m_items) {
        QORComponentId base;
        const HRESULT found = item->GetBaseReference(base);
        const bool notLoadedAndUntouched = found == E_PENDING && item->GetState() == State::NoRerouteNeeded;
        if (notLoadedAndUntouched || base == contextBase)
            continue;

        EmitUnnumbered(ContextPullUpRequired, kTag, "PostCheck(CtxUnit) on relation pointing to ",
                       item->GetPointedComponent(), " requires Context Pull Up: base reference for relation is ", base,
                       "; base reference for context is ", contextBase);
        const QORComponentId pulled = PullUp(item->solution, base, ContextItem().solution);
        if (!pulled)
            return false;
        item->solution = pulled;
        EmitUnnumbered(ContextPullUpRequired, kTag, "After Context Pull Up, relation points to ", pulled);
    }
    return true;
}

bool QORUFOContextIntegrityUnit::CutCommonOccurrence()
{
    const QORComponentId context = ContextItem().GetPointedComponent();
    EmitUnnumbered(PmrStart, Joined(kTag, "PMR is active: analysis starting for IU with context ", context));

    QORListValQORComponentId solutions;
    bool anyLeftBroken = false;
    for (const auto& item : m_items) {
        solutions.Append(item->solution);
        anyLeftBroken |=
            item->GetState() == State::NoRerouteNeeded && item->GetStatus() != QORTyxRelationStatus::Solver;
        EmitUnnumbered(PmrAddItem,
                       Joined(kTag, "PMR is active: proposed solution ", item->solution, " will be analyzed."));
    }
    if (anyLeftBroken)
        return true;

    QORComponentId common;
    const HRESULT computed = QORUFOLogAccessForReroute::GetLongestCommonOverloadablePath(solutions, common);
    EmitUnnumbered(PmrDone, Joined(kTag, "Longest Common Overloadable Occurrence (PMR) for IU with context ", context,
                                   " was ", common));
    if (FAILED(computed)) {
        EmitUnnumbered(PmrCutFailure, Joined(kTag, "!PMR FAILURE!!: IU with context ", context,
                                             " failed to perform PMR calculation."));
        return true;
    }

    for (const auto& item : m_items) {
        if (SUCCEEDED(QORUFOSupport::CutPrefix(item->solution, common, item->solution)))
            continue;
        EmitUnnumbered(PmrCutFailure,
                       Joined(kTag, "!UFO FAILURE!!: IU with context ", context, " failed PMR Cut with PMR Prefix ",
                              common, " for relation pointing to ", item->GetPointedComponent()));
        return false;
    }
    return true;
}
