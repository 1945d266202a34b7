/*
 * Keeps a list of named observers and calls the matching ones when a notification is posted.
 * post() moves to the application's thread if needed; deliver() copies the matching handlers under
 * m_mutex and runs them after letting go of it. Handlers can therefore observe, remove or post
 * without a deadlock on the non-recursive mutex.
 */
#include "platform/NotificationCenter.h"

#include "platform/Platform.h"

#include <QCoreApplication>
#include <QThread>

namespace quavelin {

NotificationCenter& NotificationCenter::defaultCenter() { return Platform::current().service<NotificationCenter>(); }

std::unique_ptr<NotificationCenter> NotificationCenter::makeDefault() { return std::make_unique<NotificationCenter>(); }

NotificationCenter::Token NotificationCenter::observe(const QString& name, QObject* context, Handler handler)
{
    QMutexLocker lock(&m_mutex);
    const Token t = m_next++;
    // hadContext tells an observer registered without a context from one whose context has died;
    // the QPointer is null in both cases.
    m_entries.push_back(Entry{t, name, QPointer<QObject>(context), context != nullptr,
                              std::make_shared<Handler>(std::move(handler))});
    return t;
}

void NotificationCenter::remove(Token token)
{
    QMutexLocker lock(&m_mutex);
    std::erase_if(m_entries, [&](const Entry& e) { return e.token == token; });
}

void NotificationCenter::removeAll(QObject* context)
{
    QMutexLocker lock(&m_mutex);
    // Also sweeps out observers whose contexts are already gone. Those registered with a null
    // context stay, even for removeAll(nullptr).
    std::erase_if(m_entries, [&](const Entry& e) { return e.hadContext && (e.context == context || !e.context); });
}

int NotificationCenter::observerCount(const QString& name) const
{
    QMutexLocker lock(&m_mutex);
    int n = 0;
    for (const Entry& e : m_entries)
        n += (e.name == name && (!e.hadContext || e.context)) ? 1 : 0;
    return n;
}

void NotificationCenter::post(const QString& name, const QVariant& object, const QVariantMap& userInfo)
{
    Notification n{name, object, userInfo};
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object the handlers run directly on the calling thread.
    if (app && QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(app, [this, n] { deliver(n); }, Qt::QueuedConnection);
        return;
    }
    deliver(n);
}

void NotificationCenter::deliver(const Notification& n)
{
    // The shared pointers keep a handler alive while it runs, even if it removes itself. Observers
    // added meanwhile miss this notification.
    std::vector<std::pair<Token, std::shared_ptr<Handler>>> targets;
    {
        QMutexLocker lock(&m_mutex);
        std::erase_if(m_entries, [](const Entry& e) { return e.hadContext && !e.context; });
        for (const Entry& e : m_entries) {
            if (e.name == n.name)
                targets.emplace_back(e.token, e.handler);
        }
    }
    for (auto& [token, handler] : targets) {
        // An observer removed by an earlier handler of this post is skipped.
        bool alive = false;
        {
            QMutexLocker lock(&m_mutex);
            for (const Entry& e : m_entries)
                if (e.token == token && (!e.hadContext || e.context))
                    alive = true;
        }
        if (alive)
            (*handler)(n);
    }
}

} // namespace quavelin
