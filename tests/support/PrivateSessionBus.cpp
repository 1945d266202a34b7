/*
 * Writes a bus configuration into a temporary folder, starts dbus-daemon on it and reads the
 * address the daemon prints. A failed step returns early from the constructor with the address
 * still empty, which is what isRunning tests. The destructor stops the daemon before the folder
 * holding its socket and configuration is removed.
 */
#include "support/PrivateSessionBus.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace quavelin::test {

PrivateSessionBus::PrivateSessionBus()
{
    const QString daemon = QStringLiteral("/usr/bin/dbus-daemon");
    if (!QFileInfo(daemon).isExecutable() || !m_dir.isValid())
        return;
    const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
    QFile f(config);
    // Opening for writing creates the file, and the close before the start flushes it, so the
    // daemon reads a complete configuration.
    if (!f.open(QIODevice::WriteOnly))
        return;
    QDir().mkpath(m_dir.filePath(QStringLiteral("services")));
    f.write(QStringLiteral("<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>"
                           "<servicedir>%2</servicedir><policy context=\"default\">"
                           "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                           "<allow own=\"*\"/></policy></busconfig>")
                .arg(m_dir.path(), m_dir.filePath(QStringLiteral("services")))
                .toUtf8());
    f.close();
    // --nofork keeps the daemon as the direct child, so terminate reaches it. --print-address=1
    // sends the address to standard output, which QProcess captures.
    m_process.start(daemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_process.waitForStarted(5000))
        return;
    QElapsedTimer t;
    t.start();
    // Waits in steps of 100 ms, for about 5 seconds at most, until a whole line has arrived, since
    // a single read may bring just part of the address.
    while (!m_process.canReadLine() && t.elapsed() < 5000)
        m_process.waitForReadyRead(100);
    m_address = QString::fromUtf8(m_process.readLine()).trimmed();
}

PrivateSessionBus::~PrivateSessionBus()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
    }
}

} // namespace quavelin::test
