#include "varnholt/platform/identifiers/QORPLMInfra.h"

#include "varnholt/platform/object/LateBinding.h"

const char* QORPLMInfraGetLibraryName(QORPLMInfraLibrary library)
{
    return library == QORPLMInfraLibrary::Identification ? "QORPLMIdentification" : "QORPLMProductStructure";
}

void* QORPLMInfraGetFunctionAddress(QORPLMInfraLibrary library, const char* function)
{
    return QORGetFunctionAddress(QORPLMInfraGetLibraryName(library), function);
}
