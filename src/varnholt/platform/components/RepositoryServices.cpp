#include "varnholt/platform/components/RepositoryServices.h"

#include "varnholt/platform/components/QORIxoUnloadManager.h"
#include "varnholt/platform/errors/QORError.h"

using varnholt::RepositoryServices;

namespace {

RepositoryServices* theRepository = nullptr;

}  // namespace

RepositoryServices* RepositoryServices::Get()
{
    return theRepository;
}

void RepositoryServices::Register(RepositoryServices* services)
{
    theRepository = services;
}

template <class Services>
Services* IxoHandler<Services>::Get()
{
    return theRepository;
}

template <class Services>
Services* IxoHandler<Services>::Require()
{
    if (!theRepository)
        QORInternalError("NoRepository", "QORPLMErrors").Throw(__FILE__, __LINE__);
    return theRepository;
}

template class IxoHandler<QORIVrimClientCoreServices>;
template class IxoHandler<QORIVrimPLMServices>;

HRESULT QORIxoExternalStreamDescriptorManager::Get(const QORComponentId& component,
                                                   std::optional<QORIxoExternalStreamDescriptor>& descriptor)
{
    descriptor = theRepository && component.IsLoaded() ? theRepository->FindLinkContainer(component) : std::nullopt;
    return YesOrNo(component.IsLoaded());
}

QORIPLMSessionManagerListener* QORIxoGetMSessionManagerListener()
{
    return theRepository ? theRepository->GetSessionManagerListener() : nullptr;
}
