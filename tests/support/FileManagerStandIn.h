#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QStringList>

namespace quavelin::test {

// Stands in for the desktop's file manager on a test bus.
class FileManagerStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QList<QStringList> shown;
    QList<QStringList> properties;

public slots:
    void ShowItems(const QStringList& uris, const QString&) { shown << uris; }
    void ShowItemProperties(const QStringList& uris, const QString&) { properties << uris; }
};

// Runs the event loop until `done` holds, for at most five seconds.
template <class F>
bool waitForEvents(F done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

} // namespace quavelin::test
