#pragma once

#include "varnholt/document/session/QORTyxSessionContext.h"
#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORTie.h"

// A technological representation is a "QORData" document whose containers are sets, each with a role and a type.
// Every object that these operations give has a reference for the caller.

class QORIComponent;
class QORIContainer;
class QORUnicodeString;
QOR_HANDLE(QORITyxContainerBaseTechnoSet);
QOR_HANDLE(QORITyxTechnologicalSet);
QOR_HANDLE(QORITyxTechnologicalStreamDescAsFactory);
QOR_HANDLE(QORITyxTechnologicalStreamDescriptor);
using QORListPtrQORITyxTechnologicalSet = QORListPtr<QORITyxTechnologicalSet>;

/// One set. It keeps its document alive.
class QORITyxTechnologicalSet : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORITyxTechnologicalSet, QORBaseUnknown, "4CCF0DD4-6F17-482A-AB9A-83858C4728EB");

public:
    /// These two concern the role of the whole representation, not that of the set. It has at most 80 characters.
    [[nodiscard]] virtual HRESULT SetRole(const QORUnicodeString& role) = 0;
    [[nodiscard]] virtual HRESULT GetRole(QORUnicodeString& role) = 0;

    [[nodiscard]] virtual HRESULT GetContainerType(QORUnicodeString& lateType) = 0;
    [[nodiscard]] virtual HRESULT
    GetTechnologicalStreamDescriptor(QORITyxTechnologicalStreamDescriptor*& descriptor) = 0;

    /// The representation's component; E_FAIL for a document that belongs to none.
    [[nodiscard]] virtual HRESULT QueryComponent(const IID& interfaceId, void** component) = 0;
    [[nodiscard]] virtual HRESULT GetComponent(QORIComponent*& opComponent) = 0;
};

/// Every set answers it.
class QORITyxContainerBaseTechnoSet : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORITyxContainerBaseTechnoSet, QORBaseUnknown, "CE3D92DE-6059-4F6E-9871-62092479D0BE");

public:
    /// Loads the container when needed.
    [[nodiscard]] virtual HRESULT GetContainer(QORIContainer*& container) = 0;
};

QOR_TIE(QORITyxContainerBaseTechnoSet, GetContainer);

/// The document answers it.
class QORITyxTechnologicalStreamDescAsFactory : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORITyxTechnologicalStreamDescAsFactory, QORBaseUnknown,
                          "2651E482-7983-4576-8DD6-15D839054525");

public:
    /// Makes a set and its container. The role may be empty; E_FAIL when a set has it already. The identifier, which
    /// may be empty, is handed to the factory of containers.
    [[nodiscard]] virtual HRESULT CreateSet(const QORUnicodeString& role, const QORUnicodeString& containerType,
                                            const QORUnicodeString& containerIdentifier,
                                            QORITyxTechnologicalSet*& set) = 0;
};

/// The document answers it.
class QORITyxTechnologicalStreamDescriptor : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORITyxTechnologicalStreamDescriptor, QORBaseUnknown, "5527AAC9-9C9D-4F00-BF51-D52D382A298A");

public:
    /// Appends the sets of that role and type; an empty text stands for any. E_FAIL when a set has no role or type to
    /// compare with.
    [[nodiscard]] virtual HRESULT ListSets(QORListPtrQORITyxTechnologicalSet& sets, const QORUnicodeString& role,
                                           const QORUnicodeString& containerType) = 0;
};

/// Leads from a container to its set.
class QORTyxTechnologicalStreamDescriptorService : public QORTyxSessionService {
public:
    using QORTyxSessionService::QORTyxSessionService;

    /// S_OK when the container is in a "QORData" document, S_FALSE in another, E_FAIL in none.
    [[nodiscard]] HRESULT IsATechnologicalContainer(QORIContainer* ipContainer);
    /// The set whose container this is, or lies in; E_FAIL when there is none.
    [[nodiscard]] HRESULT GetSet(QORIContainer* ipContainer, QORITyxTechnologicalSet*& opSet);
};
