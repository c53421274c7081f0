#pragma once

#include "varnholt/platform/collections/QORSequence.h"

class QORBaseUnknown;
class QORIBindParameters;
class QORUnicodeString;

/// The object that a binary link name designates, as that interface and with a reference for the caller. When the name
/// does not resolve: null, and `reason`, if given, says so. `QORBindParams` makes parameters for it.
QORBaseUnknown* QORBindInterface_B(const _SEQUENCE_octet& name, const char* interfaceName,
                                   QORIBindParameters* parameters, QORUnicodeString* reason = nullptr);
