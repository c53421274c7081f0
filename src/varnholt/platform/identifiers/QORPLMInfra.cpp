/*
 * Finds a function by library and name, asking the registered functions first and the built-in
 * table second, so that a registration replaces the platform's own answer.
 */
#include "varnholt/platform/identifiers/QORPLMInfra.h"

#include "varnholt/platform/dictionary/TrelmIDicMgr.h"
#include "varnholt/platform/object/LateBinding.h"

#include <string_view>

namespace {

/// What the platform answers itself when nobody has registered a function of that name.
struct BuiltIn {
    QORPLMInfraLibrary library;
    std::string_view function;
    void* address;
};

// Addresses are kept without their type, so a caller must cast back to the exact function type
// before calling.
const BuiltIn kBuiltIns[] = {
    {QORPLMInfraLibrary::ProductStructure, "QORWuddRetrievePathDefs",
     reinterpret_cast<void*>(&QORWuddRetrievePathDefs)},
};

}  // namespace

const char* QORPLMInfraGetLibraryName(QORPLMInfraLibrary library)
{
    return library == QORPLMInfraLibrary::Identification ? "QORPLMIdentification" : "QORPLMProductStructure";
}

void* QORPLMInfraGetFunctionAddress(QORPLMInfraLibrary library, const char* function)
{
    if (void* const registered = QORGetFunctionAddress(QORPLMInfraGetLibraryName(library), function))
        return registered;
    // Both the library and the text of the name must match.
    for (const BuiltIn& builtIn : kBuiltIns) {
        if (builtIn.library == library && builtIn.function == function)
            return builtIn.address;
    }
    return nullptr;
}
