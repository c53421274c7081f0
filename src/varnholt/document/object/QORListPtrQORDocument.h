#pragma once

#include "varnholt/platform/collections/QORList.h"

class QORDocument;

/// Documents, counted from 1. The list holds no references.
using QORListPtrQORDocument = QORListPtr<QORDocument>;
