#pragma once

#include <QIcon>
#include <QObject>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

class QSystemTrayIcon;

namespace quavelin {

// The application's icon in the desktop's system tray.
class StatusItemHost : public QObject {
    Q_OBJECT
public:
    static StatusItemHost& shared();
    static std::unique_ptr<StatusItemHost> makeDefault();

    // Whether a tray host is running to show the item.
    virtual bool isTrayAvailable() const = 0;
    virtual bool exists() const = 0;
    virtual void create(const QIcon& icon, const QString& toolTip) = 0;
    virtual void remove() = 0;
    // The icon's frame on screen, in bottom-left global coordinates; none
    // when there is no item or the tray does not say where it is.
    virtual std::optional<QRectF> buttonScreenFrame() const = 0;

signals:
    void clicked(bool rightButton);
};

class QtStatusItemHost final : public StatusItemHost {
    Q_OBJECT
public:
    ~QtStatusItemHost() override;
    bool isTrayAvailable() const override;
    bool exists() const override;
    void create(const QIcon& icon, const QString& toolTip) override;
    void remove() override;
    std::optional<QRectF> buttonScreenFrame() const override;

private:
    QSystemTrayIcon* m_icon = nullptr;
};

} // namespace quavelin
