#include "varnholt/platform/system/SoftwareLevel.h"

#include "varnholt/platform/object/NeverFreed.h"
#include "varnholt/platform/system/Environment.h"

namespace {

bool& DevelopmentStage()
{
    static bool development = QORQuvGetBoolEnvValue("VARNHOLT_DEVELOPMENT_STAGE", false);
    return development;
}

QORLevelInfo& RunningLevel()
{
    static auto* level = varnholt::NeverFreed<QORLevelInfo>(6, 420, 0, "01-01-2026.00.00", 0);
    return *level;
}

bool pathTypeMappingSuppressed = false;

}  // namespace

bool QORDevelopmentStage()
{
    return DevelopmentStage();
}

int QORGetZYREXLevelInfo(QORLevelInfo& level)
{
    level = RunningLevel();
    return QORLibSuccess;
}

const char* QORGetBuildLevel()
{
    return "Varnholt-1";
}

bool QORGryphilLevel::PathTypeMappingSuppressed()
{
    return pathTypeMappingSuppressed;
}

void QORGryphilLevel::SetPathTypeMappingSuppressed(bool suppressed)
{
    pathTypeMappingSuppressed = suppressed;
}

void varnholt::SetDevelopmentStage(bool development)
{
    DevelopmentStage() = development;
}

void varnholt::SetSoftwareLevel(const QORLevelInfo& level)
{
    RunningLevel() = level;
}
