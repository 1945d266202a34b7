/*
 * Answers process requests from scripts instead of starting programs. Each run is recorded first,
 * then ends as cancelled, as a default result with exit code 0, or with the script's result, whose
 * output is replayed to the callback.
 */
#include "platform/fakes/FakeProcessRunner.h"

namespace quavelin {

std::expected<ProcessResult, ProcessError> FakeProcessRunner::run(const ProcessRequest& request, const CancelToken& cancel,
                                                                  const OutputHandler& onOutput)
{
    Script script;
    {
        // Only the record and lookup are locked; the script runs unlocked, so it can call answer()
        // or requests() without deadlocking on the non-recursive mutex.
        QMutexLocker lock(&m_mutex);
        m_requests << request;
        script = m_scripts.value(request.program);
    }
    if (cancel.isCancelled()) {
        ProcessResult r;
        r.cancelled = true;
        return r;
    }
    if (!script) {
        ProcessResult r;
        r.exitCode = 0;
        return r;
    }
    auto r = script(request);
    if (r && onOutput) {
        if (!r->standardOutput.isEmpty())
            onOutput(r->standardOutput, false);
        if (!r->standardError.isEmpty())
            onOutput(r->standardError, true);
    }
    return r;
}

void FakeProcessRunner::answer(const QString& program, Script script)
{
    QMutexLocker lock(&m_mutex);
    m_scripts.insert(program, std::move(script));
}

QList<ProcessRequest> FakeProcessRunner::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

} // namespace quavelin
