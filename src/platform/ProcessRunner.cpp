/*
 * Finds command-line tools and runs them as child processes, gathering output until they exit, are
 * cancelled or run out of time. run() checks the path, starts the child, feeds and closes its
 * input, then alternates short waits with reads. Failures before the child is running come back as
 * a ProcessError; what happens afterwards is told by the flags and exit code of the ProcessResult.
 */
#include "platform/ProcessRunner.h"

#include "platform/Paths.h"
#include "platform/Platform.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

namespace quavelin {

QString describe(ProcessError error)
{
    switch (error) {
    case ProcessError::notAbsolute:
        return QStringLiteral("The tool's path is not absolute.");
    case ProcessError::notExecutable:
        return QStringLiteral("The tool is missing or cannot be run.");
    case ProcessError::failedToStart:
        return QStringLiteral("The tool could not be started.");
    }
    return {};
}

ProcessRunner& ProcessRunner::shared() { return Platform::current().service<ProcessRunner>(); }

std::unique_ptr<ProcessRunner> ProcessRunner::makeDefault() { return std::make_unique<LinuxProcessRunner>(); }

std::optional<QString> ProcessRunner::findTool(const QString& tool, const QStringList& folders)
{
    // A name holding a slash is refused, so the search cannot be led out of the given folders.
    if (tool.isEmpty() || tool.contains(QLatin1Char('/')))
        return std::nullopt;
    for (const QString& folder : folders) {
        const QFileInfo fi(QDir(folder).filePath(tool));
        if (fi.isFile() && fi.isExecutable())
            return fi.absoluteFilePath();
    }
    return std::nullopt;
}

QStringList ProcessRunner::standardToolFolders()
{
    // Order decides which copy wins: a tool in ~/.local/bin hides one of the same name in
    // /usr/bin.
    return {Paths::home() + QStringLiteral("/.local/bin"), QStringLiteral("/usr/local/bin"), QStringLiteral("/usr/bin"),
            QStringLiteral("/bin"), QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")};
}

std::expected<ProcessResult, ProcessError> LinuxProcessRunner::run(const ProcessRequest& request,
                                                                   const CancelToken& cancel,
                                                                   const OutputHandler& onOutput)
{
    if (!QDir::isAbsolutePath(request.program))
        return std::unexpected(ProcessError::notAbsolute);
    const QFileInfo fi(request.program);
    if (!fi.isFile() || !fi.isExecutable())
        return std::unexpected(ProcessError::notExecutable);

    QProcess p;
    p.setProgram(request.program);
    p.setArguments(request.arguments);
    if (!request.workingDirectory.isEmpty())
        p.setWorkingDirectory(request.workingDirectory);
    if (!request.environment.isEmpty()) {
        // Starts from the inherited variables, because setProcessEnvironment replaces the whole
        // set and PATH or HOME would otherwise be lost.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (auto it = request.environment.begin(); it != request.environment.end(); ++it)
            env.insert(it.key(), it.value());
        p.setProcessEnvironment(env);
    }
    p.start(QIODevice::ReadWrite);
    if (!p.waitForStarted(10000))
        return std::unexpected(ProcessError::failedToStart);
    if (!request.standardInput.isEmpty())
        p.write(request.standardInput);
    // A tool that reads its input to the end needs to see that end, even when nothing was written,
    // or it would keep waiting.
    p.closeWriteChannel();

    ProcessResult result;
    QElapsedTimer clock;
    clock.start();
    auto drain = [&] {
        QByteArray out = p.readAllStandardOutput();
        QByteArray err = p.readAllStandardError();
        if (!out.isEmpty()) {
            result.standardOutput += out;
            if (onOutput)
                onOutput(out, false);
        }
        if (!err.isEmpty()) {
            result.standardError += err;
            if (onOutput)
                onOutput(err, true);
        }
    };
    // SIGTERM first, so the tool can tidy up, then SIGKILL if it is still there two seconds later.
    auto stop = [&] {
        p.terminate();
        if (!p.waitForFinished(2000)) {
            p.kill();
            p.waitForFinished(2000);
        }
    };
    while (!p.waitForFinished(50)) {
        drain();
        // waitForFinished also returns false for a process that has already ended, so without this
        // check the loop could go on after the exit.
        if (p.state() == QProcess::NotRunning)
            break;
        if (cancel.isCancelled()) {
            result.cancelled = true;
            stop();
            break;
        }
        if (request.timeoutSeconds > 0 && clock.elapsed() > qint64(request.timeoutSeconds * 1000)) {
            result.timedOut = true;
            stop();
            break;
        }
    }
    drain();
    // A child ended by stop() can report CrashExit too, so only a death that was not asked for
    // counts as a crash.
    result.crashed = p.exitStatus() == QProcess::CrashExit && !result.cancelled && !result.timedOut;
    result.exitCode = p.exitCode();
    return result;
}

} // namespace quavelin
