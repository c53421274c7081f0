#pragma once

// Steps that the streams access and the streams managers share.

#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"

namespace varnholt {

/// Reports why an operation on the stream of that key is refused, without leaving an incident, and gives `code`.
[[nodiscard]] HRESULT RefuseStream(HRESULT code, const QORTyxComponentStreamsAccess& access,
                                   const QORTyxLoadableDataUniqueKey& key, const char* operation,
                                   const char* messageKey, const QORUnicodeString& lateType = {});

/// Makes a document that was just opened from outside content the new, unsaved content of the descriptor, which takes
/// over its connection. A document that the descriptor refuses is unloaded.
[[nodiscard]] HRESULT AdoptOpenedDocument(QORTyxStreamDescriptorObjectImpl& descriptor, QORDocument& document,
                                          bool markComponent);

}  // namespace varnholt
