#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QProcess;

namespace quavelin::test {

// An Xvfb of the test's own (with openbox when asked), started on a free
// display and stopped when this goes away. While it runs, DISPLAY names it.
class VirtualDisplay {
public:
    struct Options {
        int width = 1280;
        int height = 800;
        bool windowManager = false;
    };

    VirtualDisplay();
    explicit VirtualDisplay(Options options);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool isRunning() const { return !m_display.isEmpty(); }
    // ":N"
    QByteArray display() const { return m_display; }
    // Why it could not start, for a skip message.
    QString failure() const { return m_failure; }

private:
    void start(Options options);
    QByteArray m_display;
    QByteArray m_previousDisplay;
    bool m_hadDisplay = false;
    QString m_failure;
    std::unique_ptr<QProcess> m_server;
    std::unique_ptr<QProcess> m_wm;
};

} // namespace quavelin::test
