#pragma once

/// The value of an environment variable; null when it is not defined.
const char* QORGetEnv(const char* name);

/// Answers 0 when the variable is defined, and then gives its value unless `value` is null; -1 otherwise.
int QORGetEnvValue(const char* name, const char** value);

/// The variable as a decimal integer; the default when it is undefined or not a number.
int QORQuvGetIntEnvValue(const char* name, int defaultValue);

/// The variable as a boolean: "", "0", "false", "no" and "off" (in any case) are false, any other value is true.
bool QORQuvGetBoolEnvValue(const char* name, bool defaultValue);

/// What the environment says about the way the process is run. A text is null when its variable is unset or empty.
struct QORQuvEnvironment {
    const char* PESK_GWIN_IN = nullptr;   ///< The test harness's input folder.
    const char* PESK_GWIN_OUT = nullptr;  ///< The folder that receives dumps.
    const char* GWIN_LOG_NAME = nullptr;  ///< The name of the running test.
    bool batch = false;                   ///< QUV_BATCH: the process runs without a user.
    bool admitsFea = false;               ///< QUV_ADMIT_FEA: "fea" data may serve as a visualisation.

    bool IsTestHarnessRunning() const { return PESK_GWIN_IN && GWIN_LOG_NAME; }
};

QORQuvEnvironment quv_env();

/// The file name, without folder, of the running program.
const char* QORGetAppName();

enum class QOROperatingSystem { Windows, Unix };

constexpr QOROperatingSystem QORGetOperatingSystem()
{
    return QOROperatingSystem::Unix;
}
