#pragma once

#include "varnholt/platform/text/QORRuzBase64Converter.h"

/// Base64 under the library's own name.
using QORTYXBase64Converter = QORRuzBase64Converter;
