#pragma once

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace quavelin {

struct Notification {
    QString name;
    QVariant object;
    QVariantMap userInfo;
};

// Named notifications between components, delivered on the main thread.
// Posting on the main thread delivers before post() returns; posting from
// another thread queues the delivery onto the main thread.
class NotificationCenter {
public:
    using Token = quint64;
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();
    static std::unique_ptr<NotificationCenter> makeDefault();

    // The observer is dropped by itself when `context` is destroyed; a null
    // context lives until removed.
    Token observe(const QString& name, QObject* context, Handler handler);
    void remove(Token token);
    void removeAll(QObject* context);

    void post(const QString& name, const QVariant& object = {}, const QVariantMap& userInfo = {});

    int observerCount(const QString& name) const;

private:
    void deliver(const Notification& n);

    struct Entry {
        Token token;
        QString name;
        QPointer<QObject> context;
        bool hadContext;
        std::shared_ptr<Handler> handler;
    };
    mutable QMutex m_mutex;
    std::vector<Entry> m_entries;
    Token m_next = 1;
};

} // namespace quavelin
