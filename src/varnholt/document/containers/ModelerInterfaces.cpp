// Interfaces that only modelers and environments implement. Compiling their declarations is what enters them in the
// dictionary when the library is loaded.

#include "varnholt/document/containers/QORIAscendant.h"
#include "varnholt/document/containers/QORIProjectFlag.h"
#include "varnholt/document/containers/QORITyxIncrementalStream.h"
#include "varnholt/document/object/QORIDocEvents.h"
#include "varnholt/document/object/QORILoadMode.h"
#include "varnholt/document/services/QORIDocEnvDocNames.h"
