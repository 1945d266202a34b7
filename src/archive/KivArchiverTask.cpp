#include "archive/KivArchiver.h"

#include "platform/MainQueue.h"

#include <malloc.h>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <thread>

namespace quavelin {

namespace {

// Runs the worker on a thread of its own; its result goes to the main queue.
template <class Work>
KivArchiveTask runDetached(Work work, KivArchiver::Done<QString> done)
{
    KivArchiveTask task;
    // Chosen once: a change of power source during the job does not change it.
    const bool low = KivArchivePower::low();
    std::thread([work = std::move(work), done = std::move(done), token = task.token(), low]() mutable {
        if (low) {
            sched_param none{};
            pthread_setschedparam(pthread_self(), SCHED_IDLE, &none);
        }
        KivArchiveResult<QString> result = work(token);
        MainQueue::shared().post([done = std::move(done), result = std::move(result)] {
            if (done)
                done(result);
        });
    }).detach();
    return task;
}

} // namespace

void KivArchiver::allocatorReady()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Blocks below 2 MB (a deflate or zstd state, the copy buffer) come
        // from the heap, and a heap keeps up to 4 MB free at its top.
        mallopt(M_MMAP_THRESHOLD, 2 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024);
    });
}

KivArchiveTask KivArchiver::make(const QStringList& items, const KivArchiveOptions& options, Progress progress,
                                 Done<QString> done)
{
    return runDetached([items, options, progress = std::move(progress)](const CancelToken& token) {
        return makeOnWorker(items, options, progress, token);
    }, std::move(done));
}

KivArchiveTask KivArchiver::extract(const QString& archive, const std::optional<QString>& password,
                                    const KivArchiveExtractOptions& options, Done<QString> done)
{
    return runDetached([archive, password, options](const CancelToken& token) {
        return extractOnWorker(archive, password, options, token);
    }, std::move(done));
}

} // namespace quavelin
