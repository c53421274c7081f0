/*
 * Turns the PLM identifier of a component into the octets that serve as UUID in a link name, and
 * back. The adapter passes its implementation object to the static services, which get the
 * component id, take the PLM identifier from it and let the toolbox write the octets.
 */
#include "varnholt/naming/linkables/ComponentLinkables.h"

#include "varnholt/base/settings/QORTyxKey.h"
#include "varnholt/naming/names/QORNameServices.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/components/QORVrimZerkComponent.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/platform/identifiers/QORPLMID_STREAM.h"

HRESULT QORPLMPrivateToolBox::GetSequenceFromPLMID(const QORPLMID& id, _SEQUENCE_octet& sequence)
{
    constexpr std::uint8_t kFormat = 1;
    QORBinary stream;
    QOR_RETURN_IF_FAILED(QORPLMID_STREAM_BINARY::Stream(id, stream));
    // The output is touched only after streaming has succeeded. A stream of 0A 0B becomes 01 0A
    // 0B.
    sequence = {kFormat};
    sequence.Append(stream);
    return S_OK;
}

HRESULT QORPLMPrivateToolBox::GetPLMIDFromSequence(_SHAREDSEQUENCE_octet sequence, QORPLMID& id)
{
    // The test for emptiness has to come first, because subspan(1) needs at least one octet. From
    // 01 0A 0B, Unstream gets 0A 0B; from a lone 01 it gets an empty span.
    return sequence.empty() ? E_FAIL : QORPLMID_STREAM_BINARY::Unstream(sequence.subspan(1), id);
}

void QORLinkableServicesForCInstance::GetIdentifier(QORBaseUnknown* instance, _SEQUENCE_octet& identifier,
                                                    bool& hasUuid)
{
    QOR_ASSERT_TEXT(instance, "NULL != iCI");  // the caller's contract
    QORComponentId component;
    HRESULT rc = QORComponentId::Get(instance, component);
    if (SUCCEEDED(rc))
        rc = QORPLMPrivateToolBox::GetSequenceFromPLMID(component.GetPLMID(), identifier);
    // One check covers both steps: a failure to get the component id skips the streaming and
    // arrives here in the same `rc`.
    QOR_ASSERT(SUCCEEDED(rc));
    hasUuid = true;
}

HRESULT QORLinkableServicesForCInstance::GetLinkSequenceNameFromComponentId(const QORComponentId& component,
                                                                            _SEQUENCE_octet& name)
{
    QORPLMID id;
    if (FAILED(component.GetPLMID(id)))
        QORSysLogAbend("***ERROR*** Error when retrieving PLMId from CID !!!");
    _SEQUENCE_octet uuid;
    if (FAILED(QORPLMPrivateToolBox::GetSequenceFromPLMID(id, uuid)))
        return E_FAIL;
    // Uses the locator that GetLocatorType also reports, so a name built from a component id and
    // one built from the instance agree on it.
    return QORAssembleName_B(name, uuid, {}, theQORTyxKey._PLMIDLocatorSeq, {});
}

_SEQUENCE_octet QORLinkableServicesForCInstance::GetLocatorType(QORBaseUnknown*)
{
    return theQORTyxKey._PLMIDLocatorSeq;
}

bool QORLinkableServicesForCInstance::IsExposed(QORBaseUnknown* instance)
{
    return QORVrimZerkComponent::IsExposedForLink(instance);
}

void QORLinkableObjectAdapterForCInstance::GetIdentifier(_SEQUENCE_octet& identifier, bool& hasUuid)
{
    QORLinkableServicesForCInstance::GetIdentifier(GetImpl(), identifier, hasUuid);
}

_SEQUENCE_octet QORLinkableObjectAdapterForCInstance::GetLocatorType()
{
    return QORLinkableServicesForCInstance::GetLocatorType(GetImpl());
}
