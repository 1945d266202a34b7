#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace quavelin::test {

// A dbus-daemon of the test's own that activates no service; stopped when
// this goes away.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    bool isRunning() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_address;
};

} // namespace quavelin::test
