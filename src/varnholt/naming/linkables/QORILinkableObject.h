#pragma once

#include "varnholt/platform/collections/QORCommonLists.h"
#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORNameKind.h"

#include <cstddef>
#include <cstdint>
#include <span>

class QORDocument;
class QORIBindParameters;
class QORISymbolicLink;

/// An object that links can point at. Derive from QORLinkableObjectAdapter to answer it.
class QORILinkableObject : public QORBaseUnknown {
    QOR_INTERFACE(QORILinkableObject, QORBaseUnknown);

public:
    /// The name in the older text form; may be empty.
    virtual QORUnicodeString GetName(QORNameKind kind) = 0;
    /// The binary name under which links record the object.
    virtual _SEQUENCE_octet GetName_B(QORNameKind kind) = 0;

    virtual void AddInverseLink(const QORBaseUnknown_var& source) = 0;
    virtual void RemoveInverseLink(const QORBaseUnknown_var& source) = 0;
    virtual QORListValQORBaseUnknown_var GetInverseLinks() = 0;
    /// With a reference for the caller.
    virtual QORISymbolicLink* GetSymbolicLink() = 0;

    /// The object inside which this one has its identifier, as the named interface; empty for a root.
    virtual QORBaseUnknown_var GetNamingContext(const char* interfaceName) = 0;
    /// The naming context as its linkable face, lent while this object lives: null for a root. False when the object
    /// lends none, and GetNamingContext tells.
    virtual bool LendLinkableContext(QORBaseUnknown*& context)
    {
        context = nullptr;
        return false;
    }
    /// With `hasUuid`, the identifier is unique by itself and the object is found without its naming context.
    virtual void GetIdentifier(_SEQUENCE_octet& identifier, bool& hasUuid) = 0;
    /// Writes the identifier of an object that has no UUID, the octets that GetIdentifier gives, at the start of the
    /// room, and answers how many it wrote; 0 when it writes none so, and GetIdentifier tells.
    virtual std::size_t WriteIdentifier(std::span<std::uint8_t> room)
    {
        static_cast<void>(room);
        return 0;
    }
    /// Lent; null for an object outside any document.
    virtual QORDocument* GetDocument() = 0;
    virtual _SEQUENCE_octet GetLastModificationId() = 0;
    /// The key of the locator that finds a root.
    virtual _SEQUENCE_octet GetLocatorType() = 0;
    virtual _SEQUENCE_octet GetAdditionalInfos() = 0;

    /// Areas in which an object may keep names for its modeler.
    virtual void ListSupportedAreasIdentifier(QORListValQORUnicodeString& areas, unsigned char& hasAreas) = 0;
    /// 1 when the area holds a name, else 0.
    virtual unsigned char IsAFilledArea(const QORUnicodeString& area) = 0;
    virtual void FillArea(const QORUnicodeString& area, const _SEQUENCE_octet& name, unsigned char overwrite) = 0;
    virtual _SEQUENCE_octet GetStoredName(const QORUnicodeString& area) = 0;
    virtual QORListValQORBaseUnknown_var ExternalBindPointedObjects(const char* interfaceName,
                                                                    QORIBindParameters* parameters) = 0;
};
QOR_HANDLE(QORILinkableObject);
