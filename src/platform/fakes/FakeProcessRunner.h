/*
 * Lets a test script process results by program path and read back the requests made. answer() has
 * to come before the run it is meant for, since the script is looked up when run() starts.
 */
#pragma once

#include "platform/ProcessRunner.h"

#include <QList>
#include <QMutex>

#include <functional>

namespace quavelin {

// Records every request; answers with a scripted result per program path.
class FakeProcessRunner final : public ProcessRunner {
public:
    using Script = std::function<std::expected<ProcessResult, ProcessError>(const ProcessRequest&)>;

    std::expected<ProcessResult, ProcessError> run(const ProcessRequest& request, const CancelToken& cancel = {},
                                                   const OutputHandler& onOutput = {}) override;

    void answer(const QString& program, Script script);
    QList<ProcessRequest> requests() const;

private:
    // Guards both containers; mutable so that the const requests() can lock it.
    mutable QMutex m_mutex;
    QList<ProcessRequest> m_requests;
    QMap<QString, Script> m_scripts;
};

} // namespace quavelin
