#pragma once

#include "varnholt/platform/object/QORRef.h"

#include <vector>

class QORTyxStreamDescriptorObjectImpl;

using QORTyxSDList = std::vector<QORRef<QORTyxStreamDescriptorObjectImpl>>;
