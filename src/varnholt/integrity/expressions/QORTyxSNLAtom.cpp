/*
 * Turns one token of a path expression into an atom and computes the step that it stands for. The
 * class is chosen from the text before the first bracket alone; whether the whole token is well
 * formed is judged by CheckExpression, which each ComputeAtom here that takes a list runs again
 * before it uses the text. A component atom finds its step in a constant table, follows it from
 * the origins into one list, and only then applies the type filter to what was reached.
 */
#include "varnholt/integrity/expressions/QORTyxSNLAtom.h"

#include "varnholt/integrity/checker/QORTyxIgrError.h"
#include "varnholt/integrity/expressions/QORTyxSNLRelation.h"
#include "varnholt/integrity/expressions/Syntax.h"

// One row of the table. `follow` adds what it reaches and reports no failure, so an origin that
// leads nowhere just adds nothing. `nothingReached` is the key of the error for when no origin has
// led anywhere.
struct QORTyxSNLComponent::Navigation {
    std::string_view name;
    void (*follow)(const QORComponentId& from, QORListValQORComponentId& reached);
    const char* nothingReached;
};

namespace {

using Component = QORTyxSNLComponent;
using Components = QORListValQORComponentId;

constexpr std::string_view kPointedComponent = "PointedComponent";

void ToAggregated(const QORComponentId& from, Components& reached)
{
    static_cast<void>(from.HasAggregatedComponents(reached));  // none reached for none
}

void ToInstances(const QORComponentId& from, Components& reached)
{
    static_cast<void>(from.WhereInstanciated(reached));  // none reached for none
}

void ToOwner(const QORComponentId& from, Components& reached)
{
    if (QORComponentId owner; from.HasPLMOwner(owner) == S_OK)
        reached.Append(owner);
}

void ToReference(const QORComponentId& from, Components& reached)
{
    if (QORComponentId reference; from.IsInstanceOf(reference) == S_OK)
        reached.Append(reference);
}

void ToItself(const QORComponentId& from, Components& reached)
{
    reached.Append(from);
}

constexpr Component::Navigation kNavigations[] = {
    {"F_Owns", ToAggregated, Component::IgrNLSComponentErr_004},
    {"F_Instance", ToInstances, Component::IgrNLSComponentErr_002},
    {"V_Owner", ToOwner, Component::IgrNLSComponentErr_001},
    {"V_InstanceOf", ToReference, Component::IgrNLSComponentErr_005},
    {kPointedComponent, ToItself, Component::IgrNLSComponentErr_003},
};

// Matches the whole name, case included. The row lives as long as the program, so an atom may keep
// the pointer.
const Component::Navigation* FindNavigation(std::string_view name)
{
    const auto found = std::ranges::find(kNavigations, name, &Component::Navigation::name);
    return found == std::end(kNavigations) ? nullptr : found;
}

}  // namespace

std::unique_ptr<QORTyxSNLAtom> QORTyxSNLAtom::CreateAtom(const QORUnicodeString& token)
{
    // Without a bracket `find` gives npos and the name is the whole token. "Owner(x)" gives
    // "Owner" as well, and is refused later, since the root compares its full text.
    const std::string_view name = token.View().substr(0, token.View().find('('));
    if (name == _Owner)
        return std::make_unique<QORTyxSNLOwner>(token);
    if (name == _Relation)
        return std::make_unique<QORTyxSNLRelation>(token);
    if (name == _InverseRelation)
        return std::make_unique<QORTyxSNLInverseRelation>(token);
    return std::make_unique<QORTyxSNLComponent>(token);
}

QORTyxSNLAtom::QORTyxSNLAtom(QORUnicodeString text)
    : m_text(std::move(text))
{
}

HRESULT QORTyxSNLAtom::ComputeAtom(const QORComponentId& origin, Components& output, SupportOutput supportRelation)
{
    return ComputeAtom(Components{origin}, output, supportRelation);
}

HRESULT QORTyxSNLOwner::CheckExpression(bool)
{
    return m_text == _Owner ? S_OK : E_FAIL;
}

HRESULT QORTyxSNLOwner::ComputeAtom(const Components& origins, Components& output, SupportOutput)
{
    if (origins.Size() != 1 || !origins[1])
        return E_INVALIDARG;
    QOR_RETURN_IF_FAILED(CheckExpression(true));
    output.Append(origins[1]);
    return S_OK;
}

bool QORTyxSNLComponent::IsPointedComponentAtom() const
{
    return m_text == kPointedComponent;
}

HRESULT QORTyxSNLComponent::CheckExpression(bool)
{
    const std::optional<varnholt::syntax::Call> call = varnholt::syntax::ReadCall(m_text);
    m_navigation = call ? FindNavigation(call->name) : nullptr;
    // A filter after "PointedComponent" is refused, so IsPointedComponentAtom may compare the full
    // text.
    if (!call || !m_navigation || (call->argument && call->name == kPointedComponent))
        return QORTyxIgrError::Refuse(IgrNLSComponentErr_006, QORTyxIgrError::IncorrectConditionSyntax);
    // The filter is made anew at each check, so a second check does not meet one that has already
    // been evaluated.
    return call->argument ? m_filter.emplace(*call->argument).CheckSyntax(false) : S_OK;
}

HRESULT QORTyxSNLComponent::ComputeAtom(const Components& origins, Components& output, SupportOutput)
{
    if (origins.IsEmpty())
        return E_INVALIDARG;
    QOR_RETURN_IF_FAILED(CheckExpression(true));

    Components reached;
    for (const QORComponentId& origin : origins) {
        if (origin)
            m_navigation->follow(origin.GetLastPathElement(), reached);
    }
    // Asked of all origins together and before filtering: one origin that leads somewhere is
    // enough.
    if (reached.IsEmpty())
        return QORTyxIgrError::Refuse(m_navigation->nothingReached, QORTyxIgrError::FailingValidityCondition);

    for (const QORComponentId& candidate : reached) {
        bool compliant = true;
        bool throughSubtype = false;
        if (m_filter)
            QOR_RETURN_IF_FAILED(m_filter->IsCompliant(candidate, compliant, throughSubtype));
        if (compliant)
            output.Append(candidate);
    }
    return S_OK;
}
