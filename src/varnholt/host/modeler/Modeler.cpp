#include "varnholt/host/modeler/Modeler.h"

#include <mutex>

namespace varnholt::host {

void StartModeler()
{
    static std::once_flag started;
    std::call_once(started, [] {
        RegisterDocumentTypes();
        RegisterContainerTypes();
        RegisterFeatures();
        RegisterVisualisation();
        RegisterModelerServices();
    });
}

}  // namespace varnholt::host
