// The input is the release for which a pivot representation is made.

#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/host/repository/Repository.h"
#include "varnholt/platform/collections/QORQuvKeyValueBlock.h"
#include "varnholt/platform/components/ProductStructure.h"
#include "varnholt/streams/access/QORTyxRepRefInitServicesForVALDRIV.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    varnholt::host::StartModeler();
    QORSession* session = nullptr;
    static_cast<void>(Create_Session("fuzz", session));  // the fuzzer's own session: S_OK, or S_FALSE when it is there
    const varnholt::host::Repository repository("never written");  // the components' documents live in one

    QORQuvKeyValueBlock parameters;
    parameters.Set("PivotSoftLevel", QORUnicodeString(std::string(data, data + size)));
    parameters.Set("Latetype", "QORPart");
    const QORComponentId pivot = varnholt::ProductStructure::Authoring().CreateRepresentation("pivot");
    const HRESULT result = QORTyxRepRefInitServicesForVALDRIV::InitPivotRepRef(pivot, parameters);
    if (result != S_OK && result != E_INVALIDARG)
        std::abort();

    static_cast<void>(Delete_Session("fuzz"));  // always S_OK
    return 0;
}
