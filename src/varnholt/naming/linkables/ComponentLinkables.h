#pragma once

#include "varnholt/naming/linkables/QORLinkableObjectAdapter.h"

class QORComponentId;
class QORPLMID;

/// A PLM identifier as the UUID of a link name: the format octet 1, then its binary stream.
class QORPLMPrivateToolBox {
public:
    /// A failure leaves the output as it was.
    [[nodiscard]] static HRESULT GetSequenceFromPLMID(const QORPLMID& id, _SEQUENCE_octet& sequence);
    [[nodiscard]] static HRESULT GetPLMIDFromSequence(_SHAREDSEQUENCE_octet sequence, QORPLMID& id);
};

/// The identity of component instances in links: their PLM identifier, under the locator "QORPLMIDLocator".
class QORLinkableServicesForCInstance {
public:
    static void GetIdentifier(QORBaseUnknown* instance, _SEQUENCE_octet& identifier, bool& hasUuid);
    [[nodiscard]] static HRESULT GetLinkSequenceNameFromComponentId(const QORComponentId& component,
                                                                    _SEQUENCE_octet& name);
    static _SEQUENCE_octet GetLocatorType(QORBaseUnknown* instance);
    static bool IsExposed(QORBaseUnknown* instance);
};

/// The base of the extensions that make component instances linkable.
class QORLinkableObjectAdapterForCInstance : public QORLinkableObjectAdapter {
    QOR_CLASS(QORLinkableObjectAdapterForCInstance, QORLinkableObjectAdapter);

public:
    QORBaseUnknown_var GetNamingContext(const char*) override { return nullptr; }
    void GetIdentifier(_SEQUENCE_octet& identifier, bool& hasUuid) override;
    QORDocument* GetDocument() override { return nullptr; }
    _SEQUENCE_octet GetLocatorType() override;
};
