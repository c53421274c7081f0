#pragma once

#include "varnholt/naming/linkables/QORILinkableObject.h"

QOR_HANDLE(QORIContainer);

/// The base of linkable objects: names come from the object's symbolic link, and there are no areas or inverse links.
class QORLinkableObjectAdapter : public QORILinkableObject {
    QOR_CLASS(QORLinkableObjectAdapter, QORILinkableObject);

public:
    QORUnicodeString GetName(QORNameKind) override { return {}; }
    _SEQUENCE_octet GetName_B(QORNameKind kind) override;
    void AddInverseLink(const QORBaseUnknown_var&) override {}
    void RemoveInverseLink(const QORBaseUnknown_var&) override {}
    QORListValQORBaseUnknown_var GetInverseLinks() override { return {}; }
    QORISymbolicLink* GetSymbolicLink() override;

    _SEQUENCE_octet GetLastModificationId() override { return {}; }
    _SEQUENCE_octet GetAdditionalInfos() override { return {}; }

    void ListSupportedAreasIdentifier(QORListValQORUnicodeString&, unsigned char& hasAreas) override { hasAreas = 0; }
    unsigned char IsAFilledArea(const QORUnicodeString&) override { return 0; }
    void FillArea(const QORUnicodeString&, const _SEQUENCE_octet&, unsigned char) override {}
    _SEQUENCE_octet GetStoredName(const QORUnicodeString&) override { return {}; }
    QORListValQORBaseUnknown_var ExternalBindPointedObjects(const char*, QORIBindParameters*) override { return {}; }
};

/// The base of linkable objects that live in a container, which is their naming context and knows their document.
class QORLinkableObjectImplementation : public QORLinkableObjectAdapter {
    QOR_CLASS(QORLinkableObjectImplementation, QORLinkableObjectAdapter);

public:
    /// Make the symbolic links of a container's linkable members, or of one object, so that names find them directly.
    static void RegisterContainer(QORIContainer* container);
    static void RegisterRegisterObject(QORILinkableObject* object);

    QORBaseUnknown_var GetNamingContext(const char* interfaceName) override;
    void GetIdentifier(_SEQUENCE_octet& identifier, bool& hasUuid) override;
    QORDocument* GetDocument() override;
    _SEQUENCE_octet GetLocatorType() override { return {}; }

    /// The identifier inside the container. It must succeed.
    [[nodiscard]] virtual HRESULT ComputeIdentifier(_SEQUENCE_octet& identifier, bool& hasUuid) = 0;
    /// Never empty.
    virtual QORBaseUnknown_var GetContainer() = 0;
};
