#include "varnholt/base/settings/QORTyxConstants.h"

#include "varnholt/platform/object/NeverFreed.h"
#include "varnholt/platform/object/QORMetaClass.h"
#include "varnholt/platform/system/SoftwareLevel.h"
#include "varnholt/platform/system/Switches.h"

const QORTyxConstants& tyx_cst()
{
    // Never destroyed: a session may end in an exit handler.
    static const auto* const constants = varnholt::NeverFreed<QORTyxConstants>();
    return *constants;
}

int QORLightBRepModeActive()
{
    constexpr int kLightMode = 3;
    return varnholt::IsDefined<"LIGHT_Wuq_MODE_DEACTIVATE">() ? 0 : kLightMode;
}

bool QORTyxAreDevelopmentChecksActive()
{
    static const bool active = QORDevelopmentStage() && !QORGetEnv("TEST_INDUS_PERFO");
    return active;
}

const QORMetaClass* QORTyxNonZYREXDocumentMetaObject()
{
    static const QORMetaClass* const meta = fct_FindMetaObject(tyx_cst().QORNonZYREXDocument);
    return meta;
}
