/*
 * Draws the main panel as one widget and decides which layer takes input. The tab, sub-page and
 * dialog state live in its fields, and geometry is computed from them on demand, so painting,
 * click areas and the public rect getters work from the same numbers. Layout is done in design
 * units and scaled by canvasScale() before it leaves as widget coordinates. Control lists are
 * rebuilt on each call, and their actions lead back into this view's setters or into the two
 * callbacks given to the constructor. The quit confirmation is tested first, then the other
 * dialogs, then the main column.
 */
#pragma once

#include "mainwindow/TrellanTab.h"
#include "platform/MainQueue.h"
#include "storage/AppsWorkspacePage.h"
#include "storage/StorageAction.h"
#include "system/RunningProcess.h"
#include "ui/KivCard.h"
#include "ui/KivDrawnControls.h"
#include "ui/KivPathBar.h"
#include "ui/KivTooltipHost.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace quavelin {

class SystemMonitor;
class MixerModel;
class KeepAwakeController;
class StorageToolsModel;
class KivDropController;
class KivSegmentedPillFace;

// The main panel's root view: the visible section and sub-page, the page
// requests other components post, the modal dialogs, and the composition of
// header, rail, page canvas and bottom lip on a 680-point design canvas.
class QuavelinView : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* goToNotification = "Quavelin.GoTo";
    static constexpr const char* openSettingsNotification = "Quavelin.KivDropOpenSettings";
    static constexpr const char* layerAuditShowTabNotification = "Quavelin.LayerAuditShowTab";
    static constexpr const char* permissionsFinishedNotification = "Quavelin.PermissionsFinished";
    static constexpr const char* showExtensionsNotification = "kivSelectShowExtensions";
    static constexpr const char* turnedOnAfterSetupKey = "quavelinTinkrelsTurnedOnAfterSetup";
    static constexpr const char* keepAwakeEnabledKey = "quavelinKeepAwakeTinkrelEnabled";
    static constexpr const char* archiveEnabledKey = "quavelinKivArchiveEnabled";

    static constexpr const char* makerSiteURL = "https://glimmerfold.com";
    static constexpr const char* faqURL = "https://glimmerfold.com/quavelin/faq";
    static constexpr const char* supportMailURL =
        "mailto:support@glimmerfold.com?subject=Support%20for%20Quavelin%20by%20Glimmerfold";

    // Layout in the drawing code is written against this width. A widget exactly this wide is
    // drawn at scale 1.
    static constexpr double designWidth = 680;
    static constexpr double minimumDesignHeight = 1060;
    static constexpr double fadeOut = 0.12;

    // The dialogs of the modal layer, in the order that decides which one shows.
    enum class Dialog {
        removalProgress, shelfColor, shelfRecipe, clearReceipts, setupGate, updateCard, changelog, permissionsCard,
        extensionInstall, privacy, forceQuit, recovery, storageConfirm, resetAll
    };

    // The three models are kept as plain references, so they must outlive the view. Either
    // callback may be empty; the button actions test them before calling.
    QuavelinView(SystemMonitor& monitor, MixerModel& audio, KeepAwakeController& awake, std::function<void()> onClose,
                 std::function<void()> onQuit, QWidget* parent = nullptr);
    // Defined out of line because m_storage points to a type that is only forward-declared here,
    // and deleting it needs the full definition.
    ~QuavelinView() override;

    // ---- Section and page
    TrellanTab tab() const { return m_tab; }
    AppsWorkspacePage appsPage() const { return m_appsPage; }
    bool showingAwakeTinkrel() const { return m_showingAwakeTinkrel; }
    std::optional<QString> tinkrelSettings() const { return m_tinkrelSettings; }
    std::optional<QString> tinkrelSubpage() const { return m_tinkrelSubpage; }
    double tabOpacity() const { return m_tabOpacity; }
    int tabSwitchGeneration() const { return m_tabSwitchGeneration; }
    // "tab:sub-page:awake|main:tool word|none:sub-page|top".
    QString pageIdentity() const;
    bool tinkrelsListPage() const;
    std::optional<QString> message() const { return m_message; }
    // Stores the text and nothing else: no repaint or signal follows from here.
    void setMessage(std::optional<QString> message) { m_message = std::move(message); }
    // The text of the bubble the window's tooltip store shows now.
    std::optional<QString> activeTooltip() const;
    void setActiveTooltip(std::optional<QString> tip);
    const KivTooltips& tooltips() const { return m_tooltips; }

    void switchPage(TrellanTab target, AppsWorkspacePage page, bool awake);
    // Passing no sub-page lands on the tool's own first page, which is how the breadcrumb's parent
    // levels go up one step.
    void openTinkrelSettings(std::optional<QString> settings, std::optional<QString> subpage);
    // A "Quavelin.GoTo" object: a page string; anything else is ignored.
    void handlePageRequest(const QVariant& object);

    // ---- Modals
    bool showingQuit() const { return m_showingQuit; }
    void setShowingQuit(bool on);
    bool privacyPresented() const { return m_privacyPresented; }
    void setPrivacyPresented(bool on);
    bool changelogPresented() const { return m_changelogPresented; }
    void setChangelogPresented(bool on);
    bool resetAllPresented() const { return m_resetAllPresented; }
    void setResetAllPresented(bool on);
    std::optional<RunningProcess> forceTarget() const { return m_forceTarget; }
    void setForceTarget(std::optional<RunningProcess> p);
    std::optional<RecoveryService> recoveryTarget() const { return m_recoveryTarget; }
    void setRecoveryTarget(std::optional<RecoveryService> s);
    std::optional<StorageAction> confirmAction() const { return m_confirmAction; }
    void setConfirmAction(std::optional<StorageAction> a);

    bool showingModal() const;
    // The one dialog the modal layer shows now, if any.
    std::optional<Dialog> currentDialog() const;
    void closeModal();
    // A tap on the dimmer behind the dialogs.
    void tapDimmer();
    // The first-run setup owns the window.
    bool guidedScreen() const;
    // Install action of the extension dialog.
    void installPendingExtension();

    // ---- Tools
    void turnTinkrelsOnOnceAfterSetup();
    void setAllTinkrels(bool on, bool afterSetup);

    // Dereferences m_storage unchecked, so it is valid only once that model has been created.
    StorageToolsModel& storageTools() { return *m_storage; }
    KivDropController& kivDrop() const;

    // ---- Composition, in widget coordinates
    double canvasScale() const;
    double designHeight() const;
    QRectF railSegmentRect(TrellanTab tab) const;
    QRectF closeButtonRect() const;
    QRectF quitButtonRect() const;
    QRectF privacyButtonRect() const;
    QRectF breadcrumbBackRect() const;
    QRectF pageCanvasRect() const;
    // The index is not the position in quitControls(), which starts with the keep button; the
    // getter translates between the two.
    QRectF quitCardButtonRect(int index) const; // 0 close instead, 1 quit, 2 keep open
    QRectF logoButtonRect() const;
    QRectF faqButtonRect() const;
    QRectF contactButtonRect() const;
    // The quit confirmation's or the open dialog's card, in widget coordinates.
    QRectF quitCardRect() const;
    QRectF dialogCardRect() const;
    bool hasBreadcrumb() const;
    // Meaningful only while hasBreadcrumb() is true: outside the storage tab it falls back to a
    // title even when no breadcrumb is shown.
    QStringList breadcrumbLevels() const;
    // The drawn controls of the window; `controls()` lists what takes clicks now.
    KivDrawnControls& drawnControls() const { return *m_controls; }
    QRectF controlRect(const QString& name) const;

signals:
    void pageChanged(const QString& identity);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    // A model or flag that decides the layers changed.
    void layersChanged();

private:
    void setTab(TrellanTab tab);
    // What can be clicked in the current state, in design units. It is empty behind a dialog,
    // although the main column is still painted there.
    QList<KivDrawnButton> controls() const;
    // The order quit, close, logo is relied on by index in the rect getters and in paintEvent().
    QList<KivDrawnButton> headerControls() const;
    // The order FAQ, privacy, contact is relied on by index in the rect getters.
    QList<KivDrawnButton> lipControls() const;
    // The order keep, close, quit is relied on by quitCardButtonRect().
    QList<KivDrawnButton> quitControls() const;
    std::optional<KivPathBarFace> breadcrumb() const;
    QRectF quitCardDesign() const;
    QRectF dialogCardDesign() const;
    void paintQuitCard(QPainter& painter);
    void tabChanged();
    void applyWorkload();
    void settled();
    void firstAppearance();
    void runPreviewHooks();
    // The single step from design units to widget coordinates. Rects from the *Design() methods
    // and the control lists must pass through it once before being compared with a mouse position.
    QRectF design(const QRectF& r) const;
    double designColumnTop(int child) const;

    SystemMonitor& m_monitor;
    MixerModel& m_audio;
    KeepAwakeController& m_awake;
    // May be empty, so test it before calling.
    std::function<void()> m_onClose;
    std::function<void()> m_onQuit;
    std::unique_ptr<StorageToolsModel> m_storage;

    KivTooltips m_tooltips;
    // Used without a null check when painting, resizing and looking up rects, so it must be set
    // before the first such event.
    KivDrawnControls* m_controls = nullptr;
    KivSegmentedPillFace* m_rail = nullptr;
    // Separate from m_quitShadow because one paint can draw a dialog's sheet and then the quit
    // card over it, with different sizes and accents.
    KivBakedShadowCache m_dialogShadow;
    KivBakedShadowCache m_quitShadow;
    TrellanTab m_tab = TrellanTab::system;
    // Fades the breadcrumb and the page canvas only; header, rail and bottom lip are painted at
    // full opacity.
    double m_tabOpacity = 1;
    int m_tabSwitchGeneration = 0;
    bool m_showingAwakeTinkrel = false;
    // hasBreadcrumb() asks whether this is set, while the breadcrumb titles depend on the word
    // inside.
    std::optional<QString> m_tinkrelSettings;
    std::optional<QString> m_tinkrelSubpage;
    AppsWorkspacePage m_appsPage = AppsWorkspacePage::hub;
    std::optional<QString> m_message;

    bool m_showingQuit = false;
    bool m_privacyPresented = false;
    bool m_changelogPresented = false;
    bool m_resetAllPresented = false;
    bool m_capturingGuide = false;
    std::optional<RunningProcess> m_forceTarget;
    std::optional<RecoveryService> m_recoveryTarget;
    std::optional<StorageAction> m_confirmAction;

    bool m_appeared = false;
    QList<quint64> m_observers;
};

} // namespace quavelin
