#pragma once

#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/object/QORBaseUnknown.h"

// What applications and modelers implement for the access to relations.

class QORIPLMComponent;
class QORISpecAttrAccess;
class QORISpecAttrKey;
class QORTyxLink;

/// Leads from the attributes of a modeler's features to their links. At most one class may answer it.
class QORITyxFeatureServices : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORITyxFeatureServices, QORBaseUnknown, "2368EA10-E4FC-4A70-9E32-EEE17012090E");

public:
    /// The feature and the attribute that hold a declared relation of the component.
    [[nodiscard]] virtual HRESULT GetFeatureAccessFromSubRelationship(QORIPLMComponent& component,
                                                                      const QORUnicodeString& subRelationship,
                                                                      QORISpecAttrAccess*& access,
                                                                      QORISpecAttrKey*& key) = 0;
    /// The link stored at a position of an attribute, lent.
    [[nodiscard]] virtual HRESULT GetLink(QORISpecAttrAccess* access, QORISpecAttrKey* key, int position,
                                          QORTyxLink*& link) = 0;
};

/// Follows the progress of a long operation on links. A reroute gives 0 for every kind and index.
class QORITyxLinkAccessListener : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORITyxLinkAccessListener, QORBaseUnknown, "BEB57BE2-F659-4513-B80E-561842F44C69");

public:
    virtual void OnStart(int kind, int stepCount) = 0;
    virtual void OnStepStart(int kind, int index) = 0;
    /// `succeeded` is 1 for a step that succeeded, else 0.
    virtual void OnStepEnd(int kind, int index, unsigned char succeeded) = 0;
    virtual void OnEnd(int kind) = 0;
};

/// Updates components for the variants of a configuration.
class QORITyxUpdateOnCCMVariants : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORITyxUpdateOnCCMVariants, QORBaseUnknown, "24E0995D-18A7-49BF-89A7-65AF733FD68D");

public:
    virtual bool IsActivated() = 0;
    [[nodiscard]] virtual HRESULT Do(QORListValQORComponentId& components, QORListValQORComponentId& updated) = 0;
};

/// The base of its implementations, which override both operations.
class QORTyxUpdateOnCCMVariantsAdapter : public QORITyxUpdateOnCCMVariants {
    QOR_CLASS(QORTyxUpdateOnCCMVariantsAdapter, QORITyxUpdateOnCCMVariants);

public:
    bool IsActivated() override { return false; }
    [[nodiscard]] HRESULT Do(QORListValQORComponentId&, QORListValQORComponentId&) override { return E_FAIL; }
};

QOR_HANDLE(QORITyxFeatureServices);
QOR_HANDLE(QORITyxLinkAccessListener);
QOR_HANDLE(QORITyxUpdateOnCCMVariants);
