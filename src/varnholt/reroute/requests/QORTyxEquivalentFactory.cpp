#include "varnholt/reroute/requests/QORTyxEquivalentFactory.h"

#include "varnholt/base/reporting/QORTyxLinkError.h"
#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/naming/linkables/QORITyxPortNamingInterface.h"
#include "varnholt/platform/components/QORProxySpace.h"
#include "varnholt/platform/components/QORUFOLogAccessForReroute.h"
#include "varnholt/platform/identifiers/QORPLMTypeDescriptor.h"

#include <algorithm>

using Factory = QORTyxEquivalentFactory;
using Ids = Factory::Ids;
using Path = std::vector<QORComponentId>;
using Proposal = QORTyxProposedRerouteTarget;
using Toolbox = QORTyxLinkToolbox;
using varnholt::JoinPath;
using varnholt::OwnerOf;

namespace {

constexpr const char* kPortTypesMatchedByIdentity[] = {"VuskTrelmLogicalPort", "VuskPLMFunctionalConnector",
                                                       "KraLmiProdSystemIOPort"};

bool IsPort(const QORComponentId& component)
{
    return Toolbox::GetObjectType(component.GetLastPathElement()) == Toolbox::Port;
}

bool IsMatchedByIdentity(const QORComponentId& port)
{
    return std::ranges::any_of(kPortTypesMatchedByIdentity, [type = port.GetPLMType()](const char* ancestor) {
        return QORPLMTypeDescriptor::IsKindOf(type, ancestor) == S_OK;
    });
}

[[nodiscard]] HRESULT FindVersions(const QORComponentId& component, Ids& found)
{
    return component.GetProxySpace().Search_ByLogicalIdentity(component.GetPLMID(), found);
}

QORComponentId WithoutLastElement(const QORComponentId& path)
{
    Path elements = path.GetElementaryPath();
    elements.pop_back();
    return JoinPath(elements);
}

[[nodiscard]] HRESULT FindPortOf(const QORComponentId& reference, const QORUnicodeString& name, QORComponentId& port)
{
    QORITyxPortNamingInterface_var naming;
    QORBaseUnknown_var object;
    QOR_RETURN_IF_FAILED(reference.QueryObjectInSession(naming));
    QOR_RETURN_IF_FAILED(naming->FindPortByName(name, object));
    return QORComponentId::Get(object.Get(), port);
}

/// Climbs through every instance of `component`. `below` is the path walked so far, from the bottom up.
[[nodiscard]] HRESULT Climb(const QORComponentId& component, const QORComponentId& top, Path& below, Ids& found)
{
    Ids instances;
    QOR_RETURN_IF_FAILED(component.WhereInstanciated(instances));
    for (const QORComponentId& instance : instances) {
        QORComponentId owner;
        QOR_RETURN_IF_FAILED(instance.HasPLMOwner(owner));
        below.push_back(instance);
        if (owner == top)
            found.Append(JoinPath(Path(below.rbegin(), below.rend())));
        else if (owner)
            QOR_RETURN_IF_FAILED(Climb(owner, top, below, found));
        below.pop_back();
    }
    return S_OK;
}

[[nodiscard]] HRESULT FindPortsOfSameName(const QORComponentId& path, Ids& found)
{
    QORUnicodeString name;
    if (const HRESULT hr = path.GetLastPathElement().HasFunctionalName(name); FAILED(hr)) {
        QORTyxLinkError::QORTyxBrokenContratLow(
            QORTyxLinkError::Usage, "Cannot retrieve the functional name on the port: upgrade the stream version",
            "SUCCEEDED(hr)", path);
        return hr;
    }

    Ids versions;
    // A port without versions in session has no equivalent.
    static_cast<void>(FindVersions(path.IsComplex() ? WithoutLastElement(path) : path, versions));
    for (const QORComponentId& version : versions) {
        QORComponentId port;
        if (SUCCEEDED(path.IsComplex() ? Factory::FindPortByName(name, version, port)
                                       : FindPortOf(OwnerOf(version), name, port)))
            found.Append(port);
    }
    return S_OK;
}

}  // namespace

HRESULT Factory::GetEquivalents(const QORComponentId& target, const QORComponentId& owner, Ids& found,
                                Strategy& strategy)
{
    if (!Toolbox::IsActivated(Toolbox::Reroute_Find_Other_Occurrences))
        return S_FALSE;
    strategy = Proposal::Strategy_UseAlternativePath;
    const QORComponentId last = target.GetLastPathElement();
    if (!last)
        return E_FAIL;
    return IsPort(last) ? GetEquivalentPorts(last, owner, found) : GetEquivalentPaths(last, owner, found);
}

HRESULT Factory::GetEquivalentPaths(const QORComponentId& object, const QORComponentId& owner, Ids& found)
{
    Ids candidates;
    if (object.IsLoaded())
        candidates.Append(object);
    else
        QOR_RETURN_IF_FAILED(FindVersions(object, candidates));

    for (const QORComponentId& candidate : candidates) {
        Path below{candidate};
        QOR_RETURN_IF_FAILED(Climb(candidate, owner, below, found));
    }
    return S_OK;
}

HRESULT Factory::GetEquivalentPorts(const QORComponentId& port, const QORComponentId& owner, Ids& found)
{
    QORUnicodeString name;
    QOR_RETURN_IF_FAILED(port.HasFunctionalName(name));
    const QORComponentId reference = OwnerOf(port);
    if (!reference)
        return S_FALSE;

    Ids paths;
    QOR_RETURN_IF_FAILED(GetEquivalentPaths(reference, owner, paths));
    for (const QORComponentId& path : paths) {
        if (QORComponentId equivalent; SUCCEEDED(FindPortByName(name, WithoutLastElement(path), equivalent)))
            found.Append(equivalent);
    }
    return S_OK;
}

HRESULT Factory::FindPortByName(const QORUnicodeString& name, const QORComponentId& occurrence, QORComponentId& port)
{
    QORComponentId reference;
    QORComponentId own;
    QOR_RETURN_IF_FAILED(occurrence.GetLastPathElement().IsInstanceOf(reference));
    QOR_RETURN_IF_FAILED(FindPortOf(reference, name, own));
    return QORComponentId::GetComplexId_({occurrence, own}, port);
}

HRESULT Factory::GetEquivalentsByLogicalIdentity(const QORComponentId& object, Ids& found, Strategy& strategy)
{
    if (!object)
        return E_FAIL;
    if (!IsPort(object)) {
        strategy = Proposal::Strategy_UseAlternativeVersion;
        return FindVersions(object, found);
    }
    strategy = Proposal::Strategy_PreserveFunction;
    if (!IsMatchedByIdentity(object))
        return FindPortsOfSameName(object, found);
    // As for a port matched by name, a port that has no version in session is no failure: it has no equivalent.
    static_cast<void>(FindVersions(object, found));
    return S_OK;
}

HRESULT Factory::GetEquivalentsOfOwnedPath(const QORComponentId& path, Ids& found)
{
    Strategy strategy{};
    const int before = found.Size();
    const HRESULT result = GetEquivalentsByLogicalIdentity(path, found, strategy);
    if (FAILED(result) || found.Size() > before || !path.IsComplex())
        return result;

    const Path elements = path.GetElementaryPath();
    const auto owned = std::ranges::find_if(elements, [](const QORComponentId& id) { return !OwnerOf(id).IsNull(); });
    if (owned == elements.end())
        return S_FALSE;
    return GetEquivalentsByLogicalIdentity(JoinPath(Path(owned, elements.end())), found, strategy);
}

HRESULT Factory::GetRelationCandidates(const QORTyxOutputRelation& relation, Ids& found, Strategy& strategy)
{
    const QORComponentId current = relation.GetPointedComponent();
    Ids versions;
    HRESULT result = GetEquivalentsByLogicalIdentity(current, versions, strategy);
    if (SUCCEEDED(result) && !versions.IsEmpty()) {
        for (const QORComponentId& version : versions) {
            if (QORUFOLogAccessForReroute::IsRerouteOnOldSplitInstance(version, current) != S_OK)
                found.Append(version);
        }
        return result;
    }
    if (!current.IsComplex())
        return result;

    Ids instances;
    result = relation.GetPointingComponent().WhereInstanciated(instances);
    for (const QORComponentId& instance : instances) {
        const QORComponentId owner = OwnerOf(instance);
        if (owner && Toolbox::GetObjectType(instance) == Toolbox::Relation_RepInstance)
            result = GetEquivalents(current, owner, found, strategy);
    }
    return result;
}
