#include "varnholt/platform/components/QORVrimZerkComponent.h"

#include "varnholt/platform/components/ComponentData.h"

namespace {

QORListValQORComponentId LoadedVersions(const QORComponentId& component)
{
    QORListValQORComponentId versions;
    // The list is left empty for none.
    static_cast<void>(component.GetProxySpace().Search_ByLogicalIdentity(component.GetPLMID(), versions));
    return versions;
}

}  // namespace

bool QORVrimZerkComponent::IsExposedForLink(const QORBaseUnknown* object)
{
    return varnholt::ComponentData::OfObject(object);
}

HRESULT QORVrimZerkComponent::FindLogicalEquivalenceByOwner(const QORListValQORComponentId& targets,
                                                            std::unique_ptr<QORVrimSolutionProvider>& solutions)
{
    solutions.reset();
    if (targets.IsEmpty() || targets.Contains(QORComponentId_Null))
        return E_INVALIDARG;

    solutions = std::make_unique<QORVrimSolutionProvider>();
    for (const QORComponentId& owner : LoadedVersions(varnholt::OwnerOrSelf(targets[1]))) {
        QORVrimEquivalenceSolution& solution = solutions->emplace_back(QORVrimEquivalenceSolution{owner});
        for (const QORComponentId& target : targets) {
            std::vector<QORComponentId> candidates = LoadedVersions(target).Items();
            std::erase_if(candidates,
                          [&](const QORComponentId& version) { return varnholt::OwnerOrSelf(version) != owner; });
            solution.candidates[target] = std::move(candidates);
        }
    }
    return S_OK;
}
