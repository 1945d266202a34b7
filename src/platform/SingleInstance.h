#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quavelin {

// One running application per user: later launches hand their request (a
// list of strings) to it over a local socket in the user's runtime folder and
// get a reply text back. Only processes of the same user are listened to.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr int maxRequestBytes = 1 << 20;

    explicit SingleInstance(QString socketPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // $XDG_RUNTIME_DIR/quavelin-<uid>.socket
    static QString defaultSocketPath();
    // Hands the request to the running instance; its reply, or none when no instance listens.
    static std::optional<QString> handOff(const QString& socketPath, const QStringList& request, int timeoutMs = 5000);

    // Starts listening; false when another instance already does.
    bool listen();
    bool isListening() const { return m_server.isListening(); }

    // Answers one request on the main thread; the reply goes back to the sender.
    std::function<QString(const QStringList&)> onRequest;

private:
    void accept();
    QString m_path;
    QLocalServer m_server;
};

} // namespace quavelin
