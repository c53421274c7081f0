#pragma once

#include "varnholt/naming/linkables/QORLinkableObjectAdapter.h"
#include "varnholt/virtual_objects/paths/VirtualObjectInterfaces.h"

/// How a virtual object is named in links, for a modeler that cannot derive from the adapter below.
class QORLinkableServicesForVO {
public:
    /// The keys of its path, which are good for this session only.
    static void GetIdentifier(QORBaseUnknown* object, QORIVOFactory* factory, _SEQUENCE_octet& identifier,
                              bool& hasUuid);
    static _SEQUENCE_octet GetLocatorType();
    static QORBaseUnknown_var GetNamingContext(QORIVOFactory* factory, const char* interfaceName);
    /// The virtual object with the same path that links already point at; empty when there is none.
    static QORBaseUnknown_var GetVOInLinkCache(QORBaseUnknown* object, QORIVOFactory* factory);
    /// A virtual object lives in no document, and its name carries nothing more.
    static QORDocument* GetDocument(QORBaseUnknown*, QORIVOFactory*) { return nullptr; }
    static _SEQUENCE_octet GetAdditionalInfos(QORBaseUnknown*, QORIVOFactory*);
    static _SEQUENCE_octet GetLastModificationId(QORBaseUnknown*, QORIVOFactory*);
};

/// The base of the extension that makes a virtual object linkable. The object must answer `QORIVO`.
class QORLinkableObjectAdapterForVO : public QORLinkableObjectAdapter {
    QOR_CLASS(QORLinkableObjectAdapterForVO, QORLinkableObjectAdapter);

public:
    QORBaseUnknown_var GetNamingContext(const char* interfaceName) override;
    void GetIdentifier(_SEQUENCE_octet& identifier, bool& hasUuid) override;
    QORDocument* GetDocument() override { return QORLinkableServicesForVO::GetDocument(GetImpl(), GetFactory()); }
    _SEQUENCE_octet GetLocatorType() override { return QORLinkableServicesForVO::GetLocatorType(); }
    _SEQUENCE_octet GetAdditionalInfos() override
    {
        return QORLinkableServicesForVO::GetAdditionalInfos(GetImpl(), GetFactory());
    }
    _SEQUENCE_octet GetLastModificationId() override
    {
        return QORLinkableServicesForVO::GetLastModificationId(GetImpl(), GetFactory());
    }

private:
    QORIVOFactory* GetFactory();

    QORRef<QORIVOFactory> m_factory;
};
