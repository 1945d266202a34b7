/*
 * Keeps one instance per socket path and carries the requests of later launches to it. The client
 * side sends a magic number, a version and a string list as one QDataStream message, then waits
 * for one string. The server side collects bytes per connection until that message is whole, calls
 * onRequest and closes after the reply. Both sides pin the stream format to Qt 6.4, so programs
 * built with different Qt releases read the same layout. Sending blocks with timeouts, while the
 * server is driven by signals and needs a running event loop.
 */
#include "platform/SingleInstance.h"

#include "platform/Paths.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QPointer>

#include <sys/socket.h>
#include <unistd.h>

namespace quavelin {

namespace {

constexpr quint32 magic = 0x51564c4e; // "QVLN"
constexpr quint32 version = 1;

// The kernel supplies the peer's user id, so the client cannot simply state one in its message. A
// failed query counts as another user.
bool sameUser(qintptr descriptor)
{
    ucred peer {};
    socklen_t size = sizeof peer;
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return peer.uid == ::getuid();
}

} // namespace

SingleInstance::SingleInstance(QString socketPath, QObject* parent) : QObject(parent), m_path(std::move(socketPath))
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

SingleInstance::~SingleInstance() { m_server.close(); }

QString SingleInstance::defaultSocketPath()
{
    return QDir(Paths::runtime()).filePath(QStringLiteral("quavelin-%1.socket").arg(::getuid()));
}

// The timeout applies to each wait separately, so the whole call can last longer than timeoutMs.
// None means connecting or sending failed; an empty string can also mean that the request was sent
// but no complete reply came back.
std::optional<QString> SingleInstance::handOff(const QString& socketPath, const QStringList& request, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return std::nullopt;
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        out << magic << version << request;
    }
    socket.write(bytes);
    if (!socket.waitForBytesWritten(timeoutMs))
        return std::nullopt;
    QByteArray answer;
    // Decodes everything received so far from the beginning. The transaction fails while the
    // string is incomplete, which sends the loop back to wait for more.
    auto parsed = [&]() -> std::optional<QString> {
        QDataStream in(answer);
        in.setVersion(QDataStream::Qt_6_4);
        QString reply;
        in.startTransaction();
        in >> reply;
        if (in.commitTransaction())
            return reply;
        return std::nullopt;
    };
    for (;;) {
        answer += socket.readAll();
        if (auto reply = parsed())
            return reply;
        // False covers a closed connection as well as a timeout, so bytes that arrived last are
        // still read and tried once more.
        if (!socket.waitForReadyRead(timeoutMs)) {
            answer += socket.readAll();
            // The instance took the request even when its answer is lost.
            return parsed().value_or(QString());
        }
    }
}

// False also comes back when the server cannot bind the path, not just when the probe is answered.
bool SingleInstance::listen()
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // Listening replaces the socket file, so ask first whether an instance answers on it.
    QLocalSocket probe;
    probe.connectToServer(m_path);
    if (probe.waitForConnected(1000))
        return false;
    // A socket file nobody answers on is left from an instance that ended.
    QLocalServer::removeServer(m_path);
    return m_server.listen(m_path);
}

void SingleInstance::accept()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        if (!sameUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Shared with the readyRead handler so that the bytes of one connection add up across
        // calls and are freed with it.
        auto buffer = std::make_shared<QByteArray>();
        QPointer<QLocalSocket> guard(socket);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, guard, buffer] {
            if (!guard)
                return;
            *buffer += guard->readAll();
            // Checked before decoding: 1048576 buffered bytes still pass, one more drops the
            // connection without a reply.
            if (buffer->size() > maxRequestBytes) {
                guard->abort();
                return;
            }
            // Each call decodes the whole buffer again, so a request split over several reads
            // needs no saved parsing state.
            QDataStream in(*buffer);
            in.setVersion(QDataStream::Qt_6_4);
            quint32 m = 0, v = 0;
            QStringList request;
            in.startTransaction();
            in >> m >> v >> request;
            if (!in.commitTransaction())
                return; // wait for the rest
            if (m != magic || v != version) {
                guard->abort();
                return;
            }
            const QString reply = onRequest ? onRequest(request) : QString();
            QByteArray bytes;
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out.setVersion(QDataStream::Qt_6_4);
            out << reply;
            guard->write(bytes);
            // Closes only after the pending reply bytes are written; the disconnected signal then
            // deletes the socket.
            guard->disconnectFromServer();
        });
    }
}

} // namespace quavelin
