#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace quavelin {

struct RunningApplication {
    qint64 pid = 0;
    QString name;
    QString executable;
    QString bundleIdentifier; // the window class, standing in for an application identifier

    bool operator==(const RunningApplication&) const = default;
};

// The desktop around the application: which application is in front, and
// opening things with the user's chosen programs.
class Workspace : public QObject {
    Q_OBJECT
public:
    static Workspace& shared();
    static std::unique_ptr<Workspace> makeDefault();

    virtual std::optional<RunningApplication> frontmostApplication() = 0;
    virtual qint64 currentProcessId() const;
    // Opens a URL or file with the desktop's default handler; false when none could be started.
    virtual bool open(const QUrl& url) = 0;
    // Shows local files selected in one file-manager window; where no file
    // manager answers, opens each file's folder instead. Does not block.
    virtual void reveal(const QList<QUrl>& files) = 0;
};

class LinuxWorkspace : public Workspace {
    Q_OBJECT
public:
    // The file manager is asked on this bus (the session bus when none is given).
    explicit LinuxWorkspace(std::optional<QDBusConnection> bus = std::nullopt);
    std::optional<RunningApplication> frontmostApplication() override;
    bool open(const QUrl& url) override;
    void reveal(const QList<QUrl>& files) override;

    static RunningApplication describeProcess(qint64 pid, const QString& windowClass);

private:
    std::optional<QDBusConnection> m_bus;
};

} // namespace quavelin
