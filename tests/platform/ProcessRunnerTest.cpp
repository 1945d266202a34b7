/*
 * Runs real system tools through the process runner and checks what comes back. A child that
 * started yields a result even when it failed, timed out or was cancelled, and flags on the result
 * tell these apart. A program that cannot be started yields an error instead. Tool lookup is
 * checked separately.
 */
#include "platform/ProcessRunner.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <thread>

using namespace quavelin;

TEST(ProcessRunner, passesArgumentsLiterallyWithoutAShell)
{
    LinuxProcessRunner runner;
    // A shell would split at the semicolon and expand the $(...) part; echo must receive three
    // untouched arguments and join them with spaces.
    auto r = runner.run({QStringLiteral("/bin/echo"), {QStringLiteral("a;b"), QStringLiteral("$(rm -rf x)"), QStringLiteral("'q'")}});
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->succeeded());
    EXPECT_EQ(r->standardOutput, QByteArray("a;b $(rm -rf x) 'q'\n"));
}

TEST(ProcessRunner, feedsStandardInputAndReportsExitCodes)
{
    LinuxProcessRunner runner;
    ProcessRequest req{QStringLiteral("/bin/cat"), {}};
    // cat exits only at end of input, so the runner has to close the child's input after writing
    // this.
    req.standardInput = QByteArray("secret\n");
    auto r = runner.run(req);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->standardOutput, QByteArray("secret\n"));

    auto fail = runner.run({QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")}});
    ASSERT_TRUE(fail.has_value());
    EXPECT_EQ(fail->exitCode, 3);
    EXPECT_FALSE(fail->succeeded());
}

TEST(ProcessRunner, refusesRelativeAndMissingPrograms)
{
    LinuxProcessRunner runner;
    EXPECT_EQ(runner.run({QStringLiteral("echo"), {}}).error(), ProcessError::notAbsolute);
    EXPECT_EQ(runner.run({QStringLiteral("/nonexistent/tool"), {}}).error(), ProcessError::notExecutable);
}

TEST(ProcessRunner, timeOutAndCancelStopTheChild)
{
    LinuxProcessRunner runner;
    ProcessRequest slow{QStringLiteral("/bin/sleep"), {QStringLiteral("30")}};
    slow.timeoutSeconds = 0.2;
    QElapsedTimer t;
    t.start();
    auto timed = runner.run(slow);
    ASSERT_TRUE(timed.has_value());
    EXPECT_TRUE(timed->timedOut);
    // Far below the 30 seconds sleep asked for, yet loose enough for a busy machine.
    EXPECT_LT(t.elapsed(), 10000);

    CancelToken cancel;
    // The token is captured by value, so its copies must share one cancelled state for run to
    // notice.
    std::thread canceller([cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cancel.cancel();
    });
    auto cancelled = runner.run({QStringLiteral("/bin/sleep"), {QStringLiteral("30")}}, cancel);
    // Join before the assertions: a failing ASSERT returns early, and destroying a joinable thread
    // ends the process.
    canceller.join();
    ASSERT_TRUE(cancelled.has_value());
    EXPECT_TRUE(cancelled->cancelled);
    EXPECT_FALSE(cancelled->succeeded());
}

TEST(ProcessRunner, findsToolsOnlyInTheGivenFolders)
{
    EXPECT_EQ(ProcessRunner::findTool(QStringLiteral("sh"), {QStringLiteral("/nonexistent"), QStringLiteral("/bin")}),
              QStringLiteral("/bin/sh"));
    EXPECT_FALSE(ProcessRunner::findTool(QStringLiteral("sh"), {QStringLiteral("/nonexistent")}).has_value());
    // /bin/../bin/sh does exist, so this must fail because of the path in the name, not for want
    // of a file.
    EXPECT_FALSE(ProcessRunner::findTool(QStringLiteral("../bin/sh"), {QStringLiteral("/bin")}).has_value());
}
