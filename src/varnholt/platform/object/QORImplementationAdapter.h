#pragma once

#include "varnholt/platform/collections/QORCommonLists.h"
#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/events/QOREventSubscriber.h"
#include "varnholt/platform/object/QORNameKind.h"

class QORDocument;
class QORIBindParameters;
class QORISymbolicLink;

namespace varnholt {

/// Adds to `Base` a neutral answer to each operation of a linkable object.
template <class Base>
class WithLinkableDefaults : public Base {
public:
    virtual void AddInverseLink(const QORBaseUnknown_var& /*pointing*/) {}
    virtual void RemoveInverseLink(const QORBaseUnknown_var& /*pointing*/) {}
    virtual QORListValQORBaseUnknown_var GetInverseLinks() { return {}; }
    virtual QORUnicodeString GetName(QORNameKind) { return {}; }
    virtual _SEQUENCE_octet GetName_B(QORNameKind) { return {}; }
    virtual QORISymbolicLink* GetSymbolicLink() { return nullptr; }
    /// Leaves both outputs as they are.
    virtual void GetIdentifier(_SEQUENCE_octet& /*identifier*/, bool& /*hasUuid*/) {}
    virtual QORDocument* GetDocument() { return nullptr; }
    virtual _SEQUENCE_octet GetLocatorType() { return {}; }
    virtual _SEQUENCE_octet GetAdditionalInfos() { return {}; }
    /// Leaves both outputs as they are.
    virtual void ListSupportedAreasIdentifier(QORListValQORUnicodeString& /*areas*/, unsigned char& /*flag*/) {}
    /// 1 when the area holds a name, else 0.
    virtual unsigned char IsAFilledArea(const QORUnicodeString& /*area*/) { return 0; }
    virtual void FillArea(const QORUnicodeString& /*area*/, const _SEQUENCE_octet& /*content*/, unsigned char /*flag*/)
    {
    }
    virtual _SEQUENCE_octet GetStoredName(const QORUnicodeString& /*area*/) { return {}; }
    virtual QORListValQORBaseUnknown_var ExternalBindPointedObjects(const char* /*interfaceName*/, QORIBindParameters*)
    {
        return {};
    }
};

extern template class WithLinkableDefaults<QOREventSubscriber>;

}  // namespace varnholt

/// The base of components that subscribe to events and override only the linkable operations that they need.
class QORImplementationAdapter : public varnholt::WithLinkableDefaults<QOREventSubscriber> {
    QOR_CLASS(QORImplementationAdapter, QOREventSubscriber);
};
