#pragma once

// The lists of the platform's own types. A list of any other class is an alias beside that class.

#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/text/QORString.h"
#include "varnholt/platform/text/QORUnicodeString.h"

using QORListPtrQORBaseUnknown = QORListPtr<QORBaseUnknown>;
using QORListValQORBaseUnknown_var = QORListVal<QORBaseUnknown_var>;
using QORListValQORString = QORListVal<QORString>;
using QORListValQORUnicodeString = QORListVal<QORUnicodeString>;
