#pragma once

#include "varnholt/platform/identifiers/QORPLMID.h"

#include <unordered_map>

enum class QORPLMInfraLibrary { Identification = 3, ProductStructure = 6 };

/// The name under which a library's functions are registered for `QORGetFunctionAddress`.
const char* QORPLMInfraGetLibraryName(QORPLMInfraLibrary library);

/// A function by name: the one registered, else the platform's own of that name ("QORWuddRetrievePathDefs" of the
/// product-structure library reads the dictionary); null when there is neither.
void* QORPLMInfraGetFunctionAddress(QORPLMInfraLibrary library, const char* function);

/// "QORAdpQueryPLMIDByPhysicalId" of the identification library: gives each physical identity of the map the
/// repository's identifier, or an empty one when the repository does not know it.
using QORAdpQueryPLMIDByPhysicalIdFunction = HRESULT (*)(std::unordered_map<QORPLMID_Any, QORPLMID>& identifiers);
