#include "varnholt/naming/linkables/QORINamingContext.h"

#include "varnholt/document/containers/QORIPersistStorage.h"
#include "varnholt/links/services/QORTyxLinkProtectedServices.h"
#include "varnholt/naming/locating/QORIBindParameters.h"
#include "varnholt/naming/solvers/LinkResolutionCodes.h"
#include "varnholt/platform/object/Registration.h"

HRESULT QORINamingContextAdapter::GetObject_B(_SHAREDSEQUENCE_octet name, QORIBindParameters* parameters,
                                              const char* interfaceName, QORBaseUnknown** object)
{
    *object = FindObject_B(name, parameters, interfaceName);
    return *object ? S_OK : HR_LINKSOLVE_InvalidLink;
}

/// The naming context of a container that registers the symbolic links of all its members as it loads. It is only asked
/// for a name that has no symbolic link, so all that it can do is load.
class QORINamingContextImplementation : public QORINamingContextAdapter {
    QOR_CLASS(QORINamingContextImplementation, QORINamingContextAdapter);

public:
    [[nodiscard]] HRESULT GetObject_B(_SHAREDSEQUENCE_octet name, QORIBindParameters* parameters,
                                      const char* interfaceName, QORBaseUnknown** object) override
    {
        QOR_ASSERT_TEXT(parameters, "params");  // the caller's contract
        *object = nullptr;
        const QORIPersistStorage_var storage = GetImpl();
        if (storage->IsLoaded() == S_OK)
            return HR_LINKSOLVE_ObjectDoesNotExist;
        if (parameters->IsLoadProhibited())
            return HR_LINKSOLVE_ContainerNotLoaded;

        QORBaseUnknown_var member;
        if (FAILED(storage->Load(nullptr))
            || FAILED(
                QORTyxLinkProtectedServices::GetObjectInLinkCache(GetImpl(), _SEQUENCE_octet(name), member.Out())))
            return HR_LINKSOLVE_ObjectDoesNotExist;
        QOR_ASSERT_TEXT(member, "Impl");
        *object = member->QueryInterface(interfaceName);
        return S_OK;
    }
};

QOR_DEFINE_EXTENSION(QORINamingContextImplementation, "QORTyxTBDEMCont", QORExtensionKind::Data);
QOR_ANSWERS(QORINamingContextImplementation, QORINamingContext);
