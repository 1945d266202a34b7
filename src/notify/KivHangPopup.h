#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace quavelin {

// The Not Responding popup's model: the application that stopped responding.
class KivHangPopup : public QObject {
    Q_OBJECT
public:
    struct App {
        qint64 pid = 0;
        QString localizedName; // may be empty
    };

    static KivHangPopup& shared();

    // The hung application, while it still runs.
    std::optional<App> app() const;
    void setApp(std::optional<App> app);
    // Force-terminates the application and says how it went in a toast.
    void forceQuit();

signals:
    void appChanged();

private:
    KivHangPopup() = default;
    std::optional<App> m_app;
};

} // namespace quavelin
