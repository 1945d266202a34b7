#pragma once

#include "mainwindow/TrellanTab.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace quavelin {

class SystemMonitor;
class MixerModel;
class KeepAwakeController;
class StorageToolsModel;

// The main panel's root view: header, section rail and the page canvas.
class QuavelinView : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* goToNotification = "Quavelin.GoTo";
    static constexpr const char* openSettingsNotification = "Quavelin.KivDropOpenSettings";
    static constexpr const char* layerAuditShowTabNotification = "Quavelin.LayerAuditShowTab";

    QuavelinView(SystemMonitor& monitor, MixerModel& audio, KeepAwakeController& awake, std::function<void()> onClose,
                 std::function<void()> onQuit, QWidget* parent = nullptr);
    ~QuavelinView() override;

    TrellanTab tab() const { return m_tab; }
    // The page or sub-page on screen: a section's raw value, or a page name.
    QString page() const { return m_page; }
    void select(TrellanTab tab);
    // A section's raw value or a page name; unknown names change nothing.
    bool goTo(const QString& page);

signals:
    void pageChanged(const QString& page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRectF railRect(int index) const;
    QRectF closeRect() const;
    QRectF quitRect() const;
    double unit() const;

    SystemMonitor& m_monitor;
    MixerModel& m_audio;
    KeepAwakeController& m_awake;
    std::unique_ptr<StorageToolsModel> m_storage;
    std::function<void()> m_onClose;
    std::function<void()> m_onQuit;
    TrellanTab m_tab = TrellanTab::system;
    QString m_page = QStringLiteral("system");
    int m_hoverIndex = -1;
    QList<quint64> m_observers;
};

} // namespace quavelin
