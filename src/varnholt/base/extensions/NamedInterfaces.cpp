// Compiling the declarations is what enters them in the dictionary when the library is loaded.
#include "varnholt/base/extensions/NamedInterfaces.h"

#include "varnholt/base/support/QORILoadModeListener.h"
