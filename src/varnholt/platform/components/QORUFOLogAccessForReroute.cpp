/*
 * Replays the user actions logged in a space to tell which path now stands where a given component
 * or path stood. GetSubstitution applies the relocations in the order of the log, then replaced
 * references, then new versions, each step working on the result of the one before. Relocate
 * matches an action against a path and Splice rebuilds the path behind the change; both work on
 * entity paths, which become identifiers only at the end. The remaining queries read the same log
 * or compare paths for a common beginning.
 */
#include "varnholt/platform/components/QORUFOLogAccessForReroute.h"

#include "varnholt/platform/components/SpaceData.h"

#include <algorithm>

using varnholt::ComponentData;
using varnholt::EntityPath;
using varnholt::JoinPath;
using varnholt::SpaceData;
using Relocation = varnholt::UserActionLog::Relocation;

namespace {

// Enough for display only: two different identifiers can share these digits, so the text must not
// serve as a key.
constexpr int kShownDigits = 8;

// Finds the loaded version of the same logical id that sits directly in the new owner. The lookup
// uses at(), so the logical id has to be known in the owner's space.
QORIxoEntity* FindEquivalentIn(const QORIxoEntity& owner, const QORIxoEntity& original)
{
    for (QORIxoEntity* version : owner.Data().space->byLogicalId.at(original.Data().identifier.GetLogicalId())) {
        if (version->Data().IsLoaded() && version->Data().owner == &owner)
            return version;
    }
    return nullptr;
}

/// What a lost element means for a query: the caller may still find a port by its name.
[[nodiscard]] HRESULT NoEquivalent(const EntityPath& path)
{
    // The two answers act differently in GetSubstitution: E_FAIL ends the query, while S_FALSE
    // leaves the path as it was and lets the next relocation be tried.
    return path.back()->Data().Is(QORPLMCoreBehavior::Port) ? E_FAIL : S_FALSE;
}

/// Replaces the elements of `path` from `first` to `last` by `replacement`, and those behind them by their equivalents
/// under it.
[[nodiscard]] HRESULT Splice(EntityPath& path, std::size_t first, std::size_t last, const EntityPath& replacement)
{
    // Both bounds are zero-based and the last is included: for the path a, b, c, d with first 1
    // and last 2, a is kept, the replacement stands for b and c, and d is carried over below.
    EntityPath spliced(path.begin(), path.begin() + first);
    spliced.insert(spliced.end(), replacement.begin(), replacement.end());

    for (std::size_t i = last + 1; i < path.size(); ++i) {
        QORIxoEntity* const before = path[i - 1]->Data().reference;
        QORIxoEntity* const now = spliced.back()->Data().reference;
        // Three cases. If old and new parent lead to the same reference, the element stays valid.
        // If the element was the old reference itself, the new reference takes its place.
        // Otherwise its counterpart is looked up inside the new reference, and without a reference
        // there is none.
        QORIxoEntity* const next = now == before       ? path[i]
                                   : path[i] == before ? now
                                   : now               ? FindEquivalentIn(*now, *path[i])
                                                       : nullptr;
        if (!next)
            return NoEquivalent(path);
        spliced.push_back(next);
    }
    // The caller's path is written only here, so an element without an equivalent leaves it
    // unchanged.
    path = std::move(spliced);
    return S_OK;
}

/// Follows one action. When it reaches above the root of `target`, both paths grow at their heads.
[[nodiscard]] HRESULT Relocate(const Relocation& relocation, EntityPath& context, EntityPath& target)
{
    const EntityPath& from = relocation.from;
    const auto moved = std::ranges::find(target, from.back());
    if (moved == target.end())
        return S_FALSE;

    const std::size_t last = moved - target.begin();
    // The action may start above the root of the target, so only the overlapping tail can be
    // compared. With from a, b, c and target b, c, d, the moved element c is at 1 and shared is 2:
    // b and c match, and a is what the target lacks.
    const std::size_t shared = std::min(last + 1, from.size());
    if (!std::equal(from.end() - shared, from.end(), moved + 1 - shared))
        return S_FALSE;

    const HRESULT result = Splice(target, last + 1 - shared, last, relocation.to);
    // The part of the action above the target's root goes in front of the context, a in that
    // example, so that both paths start at the same level. This must not happen when the splice
    // found no equivalent.
    if (result == S_OK)
        context.insert(context.begin(), from.begin(), from.end() - shared);
    return result;
}

/// For a reference that was replaced, or for something directly in it.
[[nodiscard]] HRESULT FollowReplacedReference(const varnholt::UserActionLog& log, EntityPath& target)
{
    // A reference to the slot in the path, so the assignments below change the caller's target.
    QORIxoEntity*& element = target.front();
    if (const auto itself = log.replacedReferences.find(element); itself != log.replacedReferences.end()) {
        element = itself->second;
        return S_OK;
    }

    // The element itself was not replaced, but the reference that owns it may have been; its
    // counterpart is then sought in the replacement.
    const auto owner = log.replacedReferences.find(element->Data().owner);
    if (owner == log.replacedReferences.end())
        return S_FALSE;
    QORIxoEntity* const equivalent = FindEquivalentIn(*owner->second, *element);
    if (!equivalent)
        return NoEquivalent(target);
    element = equivalent;
    return S_OK;
}

void FollowNewVersions(const SpaceData& space, EntityPath& target)
{
    for (QORIxoEntity*& element : target) {
        // Each element moves one step, to the successor logged for it, and keeps its place when
        // the space does not know that successor.
        const auto successor = space.log.successors.find(element->Data().identifier.GetPhysicalId());
        if (successor == space.log.successors.end())
            continue;
        if (QORIxoEntity* const version = space.Find(successor->second.GetLastElement()))
            element = version;
    }
}

EntityPath LongestCommonPrefix(const QORListValQORComponentId& paths)
{
    if (paths.IsEmpty() || paths.Contains(QORComponentId_Null))
        return {};
    EntityPath common = paths[1].GetUsage()->Elements();
    // The prefix can only shrink, and the first path compared with itself changes nothing. From a,
    // b, c and a, b, d and a, b the result is a, b.
    for (const QORComponentId& path : paths)
        common.erase(std::ranges::mismatch(common, path.GetUsage()->Elements()).in1, common.end());
    return common;
}

}  // namespace

const char* QORUFODumpCategory(QORUFOUserActionCategories category)
{
    switch (category) {
    case QORUFOUserActionCategories::Move:
        return "Move";
    case QORUFOUserActionCategories::Insert:
        return "Insert";
    case QORUFOUserActionCategories::Duplicate:
        return "Duplicate";
    case QORUFOUserActionCategories::SubstituteInContext:
        return "SubstituteInContext";
    case QORUFOUserActionCategories::Replace:
        return "Replace";
    case QORUFOUserActionCategories::ChangeApplicability:
        return "ChangeApplicability";
    case QORUFOUserActionCategories::Clone:
        return "Clone";
    }
    // The switch has no default, so a compiler can warn about an enumerator left out; a value
    // outside the enumeration ends up here.
    return "Unknown";
}

QORUFOUserActionInformation::QORUFOUserActionInformation(QORUFOUserActionCategories category, QORPLMID impacted,
                                                         SubKind subKind, std::optional<Substitution> substitution)
    : m_category(category)
    , m_impacted(std::move(impacted))
    , m_subKind(subKind)
    , m_substitution(std::move(substitution))
{
}

auto QORUFOUserActionInformation::GetInformationForSubstituteInUsageContext() const -> const Substitution*
{
    // The pointer leads into this object and is good only as long as the object lives.
    return m_substitution ? &*m_substitution : nullptr;
}

HRESULT QORUFOLogAccessForReroute::GetSubstitution(const QORComponentId& component, QORPLMID& context, QORPLMID& target)
{
    context = target = {};
    if (!component.IsValidForUsage())
        return E_INVALIDARG;

    const SpaceData& space = *ComponentData::Of(component)->space;
    const EntityPath& original = component.GetUsage()->Elements();
    EntityPath contextPath = original;
    EntityPath targetPath = original;
    // Each relocation sees the path that earlier ones left, so a component moved from a to b and
    // later from b to c ends in c.
    for (const Relocation& relocation : space.log.relocations)
        QOR_RETURN_IF_FAILED(Relocate(relocation, contextPath, targetPath));
    // Replaced references are tried only for a single element that no relocation has changed.
    if (targetPath == original && !component.IsComplex())
        QOR_RETURN_IF_FAILED(FollowReplacedReference(space.log, targetPath));
    FollowNewVersions(space, targetPath);
    // Both identifiers are still null here, so S_FALSE comes with no half-filled answer.
    if (targetPath == original)
        return S_FALSE;

    context = JoinPath(contextPath).GetPLMID();
    target = JoinPath(targetPath).GetPLMID();
    return S_OK;
}

HRESULT QORUFOLogAccessForReroute::GetCorrectOccurrenceAfterInsert(const QORComponentId& component, QORPLMID& context,
                                                                   QORPLMID& target)
{
    context = target = {};
    if (!component.IsValidForUsage())
        return E_INVALIDARG;

    const auto& lastInserted = ComponentData::Of(component)->space->log.lastInserted;
    EntityPath path = component.GetUsage()->Elements();
    // Goes from the deepest element to the root, and the first one that is not loaded and has a
    // logged insertion decides. The index is unsigned, so it is tested before it is decremented:
    // size 3 visits 2, 1 and 0.
    for (std::size_t i = path.size(); i-- > 0;) {
        const auto inserted = lastInserted.find(path[i]->Data().reference);
        if (path[i]->Data().IsLoaded() || inserted == lastInserted.end())
            continue;

        // An insertion in the same owner replaces just this element. In another owner the elements
        // above no longer apply, and the path begins at the inserted one: from a, b, c with b
        // affected, a drops out.
        const bool sameOwner = inserted->second->Data().owner == path[i]->Data().owner;
        QOR_RETURN_IF_FAILED(Splice(path, sameOwner ? i : 0, i, {inserted->second}));
        context = component.GetPLMID();
        target = JoinPath(path).GetPLMID();
        return S_OK;
    }
    return S_FALSE;
}

HRESULT QORUFOLogAccessForReroute::GetSubstitutionInUsageContext(const QORProxySpace& space,
                                                                 const QORPLMID& replacedStructure,
                                                                 const QORPLMID& substitute, const QORPLMID& component,
                                                                 QORPLMID& target)
{
    target = {};
    // The search must not reserve, since asking about an unknown identifier would otherwise add it
    // to the space. The null space also yields an empty path, so the check below returns before
    // the log is touched.
    const auto find = [&](const QORPLMID& identifier) {
        QORComponentId found;
        // Null for none.
        static_cast<void>(space.Search_ByPhysicalIdentity(identifier, found, QORPLMQueryFilter::All, false));
        return found ? found.GetUsage()->Elements() : EntityPath();
    };
    const EntityPath standIn = find(substitute);
    EntityPath path = find(component);
    if (standIn.empty() || path.empty())
        return E_INVALIDARG;
    const auto& substituted = space.Data()->log.substituted;
    const auto original = substituted.find(standIn.back());
    if (original == substituted.end() || find(replacedStructure) != EntityPath{original->second->Data().owner})
        return E_INVALIDARG;
    // The action starts from a single element, so it matches wherever that element occurs in the
    // path and adds nothing to the context.
    const Relocation relocation{{original->second}, standIn};

    EntityPath context;
    const HRESULT result = Relocate(relocation, context, path);
    if (result == S_OK)
        target = JoinPath(path).GetPLMID();
    return result;
}

HRESULT QORUFOLogAccessForReroute::GetImpactingOperationsTypes(const QORProxySpace& space, const QORPLMID& component,
                                                               QORUFOUserActions& actions)
{
    if (!space || !component)
        return E_INVALIDARG;

    const varnholt::UserActionLog& log = space.Data()->log;
    std::vector<std::size_t> positions;
    for (const QORPLMID_Simple& element : component.GetElementaryPath()) {
        for (auto [entry, end] = log.actionsByImpacted.equal_range(element.GetPhysicalId()); entry != end; ++entry)
            positions.push_back(entry->second);
    }
    // The positions were gathered element by element. Sorting restores the order of the log: 4
    // from the first element and 1 from the second give 1, 4.
    std::ranges::sort(positions);
    for (const std::size_t position : positions)
        actions.push_back(log.actions[position]);
    return YesOrNo(!positions.empty());
}

HRESULT QORUFOLogAccessForReroute::IsRerouteOnOldSplitInstance(const QORComponentId& candidate,
                                                               const QORComponentId& current)
{
    if (!candidate.IsValidForUsage() || !current)
        return E_INVALIDARG;

    const auto goesThrough = [](const QORComponentId& path, const QORIxoEntity* element) {
        return std::ranges::count(path.GetUsage()->Elements(), element) > 0;
    };
    // Only the log of the candidate's space is read. Both paths have to contain the element that
    // one and the same relocation moved away.
    return YesOrNo(
        std::ranges::any_of(ComponentData::Of(candidate)->space->log.relocations, [&](const Relocation& done) {
            return goesThrough(candidate, done.from.back()) && goesThrough(current, done.from.back());
        }));
}

HRESULT QORUFOLogAccessForReroute::GetLongestCommonPath(const QORListValQORComponentId& paths, QORComponentId& common)
{
    common = JoinPath(LongestCommonPrefix(paths));
    return YesOrNo(!common.IsNull());
}

HRESULT QORUFOLogAccessForReroute::GetLongestCommonOverloadablePath(const QORListValQORComponentId& paths,
                                                                    QORComponentId& common)
{
    EntityPath prefix = LongestCommonPrefix(paths);
    // The result has to lie above every path given. For a, b and a, b, c the prefix a, b is itself
    // a path, so it becomes a; one step is enough, as no path is shorter than the prefix.
    if (!prefix.empty() && paths.Contains(JoinPath(prefix)))
        prefix.pop_back();
    const auto isInstance = [](const QORIxoEntity* element) {
        return element->Data().Is(QORPLMCoreBehavior::Instance);
    };
    // Everything from the first element that is not an instance is cut, even if instances follow
    // it.
    prefix.erase(std::ranges::find_if_not(prefix, isInstance), prefix.end());

    common = JoinPath(prefix);
    return YesOrNo(!common.IsNull());
}

QORUnicodeString QORUFOToolboxForPLMID::ShowPathAsString(const QORPLMID& identifier)
{
    QORUnicodeString text;
    // The separator precedes each element but the first, so 0123456789 and abcdefabcd give
    // 01234567/abcdefab.
    for (const QORPLMID_Simple& element : identifier.GetElementaryPath())
        text += (text.IsNull() ? "" : "/") + element.GetPhysicalIdAsString().SubString(0, kShownDigits);
    return text;
}
