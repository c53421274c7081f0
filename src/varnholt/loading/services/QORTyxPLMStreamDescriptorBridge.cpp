/*
 * Finds the factory registered under the bridge's library and function names, calls it and keeps
 * the pointer for later callers.
 */
#include "varnholt/loading/services/QORTyxPLMStreamDescriptorBridge.h"

#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/object/LateBinding.h"

namespace {

using Bridge = QORTyxPLMStreamDescriptorBridge;

Bridge* CreateBridge()
{
    auto* const create = QORGetFunction<Bridge*()>(Bridge::kLibrary, Bridge::kFunction);
    if (!create) {
        QORSysLogAbend("QORPLMStreamDescriptor library is missing");
        return nullptr;
    }
    Bridge* const bridge = create();
    QOR_ASSERT_TEXT(bridge, "s_bridge");
    return bridge;
}

}  // namespace

QORTyxPLMStreamDescriptorBridge* QORTyxGetPLMStreamDescriptorBridge()
{
    // Initialised once, so a null result is kept too: later calls neither search nor log again.
    static Bridge* const bridge = CreateBridge();
    return bridge;
}
