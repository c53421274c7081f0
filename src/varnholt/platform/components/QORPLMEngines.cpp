#include "varnholt/platform/components/QORPLMEngines.h"

#include "varnholt/platform/components/RepositoryServices.h"
#include "varnholt/platform/object/Registration.h"

using varnholt::RepositoryServices;

QOR_DEFINE_CLASS(QORPLMEngineListenerAdaptor);

HRESULT QORPLMSaveScope::Add(const QORComponentId& component)
{
    return m_components.Insert(component);
}

QORRef<QORIPLMCompleteGraphEngine> QORPLMEnginesToolbox::GetCompleteGraph()
{
    RepositoryServices* const repository = RepositoryServices::Get();
    return repository ? repository->CreateCompleteGraphEngine() : nullptr;
}

QORRef<QORIPLMOpenEngine> QORPLMSessionManagementBuilder::GetOpenEngine() const
{
    RepositoryServices* const repository = RepositoryServices::Get();
    return repository ? repository->CreateOpenEngine(*this) : nullptr;
}

QORRef<QORIPLMSaveEngine> QORPLMSessionManagementBuilder::GetSaveEngine() const
{
    RepositoryServices* const repository = RepositoryServices::Get();
    return repository ? repository->CreateSaveEngine(*this) : nullptr;
}

HRESULT QORPLMSessionDuplicateServicesForDWC::DuplicateComponentForDWC(const QORComponentId& original, QORPLMBag& bag,
                                                                       QORComponentId& duplicate,
                                                                       QORIPLMSelectiveLoadingRuleSet* rules,
                                                                       QORIPLMEngineListener* listener)
{
    duplicate = {};
    RepositoryServices* const repository = RepositoryServices::Get();
    return repository ? repository->Duplicate(original, bag, duplicate, rules, listener) : E_NOTIMPL;
}
