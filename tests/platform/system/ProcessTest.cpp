/*
 * Covers three services of the process: reading switches from the environment, running handlers on
 * exit, and running background tasks. The exit test ends a process for real, so it runs as a death
 * test in a child, while the others stay in the test process.
 */
#include "varnholt/platform/system/Process.h"

#include "varnholt/platform/system/Environment.h"
#include "varnholt/platform/system/QORIQuvBackgroundTasks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

TEST(Environment, TellsUndefinedFromEmptyAndMalformed)
{
    // -1 means undefined and 0 means defined, even if empty. This has to run before the loop below
    // sets the variable.
    EXPECT_EQ(QORGetEnvValue("A_SWITCH", nullptr), -1);
    EXPECT_TRUE(QORQuvGetBoolEnvValue("A_SWITCH", true));

    const struct {
        const char* text;
        int number;
        bool flag;
    } cases[] = {{"", 7, false}, {"0", 0, false}, {"-12", -12, true}, {"3x", 7, true}, {"OFF", 7, false}};
    for (const auto& expected : cases) {
        setenv("A_SWITCH", expected.text, 1);
        EXPECT_EQ(QORGetEnvValue("A_SWITCH", nullptr), 0);
        EXPECT_EQ(QORQuvGetIntEnvValue("A_SWITCH", 7), expected.number) << expected.text;
        // The default passed is the opposite of the expected flag, so the answer can only come
        // from the text. "3x" is no number and gives the default 7, yet as a flag it is true.
        EXPECT_EQ(QORQuvGetBoolEnvValue("A_SWITCH", !expected.flag), expected.flag) << expected.text;
    }
}

TEST(Exit, HandlersRunInOrderSeeTheCodeAndMayReplaceIt)
{
    int code = 0;
    EXPECT_EQ(QORGetExitCode(code), -1);

    const auto leave = [] {
        // The second argument ranks the handlers: this one, with 3, runs after the one registered
        // below with 1. That one still sees code 5, and then this one replaces it with 100.
        QORCallOnExit([]() -> int { QORExit(100); }, 3);
        QORCallOnExit(
            [] {
                int seen = 0;
                QORGetExitCode(seen);
                return std::fprintf(stderr, "leaving with %d", seen);
            },
            1);
        std::exit(5);
    };
    EXPECT_EXIT(leave(), testing::ExitedWithCode(100), "leaving with 5");
}

TEST(BackgroundTasks, RunElsewhereAndComeBackInOrder)
{
    struct Task : QORQuvBackgroundTask {
        void Run() override { thread = std::this_thread::get_id(); }
        std::thread::id thread;
    };
    const QORRef<Task> submitted[] = {QORMakeRef<Task>(), QORMakeRef<Task>(), QORMakeRef<Task>()};
    QORRef<QORIQuvBackgroundTasks> tasks = QORIQuvBackgroundTasks::Create();
    QORRef<QORQuvBackgroundTask> finished;
    // With nothing submitted the call fails at once instead of blocking.
    EXPECT_EQ(tasks->WaitForNext(finished), E_FAIL);

    for (const QORRef<Task>& task : submitted)
        EXPECT_EQ(tasks->Submit(task.Get()), S_OK);
    // Only two of the three tasks are waited for. Each must have recorded a thread that is real
    // and is not this one.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(tasks->WaitForNext(finished), S_OK);
        EXPECT_EQ(finished.Get(), submitted[i].Get());
        EXPECT_NE(submitted[i]->thread, std::thread::id());
        EXPECT_NE(submitted[i]->thread, std::this_thread::get_id());
    }
    // The array holds its own references, so the third task can still be inspected after the queue
    // is gone.
    tasks = nullptr;
    EXPECT_EQ(submitted[2]->thread, std::thread::id()) << "a held task that nobody waits for never runs";
}
