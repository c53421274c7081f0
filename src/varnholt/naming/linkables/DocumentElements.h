#pragma once

#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORRef.h"

class QORDocument;
class QORQuvKeyValueBlock;
class QORUnicodeString;
class QORUuid;

/// Finds the root container ("r"), the document itself ("d"), what a legacy identifier names, or else what the
/// document's naming context knows. Fails with a link resolution code.
[[nodiscard]] HRESULT QORTyxGetElementBySequenceInDocument(QORDocument* document, const QORUnicodeString& lateType,
                                                           const QORQuvKeyValueBlock& parameters,
                                                           const _SEQUENCE_octet& sequence,
                                                           QORRef<QORBaseUnknown>& element);

/// A legacy identifier is the octet 0x03 and a UUID. "Invalid Link" for any other sequence.
[[nodiscard]] HRESULT QORTyxGetUuidFromLegacyIdentifier(const _SEQUENCE_octet& identifier, QORUuid& uuid);

// What an application registers (see QORSetFunction) to resolve legacy identifiers: the first for documents of the late
// type "model", the second for all others.
inline constexpr char kQORLegacyIdentifierLibrary[] = "QORDravelZYREX";
inline constexpr char kQORElementByUuidFunction[] = "QORPlonGetElementByUuidInDocument";
inline constexpr char kQORContainerByUuidFunction[] = "QORPlonGetContainerByUuidInDocument";
using QORPlonGetElementByUuid = HRESULT(QORDocument*, const QORUuid&, QORRef<QORBaseUnknown>& element, bool load);
using QORPlonGetContainerByUuid = HRESULT(QORDocument*, const QORUuid&, QORRef<QORBaseUnknown>& container);

namespace varnholt {

/// Asks the QORINamingContext of `context`; "Invalid Link" when it has none.
[[nodiscard]] HRESULT FindInNamingContext(QORBaseUnknown* context, const _SEQUENCE_octet& name,
                                          QORRef<QORBaseUnknown>& object);

}  // namespace varnholt
