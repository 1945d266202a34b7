#pragma once

#include "ui/KivDropProgressToastModel.h"
#include "ui/KivToastKind.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <source_location>

class QDBusConnection;

namespace quavelin {

class KivDropToastPanel;
class KivToastRootView;
struct ScreenInfo;

// One result toast, as a caller describes it.
struct KivToastResult {
    bool success = true;
    QString title;
    QString detail;
    QUrl reveal;                      // a file the toast offers to show in the file manager
    QPointer<QWidget> near;           // the toast goes to this window's screen
    std::optional<QPointF> screenPoint; // or to the screen holding this point (bottom-left coordinates)
    QString icon;
    std::function<void()> undo;       // an Undo button; the toast then shows whatever the switches say
    QString undoHelp = QStringLiteral("Undo this.");
    std::function<void()> receipt;
    std::optional<QColor> tint;
    QString undoTitle;
    QString undoIcon;
    std::optional<KivDropOutcome> outcome; // also always shown
    QImage image;
    std::optional<KivToastKind> kind; // absent: follows from the calling source file
    double duration = 3;
};

// The one presenter of every toast: a single floating panel shows one toast
// at a time and every new toast replaces it. Main thread only. Delayed steps
// carry the generation they were made under and do nothing once it changed.
class KivDropActionToast : public QObject {
    Q_OBJECT
public:
    struct Shown {
        QString kind; // "success", "failure", "progress" or "hold"
        QString title;
        QString detail;
        bool operator==(const Shown&) const = default;
    };
    enum class Haptic { tick, click, bump };
    using PointerLocator = std::function<std::optional<QPointF>()>;
    using Revealer = std::function<void(const QList<QUrl>&)>;

    static constexpr const char* shelvesChangedNotification = "Quavelin.KivDropShelvesChanged";
    static constexpr double fadeSeconds = 0.36;
    static constexpr double replaceFadeSeconds = 0.18;

    KivDropActionToast();
    ~KivDropActionToast() override;

    static KivDropActionToast& shared();
    // Drops the shared presenter with its panel; the next use makes a new one.
    static void resetShared();

    void show(const KivToastResult& toast, std::source_location where = std::source_location::current());
    void showProgress(const QString& title, const QString& detail, std::optional<double> fraction,
                      QWidget* near = nullptr, std::function<void()> cancel = {}, const QString& cancelHelp = {},
                      bool always = false);
    void endProgress();
    void showHold(const QString& title, const QString& detail, double seconds, QWidget* near = nullptr);
    void endHold();
    // Fades out whatever is on screen; a stored Undo action stays.
    void dismiss();
    // What pressing Undo does: runs the stored action once, as the toast fades.
    void performUndo();

    // A toast is on screen: presented, with a panel, and not yet faded out.
    bool isPresenting() const { return m_presenting && m_panel; }
    std::optional<Shown> lastShown() const { return m_lastShown; }
    bool hasUndoAction() const { return bool(m_undoAction); }
    bool isShowingProgress() const { return m_showingProgress; }
    bool isShowingHold() const { return m_showingHold; }
    bool isHovering() const { return m_hovering; }
    // Width of the last result toast's card as laid out, and its scale.
    double lastCapsuleWidth() const { return m_lastCapsuleWidth; }
    double lastDisplayScale() const { return m_lastDisplayScale; }
    QWidget* panel() const;
    KivToastRootView* currentRoot() const;
    double panelAlpha() const;
    KivDropProgressToastModel& progressModel() { return m_progressModel; }

    // The scale of a toast on the chosen screen, 0.7098 to 0.91 (at most 0.82 on external displays).
    static double displayScale(QWidget* near, std::optional<QPointF> screenPoint);
    // Where the pointer is, in bottom-left coordinates; tests replace it.
    static void setPointerLocator(PointerLocator locator);
    // How a file is shown in the file manager; replaceable by the shelf's finder.
    void setRevealer(Revealer revealer) { m_revealer = std::move(revealer); }

signals:
    // A haptic the presenter gives, at the moment it gives it.
    void hapticPlayed(KivDropActionToast::Haptic level);

private:
    void present(KivToastRootView* root, QWidget* near, std::optional<QPointF> screenPoint, quint64 generation,
                 std::function<void(KivDropToastPanel*)> then);
    KivDropToastPanel* preparedPanel(KivToastRootView* root, QWidget* near, std::optional<QPointF> screenPoint);
    void fade(double to, double duration, std::function<void()> completion);
    void fadeStep(quint64 token, double from, double to, double startedAt, double duration,
                  std::function<void()> completion);
    void setAlphaDirectly(double alpha);
    void fadeOut(quint64 generation, double startedAt, std::optional<double> from);
    void scheduleDismiss(quint64 generation, double after);
    void setHovering(bool hovering);
    void startFadeOut();
    void haptic(Haptic level);
    void reveal(const QUrl& url);
    static std::optional<ScreenInfo> chosenScreen(QWidget* near, std::optional<QPointF> screenPoint);

    std::unique_ptr<KivDropToastPanel> m_panel;
    quint64 m_generation = 0;
    bool m_hovering = false;
    double m_dismissAt = 0;
    KivDropProgressToastModel m_progressModel;
    bool m_showingProgress = false;
    std::optional<Shown> m_lastShown;
    double m_lastCapsuleWidth = 0;
    double m_lastDisplayScale = 1;
    std::function<void()> m_undoAction;
    bool m_presenting = false;
    bool m_showingHold = false;
    quint64 m_fadeToken = 0;
    // Which toast the buttons and hover reports of a root belong to; those of
    // a toast that a newer one replaces do nothing.
    quint64 m_toastSerial = 0;
    std::unique_ptr<KivToastRootView> m_pendingRoot;
    Revealer m_revealer;
};

} // namespace quavelin
