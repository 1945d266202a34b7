#pragma once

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
};

class LinuxWorkspace final : public Workspace {
    Q_OBJECT
public:
    std::optional<RunningApplication> frontmostApplication() override;
    bool open(const QUrl& url) override;

    static RunningApplication describeProcess(qint64 pid, const QString& windowClass);
};

} // namespace quavelin
