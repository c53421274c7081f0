#pragma once

#include <functional>

class QORPLMID;

/// The functions and flags through which a test harness watches and steers the loading and saving of streams.
/// Nothing reads them outside the test environment (see `QORQuvEnvironment::IsTestHarnessRunning`).
struct QORTyxTestHooksStruct {
    /// Hears of each component about which the repository is asked whether its streams are current.
    std::function<void(const QORPLMID&)> OnDatabaseQuery;
    /// Hears that a switch takes over a connection which a virtual switch had opened.
    std::function<void()> OnDownloadReused;
    /// Runs first in each pre-reading task, on the task's thread.
    std::function<void()> OnBackgroundTask;
    /// May change the stamps under which a stream is saved.
    std::function<void(int& watermarkStamp, int& synchroStamp)> ChangeSavedStamps;

    /// Whether the loading-mode rules files are read again.
    std::function<bool()> ReloadRulesFiles;
    /// Whether the selective-loading dictionary is built again.
    std::function<bool()> ResetDictionary;
    /// Whether the part modes apply to the late type "fea".
    std::function<bool()> DummyBRepMode;
    /// Whether the visualisation of older-generation data is one "fea" stream.
    std::function<bool()> DummyGubVisu;

    /// A virtual representation keeps the identifier of its component.
    bool keepVirtualIdentifier = false;
    /// In the test "QORIxoiRevertOnSwitchError_TST", each accepted switch gets a warning.
    bool warnAtValidation = false;
    /// In that test, each loaded representation gets one.
    bool warnAtExecution = false;

    /// Only for the test environment, in the development stage.
    static QORTyxTestHooksStruct& Get();
    /// Only for the test environment.
    static QORTyxTestHooksStruct& GetWithoutQORDevelopmentStage();
    /// Null outside the test environment.
    static const QORTyxTestHooksStruct* Find();

    /// Whether that hook is installed, and says yes: `Asks(&QORTyxTestHooksStruct::DummyBRepMode)`.
    static bool Asks(std::function<bool()> QORTyxTestHooksStruct::*hook);
};
