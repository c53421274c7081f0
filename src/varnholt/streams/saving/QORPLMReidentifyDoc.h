#pragma once

#include "varnholt/streams/descriptors/QORTyxStreamDescriptorFormat.h"

class QORComponentId;
class QORDocument;

/// Gives a document the identifier of the component's stream of that format and name (its role, followed by its
/// persistency name). The display name stays.
[[nodiscard]] HRESULT QORPLMReidentifyDoc(QORDocument* document, const QORComponentId& component,
                                          const QORTyxStreamDescriptorFormat& format, const QORUnicodeString& name);
