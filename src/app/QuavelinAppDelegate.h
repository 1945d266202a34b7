#pragma once

#include "app/QuavelinAppServices.h"
#include "app/QuavelinLaunchRequest.h"
#include "app/QuavelinPanel.h"
#include "mainwindow/QuavelinView.h"

#include <QObject>
#include <QPointer>
#include <QRectF>

#include <memory>
#include <optional>

namespace quavelin {

class SystemMonitor;
class MixerModel;
class KeepAwakeController;
class QuavelinStatusMenu;

// The owner of the application shell: it launches, starts and stops the
// background services, owns the main panel and the status item, decides
// whether the application shows in the taskbar, routes page requests, and
// quits in order.
class QuavelinAppDelegate : public QObject {
    Q_OBJECT
public:
    static constexpr double panelWidth = 680;
    static constexpr double preferredHeight = 1060;

    static constexpr const char* soundsEnabledKey = "quavelinUISoundsEnabled";
    static constexpr const char* soundVolumeKey = "quavelinUISoundVolume";
    static constexpr const char* showInDockKey = "showInDock";
    static constexpr const char* showInMenuBarKey = "showInMenuBar";
    static constexpr const char* listMigratedKey = "quavelinKivDropListDefaultMigrated";
    static constexpr const char* gridKey = "quavelinKivDropGrid";
    static constexpr const char* stayOpenMigratedKey = "quavelinKivDropStayOpenMigrated";
    static constexpr const char* autoCloseKey = "quavelinKivDropAutoClose";
    static constexpr const char* setupCompleteKey = "quavelinSetupComplete";

    static constexpr const char* openUpdateNotification = "quavelinOpenUpdate";
    static constexpr const char* openPageNotification = "quavelinOpenPage";
    static constexpr const char* shelvesChangedNotification = "Quavelin.KivDropShelvesChanged";
    static constexpr const char* returnFromGuideNotification = "Quavelin.ReturnFromAccessGuide";
    static constexpr const char* openShelfSettingsNotification = "Quavelin.KivDropOpenSettings";
    static constexpr const char* goToNotification = "Quavelin.GoTo";
    static constexpr const char* windowVisibilityNotification = "quavelinWindowVisibility";

    // With no services given, the real subsystems are used.
    explicit QuavelinAppDelegate(std::unique_ptr<QuavelinAppServices> services = nullptr);
    ~QuavelinAppDelegate() override;

    static QuavelinAppDelegate* current();
    // The status item's frame in bottom-left screen coordinates.
    static std::optional<QRectF> statusItemScreenFrame();

    SystemMonitor& monitor() { return *m_monitor; }
    MixerModel& audio() { return *m_audio; }
    KeepAwakeController& awake() { return *m_awake; }
    QuavelinAppServices& services() { return *m_services; }

    void applicationDidFinishLaunching();
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    void applicationWillTerminate();

    QuavelinPanel* makePanelIfNeeded();
    QuavelinPanel* panel() const { return m_panel; }
    QuavelinView* view() const { return m_view; }
    void showPanel(bool centerOnScreen);
    void hidePanel();
    void syncVisibility();
    static bool anotherAppIsFullScreen();

    void applyIconLocation(std::optional<bool> uiWillBeVisible);
    void setupStatusItemIfNeeded();
    void statusItemClicked(bool rightButton);
    void open(const QString& page);

    // One batch of documents and URLs opened with the application: action
    // files go to the selection toolbar, quavelin-archive URLs and archives
    // to the archive center.
    void openURLs(const QList<QUrl>& urls);
    // What a launch of the program asks, this one or a later one; the reply is an error text, or empty.
    QString handleLaunchRequest(const QuavelinLaunchRequest& request);

    bool servicesStarted() const { return m_servicesStarted; }
    bool announcedAccess() const { return m_announcedAccess; }
    bool lastVisibility() const { return m_lastVisibility; }
    std::pair<bool, bool> lastPlacement() const { return m_lastPlacement; }

    // Shows the status item's menu (the quick menu, rebuilt on every right click).
    std::function<void()> showStatusMenu;
    QuavelinStatusMenu& statusMenu() { return *m_statusMenu; }

private:
    void importExtension(const QString& path);
    void syncBackgroundServices();
    void prepareHiddenPanel();
    // The brand logo and the header type the panel paints with.
    static void loadPanelArt();
    void announceMissingPermission();
    bool panelIsVisible() const;

    std::unique_ptr<SystemMonitor> m_monitor;
    std::unique_ptr<MixerModel> m_audio;
    std::unique_ptr<KeepAwakeController> m_awake;
    std::unique_ptr<QuavelinAppServices> m_services;
    std::unique_ptr<QuavelinStatusMenu> m_statusMenu;
    QPointer<QuavelinPanel> m_panel;
    QPointer<QuavelinView> m_view;
    std::pair<bool, bool> m_lastPlacement{false, true};
    bool m_servicesStarted = false;
    bool m_announcedAccess = false;
    bool m_setupObserved = false;
    bool m_launched = false;
    bool m_lastVisibility = false;
    QList<quint64> m_observers;
};

} // namespace quavelin
