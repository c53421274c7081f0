#include "varnholt/platform/components/Reidentification.h"

#include "varnholt/platform/components/QORIxoStreamDescriptorsMediator.h"
#include "varnholt/platform/components/SpaceData.h"
#include "varnholt/platform/errors/Log.h"

#include <map>

using varnholt::ComponentData;
using varnholt::SpaceData;

namespace {

std::map<QORPLMComponentCheckerAccess::Kind, QORPLMComponentChecker*>& Checkers()
{
    static std::map<QORPLMComponentCheckerAccess::Kind, QORPLMComponentChecker*> checkers;
    return checkers;
}

bool CanReidentify(const SpaceData& space, const QORListValQORPLMID& oldIdentifiers,
                   const QORListValQORPLMID& newIdentifiers)
{
    std::unordered_set<QORPLMID_Any> met;
    for (int i = 1; i <= oldIdentifiers.Size(); ++i) {
        const QORPLMID& previous = oldIdentifiers[i];
        const QORPLMID& next = newIdentifiers[i];
        const bool possible = previous.IsSimple() && space.Find(previous.GetLastElement()) && next.IsSimple()
                              && next.IsValidForSpaceRegistration() && !space.Find(next.GetLastElement());
        if (!possible || !met.insert(previous.GetPhysicalId()).second || !met.insert(next.GetPhysicalId()).second)
            return false;
    }
    return true;
}

}  // namespace

HRESULT QORIxoReidentificationRestrictedUsed::Reidentify(const QORProxySpace& space,
                                                         const QORListValQORPLMID& oldIdentifiers,
                                                         const QORListValQORPLMID& newIdentifiers,
                                                         const QORListValQORPLMCEStamp* stamps)
{
    const int count = oldIdentifiers.Size();
    if (!space || newIdentifiers.Size() != count || (stamps && stamps->Size() != count)
        || !CanReidentify(*space.Data(), oldIdentifiers, newIdentifiers))
        return E_INVALIDARG;

    std::vector<ComponentData*> components;
    for (int i = 1; i <= count; ++i) {
        QORIxoEntity& entity = *space.Data()->Find(oldIdentifiers[i].GetLastElement());
        space.Data()->Reidentify(entity, newIdentifiers[i].GetLastElement());
        if (stamps)
            entity.Data().masterStamp = (*stamps)[i];
        components.push_back(&entity.Data());
    }
    for (const ComponentData* component : components) {
        if (component->streams)
            QOR_RETURN_IF_FAILED(component->streams->ReidentifyDocuments());
    }
    return S_OK;
}

HRESULT QORUFOVersioningProtectedAccess::RegisterVersioning(const QORListValQORPLMID& oldIdentifiers,
                                                            const QORListValQORPLMID& newIdentifiers,
                                                            const QORProxySpace& space)
{
    if (!space || oldIdentifiers.Size() != newIdentifiers.Size())
        return E_INVALIDARG;

    varnholt::UserActionLog& log = space.Data()->log;
    for (int i = 1; i <= oldIdentifiers.Size(); ++i) {
        log.successors[oldIdentifiers[i].GetPhysicalId()] = newIdentifiers[i];
        log.Add(QORMakeRef<QORUFOUserActionInformation>(QORUFOUserActionCategories::Clone, oldIdentifiers[i]));
    }
    return S_OK;
}

void QORPLMComponentCheckerDefaultListener::Report(const QORUnicodeString& finding)
{
    m_findings.push_back(finding.ToStdString());
}

HRESULT QORPLMComponentCheckerDefaultListener::Commit()
{
    for (const std::string& finding : std::exchange(m_findings, {}))
        QORSysLogError(finding);
    return S_OK;
}

QORPLMComponentChecker* QORPLMComponentCheckerAccess::GetChecker(Kind kind)
{
    return Checkers()[kind];
}

void QORPLMComponentCheckerAccess::SetChecker(Kind kind, QORPLMComponentChecker* checker)
{
    Checkers()[kind] = checker;
}
