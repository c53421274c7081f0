#pragma once

#include "varnholt/document/containers/QORIContainer.h"

class QORDocument;
class QORILinkableObject;

/// Leads from an object to its document, which may be null. No reference is added, and both always answer S_OK.
class QORTyxInfraServices {
public:
    /// The container must be linkable.
    [[nodiscard]] static HRESULT RetrieveDocFromContainer(QORBaseUnknown* container, QORDocument*& document);
    [[nodiscard]] static HRESULT RetrieveDocumentFromLinkable(QORILinkableObject* linkable, QORDocument*& document);
};

/// The members of a container that answer the named interface. Empty when the object is no container.
QORMemberSequence QORTyxBaseListMembers(QORBaseUnknown* container, const char* interfaceName);
