// The extensions through which a link reaches a stream descriptor, and the objects inside its document.

#include "varnholt/naming/linkables/DocumentElements.h"
#include "varnholt/naming/linkables/QORILinkableObjectV2.h"
#include "varnholt/naming/solvers/LinkResolutionCodes.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/streams/representations/QORTyxSDIdentifier.h"

// First step of following a link: finds the stream descriptor that the octets name inside a
// component. QORTyxSDNamingContextV2 then takes over for objects inside the descriptor's document,
// and QORTyxSDLinkableObjectV2 goes the opposite way, from descriptor to octets.
class QORTyxComponentNamingContextV2 : public QORINamingContextV2 {
    QOR_CLASS(QORTyxComponentNamingContextV2, QORINamingContextV2);

public:
    [[nodiscard]] HRESULT RetrieveLinkableObject(const QORQuvKeyValueBlock&, const _SEQUENCE_octet& identifier,
                                                 QORRef<QORBaseUnknown>& object) override
    {
        // Emptied first, so that a damaged identifier does not leave the caller with an earlier
        // object.
        object.Reset();
        QORTyxLoadableDataUniqueKey key;
        const HRESULT decoded = QORTyxSDIdentifier::Decode(identifier, key);
        // A damaged identifier gets its own code, which keeps it apart from a sound one whose
        // descriptor is absent (E_FAIL below).
        if (FAILED(decoded))
            return HR_LINKSOLVE_InvalidLink;
        // Without the two marks the octets name some other object of the component, so the general
        // search takes them.
        if (decoded == S_FALSE)
            return varnholt::FindInNamingContext(GetImpl(), identifier, object);
        object = QORTyxComponentStreamsAccess(GetImpl()).GetSDByKey(key);
        return object ? S_OK : E_FAIL;
    }
};
QOR_DEFINE_EXTENSION(QORTyxComponentNamingContextV2, "QORWuddPLMSpecializedEntity", QORExtensionKind::Cache);
QOR_ANSWERS(QORTyxComponentNamingContextV2, QORINamingContextV2);

// Gives the octets and the naming context that a link to a stream descriptor needs.
class QORTyxSDLinkableObjectV2 : public QORILinkableObjectV2 {
    QOR_CLASS(QORTyxSDLinkableObjectV2, QORILinkableObjectV2);

public:
    [[nodiscard]] HRESULT GetIdentifier(const QORQuvKeyValueBlock&, GetIdentifier_Result& result) override
    {
        // The cast can be dereferenced untested because the extension is defined on this very
        // implementation class, below.
        const auto& sd = *QORSysDynamicCast<QORTyxStreamDescriptorObjectImpl>(this);
        // The key must be one that Encode supports; its failure ends the call before a naming
        // context is set.
        QOR_RETURN_IF_FAILED(QORTyxSDIdentifier::Encode(sd.GetKey(), result.identifier));
        // The context is the rep-ref, not the descriptor, because the octets are unique only
        // within their component.
        result.namingContext = QORTyxComponentStreamsAccess(sd.GetComponentId()).GetRepRef();
        QOR_ASSERT_TEXT(result.namingContext, "oResult.namingContext != NULL_var");
        return S_OK;
    }
};
QOR_DEFINE_EXTENSION(QORTyxSDLinkableObjectV2, "QORTyxStreamDescriptorObjectImpl", QORExtensionKind::Cache);
QOR_ANSWERS(QORTyxSDLinkableObjectV2, QORILinkableObjectV2);

// Resolves identifiers of elements inside the document of a stream descriptor.
class QORTyxSDNamingContextV2 : public QORINamingContextV2 {
    QOR_CLASS(QORTyxSDNamingContextV2, QORINamingContextV2);

public:
    [[nodiscard]] HRESULT RetrieveLinkableObject(const QORQuvKeyValueBlock& description,
                                                 const _SEQUENCE_octet& identifier,
                                                 QORRef<QORBaseUnknown>& object) override
    {
        const auto& sd = *QORSysDynamicCast<QORTyxStreamDescriptorObjectImpl>(this);
        // The late type goes along with the document, and the outcome of the search is returned
        // unchanged.
        return QORTyxGetElementBySequenceInDocument(sd.GetDocument(), sd.GetLateType(), description, identifier,
                                                    object);
    }
};
QOR_DEFINE_EXTENSION(QORTyxSDNamingContextV2, "QORTyxStreamDescriptorObjectImpl", QORExtensionKind::Cache);
QOR_ANSWERS(QORTyxSDNamingContextV2, QORINamingContextV2);
