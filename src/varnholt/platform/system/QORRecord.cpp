#include "varnholt/platform/system/QORRecord.h"

QORRecord* QORRecord::s_main = nullptr;
