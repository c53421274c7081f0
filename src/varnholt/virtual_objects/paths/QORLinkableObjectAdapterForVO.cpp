#include "varnholt/virtual_objects/paths/QORLinkableObjectAdapterForVO.h"

#include "varnholt/base/settings/QORTyxKey.h"
#include "varnholt/links/services/QORTyxLinkProtectedServices.h"
#include "varnholt/naming/path_objects/POIdentifier.h"
#include "varnholt/naming/path_objects/QORTPO.h"
#include "varnholt/virtual_objects/paths/QORTyxVOF.h"

void QORLinkableServicesForVO::GetIdentifier(QORBaseUnknown* object, QORIVOFactory* factory,
                                             _SEQUENCE_octet& identifier, bool& hasUuid)
{
    QOR_ASSERT_TEXT(factory && object, "NULL != iFactory && NULL != iVO");  // the modeler's contract
    QORListPtrQORBaseUnknown path;
    QORTyxVOUpdateFlavour flavour;
    const HRESULT listed = factory->GetListForVO(object, path, flavour);
    QOR_ASSERT_TEXT(path.Size() >= flavour.GetLevelSensitivity(), "NbSO>=SizeOfPath");
    QOR_ASSERT_TEXT(SUCCEEDED(listed), "SUCCEEDED(RC)");

    hasUuid = false;
    QORTyxPOEncoder encoder(identifier, path.Size());
    encoder.SetUpdateFlavour(flavour);
    for (QORBaseUnknown* element : path)
        encoder.AppendSequence(QORTPO::OfSession().GetKey(element));
}

_SEQUENCE_octet QORLinkableServicesForVO::GetLocatorType()
{
    return theQORTyxKey._VOLocatorSeq;
}

_SEQUENCE_octet QORLinkableServicesForVO::GetAdditionalInfos(QORBaseUnknown*, QORIVOFactory*)
{
    return theQORTyxKey._EmptySeq;
}

_SEQUENCE_octet QORLinkableServicesForVO::GetLastModificationId(QORBaseUnknown*, QORIVOFactory*)
{
    return theQORTyxKey._EmptySeq;
}

QORBaseUnknown_var QORLinkableServicesForVO::GetNamingContext(QORIVOFactory* factory, const char* interfaceName)
{
    QOR_ASSERT_TEXT(factory, "NULL != iFactory");  // the modeler's contract
    return QORBaseUnknown_var::Adopt(QORTyxVOF::FindOrCreateVOF()->QueryInterface(interfaceName));
}

QORBaseUnknown_var QORLinkableServicesForVO::GetVOInLinkCache(QORBaseUnknown* object, QORIVOFactory* factory)
{
    QOR_ASSERT_TEXT(object && factory, "iVO && iFactory");  // the modeler's contract
    _SEQUENCE_octet identifier;
    bool hasUuid = false;
    GetIdentifier(object, factory, identifier, hasUuid);
    QORBaseUnknown_var cached;
    // An object not in the cache is null.
    static_cast<void>(QORTyxLinkProtectedServices::GetObjectInLinkCache(QORTyxVOF::FindOrCreateVOF().Get(), identifier,
                                                                        cached.Out()));
    return cached;
}

QORIVOFactory* QORLinkableObjectAdapterForVO::GetFactory()
{
    if (const QORIVO_var virtualObject = m_factory ? nullptr : GetImpl())
        // None leaves it null, tried again at the next call.
        static_cast<void>(virtualObject->GetVOFactory(m_factory.Out()));
    return m_factory.Get();
}

QORBaseUnknown_var QORLinkableObjectAdapterForVO::GetNamingContext(const char* interfaceName)
{
    return QORLinkableServicesForVO::GetNamingContext(GetFactory(), interfaceName);
}

void QORLinkableObjectAdapterForVO::GetIdentifier(_SEQUENCE_octet& identifier, bool& hasUuid)
{
    QORLinkableServicesForVO::GetIdentifier(GetImpl(), GetFactory(), identifier, hasUuid);
}
