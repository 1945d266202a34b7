#pragma once

#include "platform/CancelToken.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace quavelin {

struct ProcessRequest {
    ProcessRequest() = default;
    ProcessRequest(QString p, QStringList args = {}) : program(std::move(p)), arguments(std::move(args)) {}

    QString program;          // absolute path; never run through a shell
    QStringList arguments;
    QByteArray standardInput; // written, then the input is closed
    QString workingDirectory;
    QMap<QString, QString> environment; // added to (or replacing) the inherited variables
    double timeoutSeconds = 0;          // 0: no time-out
};

struct ProcessResult {
    int exitCode = -1;
    bool crashed = false;
    bool timedOut = false;
    bool cancelled = false;
    QByteArray standardOutput;
    QByteArray standardError;

    bool succeeded() const { return !crashed && !timedOut && !cancelled && exitCode == 0; }
};

enum class ProcessError { notAbsolute, notExecutable, failedToStart };

QString describe(ProcessError error);

// Starts child processes by absolute path with an argument list. Blocking:
// call it off the main thread for long work.
class ProcessRunner {
public:
    using OutputHandler = std::function<void(const QByteArray& chunk, bool fromStandardError)>;

    virtual ~ProcessRunner() = default;
    static ProcessRunner& shared();
    static std::unique_ptr<ProcessRunner> makeDefault();

    virtual std::expected<ProcessResult, ProcessError> run(const ProcessRequest& request,
                                                           const CancelToken& cancel = {},
                                                           const OutputHandler& onOutput = {}) = 0;

    // The first executable file named `tool` in the folders, in order.
    static std::optional<QString> findTool(const QString& tool, const QStringList& folders);
    // The folders searched for tools the user installs, and the system's.
    static QStringList standardToolFolders();
};

class LinuxProcessRunner final : public ProcessRunner {
public:
    std::expected<ProcessResult, ProcessError> run(const ProcessRequest& request, const CancelToken& cancel = {},
                                                   const OutputHandler& onOutput = {}) override;
};

} // namespace quavelin
