#pragma once

#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/components/QORIComponent.h"

// What modelers and the library implement on components, their documents and their virtual objects.

class QORIPLMLinkable : public QORBaseUnknown {
    QOR_INTERFACE(QORIPLMLinkable, QORBaseUnknown);

public:
    /// The component that a linkable object stands for, with a reference.
    [[nodiscard]] virtual HRESULT GetPLMComponent(QORBaseUnknown* linkable, QORIPLMComponent*& component) = 0;
};

/// A component at the top of a scope.
class QORIPLMScopeBaseEntity : public QORBaseUnknown {
    QOR_INTERFACE(QORIPLMScopeBaseEntity, QORBaseUnknown);

public:
    /// Each with a reference.
    [[nodiscard]] virtual HRESULT GetPointedBaseEntities(QORListPtr<QORIPLMScopeBaseEntity>& entities) = 0;
    [[nodiscard]] virtual HRESULT GetExposedScopeSubpart(QORListValQORComponentId& components) = 0;
};

class QORIPLMNavEntity : public QORBaseUnknown {
    QOR_INTERFACE(QORIPLMNavEntity, QORBaseUnknown);

public:
    [[nodiscard]] virtual HRESULT GetPublicAttributes(QORListVal<QORUnicodeString>& names,
                                                      QORListVal<QORUnicodeString>& values) = 0;
};

class QORIPLMNavRepReference : public QORBaseUnknown {
    QOR_INTERFACE(QORIPLMNavRepReference, QORBaseUnknown);

public:
    /// S_OK for yes, S_FALSE for no.
    [[nodiscard]] virtual HRESULT IsOnceInstantiable() = 0;
};

class QORIPLMDocument : public QORBaseUnknown {
    QOR_INTERFACE(QORIPLMDocument, QORBaseUnknown);

public:
    enum class Kind { Ordinary = 0, KeepsIdentifier = 4 };

    virtual Kind GetDocumentKind() = 0;
};

/// A document of the older generation that prepares its visualisation for a save.
class QORIPLMSaveGubZilVisu : public QORBaseUnknown {
    QOR_INTERFACE(QORIPLMSaveGubZilVisu, QORBaseUnknown);

public:
    [[nodiscard]] virtual HRESULT PrepareVisualization() = 0;
    /// An object, with a reference, to hold until the save is over.
    [[nodiscard]] virtual HRESULT GetSaveGuard(QORBaseUnknown*& guard) = 0;
};

/// An object of a product in one of its places.
class QORPLMOccurrenceWrapper {
public:
    virtual ~QORPLMOccurrenceWrapper() = default;

    /// Its virtual-object descriptor, with a reference.
    [[nodiscard]] virtual HRESULT GetVODescriptor(QORBaseUnknown*& descriptor) const = 0;
};

QOR_HANDLE(QORIPLMDocument);
QOR_HANDLE(QORIPLMLinkable);
QOR_HANDLE(QORIPLMNavEntity);
QOR_HANDLE(QORIPLMNavRepReference);
QOR_HANDLE(QORIPLMSaveGubZilVisu);
QOR_HANDLE(QORIPLMScopeBaseEntity);
