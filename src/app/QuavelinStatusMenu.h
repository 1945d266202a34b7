#pragma once

#include "brightness/KivXDRController.h"
#include "diskmap/MapDrive.h"
#include "mixer/MixerModel.h"
#include "nearby/KivDropNearby.h"
#include "windows/KivWindowsController.h"

#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>


namespace quavelin {

class QuavelinAppDelegate;
struct KivToastResult;

// What the status-item menu shows, read afresh from the tools at every right click.
struct QuavelinStatusMenuState {
    bool setupFrozen = false;
    // The application that stopped responding (its name, possibly empty), while it runs.
    std::optional<QString> hungApp;
    bool awakeOn = false;
    bool awakeActive = false;
    bool archiveOn = true;
    bool dropOn = true;
    bool windowsOn = false;
    bool selectOn = false;
    bool trusted = false;
    bool xdrAvailable = false;
    bool xdrQuickMenu = true;
    KivXDRController::Mode xdrMode = KivXDRController::Mode::off;
    bool shelfOpen = false;
    bool canReopenShelf = false;
    QList<KivDropTrustedMac> trustedMacs;
    std::optional<qint64> startupFreeBytes;
    QList<MapDrive> drives;
    MapDrive selectedDrive;
    QList<AudioDeviceInfo> outputs;
    quint32 defaultOutputID = 0;
};

// What the menu's choices do to the tools, one member per call the menu makes.
class QuavelinStatusMenuTools {
public:
    virtual ~QuavelinStatusMenuTools() = default;

    virtual QuavelinStatusMenuState state() = 0;

    virtual void showPanel() = 0;
    virtual void openPage(const QString& page) = 0;
    virtual void quit() = 0;
    virtual void checkForUpdates() = 0;
    virtual void forceQuitHungApp() = 0;
    virtual bool preventSleepActive() = 0;
    // No minutes: until stopped.
    virtual void startPreventSleep(std::optional<int> minutes) = 0;
    virtual void stopPreventSleep() = 0;
    virtual bool dropEnabled() = 0;
    // Creates an empty shelf, adds it to the controller's shelves and presents it at its default place.
    virtual void openEmptyShelf() = 0;
    virtual void recordUsage(const QString& event, const QString& feature) = 0;
    virtual void reopenLastShelf() = 0;
    virtual void toggleBrightness(KivXDRController::Mode mode) = 0;
    virtual void setDropEnabled(bool on) = 0;
    virtual void setBrightnessOn(bool on) = 0;
    virtual void setWindowsEnabled(bool on) = 0;
    virtual void setSelectEnabled(bool on) = 0;
    virtual void recordTinkrelChoices() = 0;
    virtual QList<KivDropTrustedMac> trustedMacs() = 0;
    // Stores the list and saves the store.
    virtual void setTrustedMacs(const QList<KivDropTrustedMac>& macs) = 0;
    virtual void performWindowsAction(KivWindowsAction action) = 0;
    // Asks the user for files; none when cancelled.
    virtual std::optional<QList<QUrl>> chooseFiles(bool forZip) = 0;
    virtual void compressWithOptions(const QList<QUrl>& files) = 0;
    virtual void extract(const QList<QUrl>& archives) = 0;
    virtual QList<MapDrive> drives() = 0;
    virtual void chooseDrive(const MapDrive& drive) = 0;
    virtual QList<AudioDeviceInfo> outputDevices() = 0;
    virtual void selectOutput(quint32 id) = 0;
    virtual void showToast(const KivToastResult& toast) = 0;
};

// The live tools behind the delegate.
std::unique_ptr<QuavelinStatusMenuTools> makeLiveStatusMenuTools(QuavelinAppDelegate& delegate);

// The status item's right-click menu: built from scratch on every right
// click from the live state of the tools, so every title, check mark and
// enabled state is that of the moment; each choice goes to its tool.
class QuavelinStatusMenu : public QObject {
    Q_OBJECT
public:
    // Each entry carries the name of its action in this property, and its
    // parameter as the action's data (always a string).
    static constexpr const char* actionProperty = "quavelinAction";
    static constexpr const char* symbolProperty = "quavelinSymbol";
    static constexpr const char* headerProperty = "quavelinSectionHeader";
    static constexpr const char* statusProperty = "quavelinStatus";

    explicit QuavelinStatusMenu(std::unique_ptr<QuavelinStatusMenuTools> tools, QObject* parent = nullptr);
    ~QuavelinStatusMenu() override;

    // Builds the menu and opens it under the status item (at the pointer
    // when the tray does not say where its icon is).
    void showQuickMenu();
    // A new menu for the state; the caller owns it.
    QMenu* build(const QuavelinStatusMenuState& state, QWidget* parent = nullptr);
    QMenu* currentMenu() const { return m_menu; }

    // Runs one action as a chosen entry would; `wasOn` is the check mark it showed.
    void perform(const QString& action, const QVariant& represented, bool wasOn);

    QuavelinStatusMenuTools& tools() { return *m_tools; }

    // The free-space text of a byte count, in decimal units ("245.11 GB").
    static QString byteCountText(qint64 bytes);

private:
    void toggleTinkrel(const QString& key, bool wasOn);
    void startAwake(const QVariant& represented);
    void removeTrustedMac(const QString& id);
    void selectOutput(const QString& represented);
    void selectDrive(const QString& path);
    void openQuickDrop();

    std::unique_ptr<QuavelinStatusMenuTools> m_tools;
    QPointer<QMenu> m_menu;
};

} // namespace quavelin
