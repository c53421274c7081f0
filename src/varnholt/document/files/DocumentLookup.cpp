#include "varnholt/document/files/DocumentLookup.h"

#include "varnholt/document/containers/QORIContainer.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/naming/locating/QORBindParameters.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/names/QORLinkSequenceName.h"
#include "varnholt/storage/managers/QORStorageData.h"
#include "varnholt/storage/managers/QORStorageManager.h"
#include "varnholt/storage/properties/QORStorageProperty.h"

QORUnicodeString GetDocTypeFromName_B(const _SEQUENCE_octet& name)
{
    QORUnicodeString type;
    QORLinkSequenceName(name).GetDocTypeFromName_B(type);
    return type;
}

QORUnicodeString GetFileFromName_B(const _SEQUENCE_octet& name)
{
    QORUnicodeString file;
    QORLinkSequenceName(name).GetFileFromName_B(file);
    return file;
}

QORILinkableObject_var BindInSession(const _SEQUENCE_octet& name)
{
    QORBaseUnknown_var object;
    // An object not bound in session is null.
    static_cast<void>(QORLinkPrivateServices::BindFromLinkName(name, QORBindParameters::GetInSessionBindParameters(),
                                                               &object.Out(), QORILinkableObject::ClassName()));
    return object;
}

QORListValQORBaseUnknown_var* GetListContainers(const QORIContainer_var& root)
{
    QORListValQORBaseUnknown_var containers{root};
    for (int next = 1; next <= containers.Size(); ++next)
        containers.AppendAll(QORIContainer_var(containers[next])->ListMembers(QORIContainer::ClassName()));
    return new QORListValQORBaseUnknown_var(std::move(containers));
}

HRESULT QORGetIdentifierFromPath(const QORUnicodeString& path, QORUuid& uuid)
{
    const varnholt::StorageManagerLease manager(path);
    if (!manager)
        return E_FAIL;
    const std::vector<QORRef<QORStorageData>> storages = manager->GetTopLevelStorageData();
    const QORStorageProperty* property = storages.empty() ? nullptr : storages.front()->GetStoragePropertyImpl();
    return property ? property->GetRootContainerUuid(uuid) : E_FAIL;
}
