#pragma once

#include <string>

/// True in the development stage, which turns on extra contract checks. Off unless VARNHOLT_DEVELOPMENT_STAGE says
/// otherwise.
bool QORDevelopmentStage();

/// The level of the running software, as it is recorded in the files that it writes.
struct QORLevelInfo {
    int version = 0;
    int release = 0;
    int servicePack = 0;
    std::string buildDate;
    int hotFix = 0;
};

inline constexpr int QORLibSuccess = 0;

/// Answers QORLibSuccess and the running level.
int QORGetZYREXLevelInfo(QORLevelInfo& level);

/// The name of the running build.
const char* QORGetBuildLevel();

/// The level of the knowledge services.
class QORGryphilLevel {
public:
    static bool PathTypeMappingSuppressed();
    static void SetPathTypeMappingSuppressed(bool suppressed);
};

namespace varnholt {

/// Chooses the stage. Much of the library asks once, so call this before anything else.
void SetDevelopmentStage(bool development);

void SetSoftwareLevel(const QORLevelInfo& level);

}  // namespace varnholt
