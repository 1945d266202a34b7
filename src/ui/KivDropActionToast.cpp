/*
 * Presents toasts in one floating panel. Result, progress and hold toasts are each built as a root
 * view and given to present, which lets a still visible toast fade before preparedPanel swaps in
 * the new root. Three counters keep delayed steps apart: m_generation voids timers and fade-outs
 * of an earlier state, m_toastSerial cuts off the buttons of a replaced toast, and m_fadeToken
 * lets only the latest writer drive the panel's alpha. Raise m_generation before starting a
 * fade-out, a timer or present, because they capture its value.
 */
#include "ui/KivDropActionToast.h"

#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Screens.h"
#include "platform/Workspace.h"
#include "ui/KivDropToastPanel.h"
#include "ui/KivHaptics.h"
#include "ui/KivTheme.h"
#include "ui/views/KivDropHoldToastRoot.h"
#include "ui/views/KivDropProgressToastRoot.h"
#include "ui/views/KivDropResultToastRoot.h"

#include <QCursor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quavelin {

namespace {

// The one place where toasts give haptic feedback, through the kit's player
// with its settings and throttle.
void playToastHaptic(KivDropActionToast::Haptic level)
{
    switch (level) {
    case KivDropActionToast::Haptic::tick:
        KivHaptics::play(KivHaptics::Level::tick);
        break;
    case KivDropActionToast::Haptic::click:
        KivHaptics::play(KivHaptics::Level::click);
        break;
    case KivDropActionToast::Haptic::bump:
        KivHaptics::play(KivHaptics::Level::bump);
        break;
    }
}

// Kept until the process ends and never destroyed at exit, when the
// application object and with it the panel's window system are gone.
KivDropActionToast*& sharedSlot()
{
    static KivDropActionToast* instance = nullptr;
    return instance;
}

KivDropActionToast::PointerLocator& pointerLocator()
{
    static KivDropActionToast::PointerLocator locator;
    return locator;
}

// A locator that has been set wins. Otherwise the cursor is read, which needs a QGuiApplication;
// without one the answer is empty and chosenScreen goes on to the main screen.
std::optional<QPointF> pointerLocation()
{
    if (pointerLocator())
        return pointerLocator()();
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return std::nullopt;
    return Screens::shared().geometry().fromQt(QPointF(QCursor::pos()));
}

// Reads the clock of the same queue that runs the delayed steps, so fade progress and dismissal
// times agree with when those steps fire.
double now() { return MainQueue::shared().now(); }

// Maps progress from 0 to 1, so the shorter fades of 0.18 and 0.2 seconds use the same curve over
// their own duration.
const QEasingCurve& fadeCurve()
{
    static const QEasingCurve curve = KivCurve::feedback(0.36).easing();
    return curve;
}


} // namespace

KivDropActionToast::KivDropActionToast()
    : m_revealer([](const QList<QUrl>& files) { Workspace::shared().reveal(files); })
{
}

KivDropActionToast::~KivDropActionToast() = default;

KivDropActionToast& KivDropActionToast::shared()
{
    auto& slot = sharedSlot();
    if (!slot)
        slot = new KivDropActionToast();
    return *slot;
}

void KivDropActionToast::resetShared()
{
    delete sharedSlot();
    sharedSlot() = nullptr;
}

void KivDropActionToast::setPointerLocator(PointerLocator locator) { pointerLocator() = std::move(locator); }

QWidget* KivDropActionToast::panel() const { return m_panel.get(); }

// While an old toast fades to make room, this is still the old root; the new one waits in
// m_pendingRoot until preparedPanel runs.
KivToastRootView* KivDropActionToast::currentRoot() const { return m_panel ? m_panel->content() : nullptr; }

double KivDropActionToast::panelAlpha() const { return m_panel ? m_panel->alpha() : 0; }

void KivDropActionToast::haptic(Haptic level)
{
    // The signal goes out first and without condition, so listeners hear of a haptic even when the
    // player's settings or throttle hold it back.
    emit hapticPlayed(level);
    playToastHaptic(level);
}

// MARK: result toasts

void KivDropActionToast::show(const KivToastResult& toast, std::source_location where)
{
    // Without an explicit kind, the file that called show decides it, through the default
    // source_location argument. A wrapper around show therefore counts as the caller.
    const KivToastKind kind = toast.kind.value_or(KivToastKind::fromFile(QString::fromUtf8(where.file_name())));
    // A toast with an undo or an outcome passes even when its kind is switched off. A suppressed
    // result still ends a running progress toast, which would otherwise stay up after its work is
    // done.
    if (!KivToastKind::allows(kind) && !toast.undo && !toast.outcome) {
        endProgress();
        return;
    }

    if (!toast.success)
        haptic(Haptic::bump);
    else
        haptic(toast.tint && *toast.tint == KivTheme::gold ? Haptic::tick : Haptic::click);

    m_undoAction = toast.undo;
    m_showingProgress = false;
    m_showingHold = false;
    ++m_generation;
    m_hovering = false;
    m_lastShown = Shown{toast.success ? QStringLiteral("success") : QStringLiteral("failure"), toast.title, toast.detail};
    // The serial stays the same for the life of this toast, while m_generation also changes on
    // hover. The callbacks below compare the serial, so hovering does not disable the buttons.
    const quint64 serial = ++m_toastSerial;

    KivDropResultToastRoot::Content c;
    c.title = toast.title;
    c.detail = toast.detail;
    c.success = toast.success;
    c.reveal = toast.reveal;
    c.icon = toast.icon;
    c.image = toast.image;
    c.canUndo = bool(toast.undo);
    c.undoHelp = toast.undoHelp;
    c.outcome = toast.outcome;
    c.tint = toast.tint;
    c.undoTitle = toast.undoTitle;
    c.undoIcon = toast.undoIcon;
    c.displayScale = displayScale(toast.near, toast.screenPoint);

    QPointer<KivDropActionToast> self(this);
    auto current = [self, serial] { return self && self->m_toastSerial == serial; };
    c.undoAction = [self, current] {
        if (current())
            self->performUndo();
    };
    // Closing gives up the undo for good. m_hovering is cleared because the pointer is usually
    // over the button, and fadeOut stops at once while it is set.
    c.closeAction = [self, current] {
        if (!current())
            return;
        self->m_undoAction = {};
        ++self->m_generation;
        self->m_hovering = false;
        self->startFadeOut();
    };
    if (toast.receipt)
        c.receiptAction = [self, current, receipt = toast.receipt] {
            if (!current())
                return;
            receipt();
            // The receipt may have put up a toast of its own; leave that one be.
            if (!current())
                return;
            ++self->m_generation;
            self->m_hovering = false;
            self->startFadeOut();
        };
    // An empty URL reveals nothing, but the toast still fades out.
    c.revealAction = [self, current, url = toast.reveal] {
        if (!current())
            return;
        if (!url.isEmpty())
            self->reveal(url);
        ++self->m_generation;
        self->m_hovering = false;
        self->startFadeOut();
    };
    c.hoverChanged = [self, current](bool hovering) {
        if (current())
            self->setHovering(hovering);
    };
    c.firstShown = [self](double width, double scale) {
        if (!self)
            return;
        self->m_lastCapsuleWidth = width;
        self->m_lastDisplayScale = scale;
    };

    const quint64 generation = m_generation;
    const double duration = toast.duration;
    // The countdown starts when the panel appears, not when show is called, so waiting for an old
    // toast to fade costs no display time. With a duration of 3, the fade-out begins 3 seconds
    // after the panel appears and hides it at about 3.36.
    present(new KivDropResultToastRoot(std::move(c)), toast.near, toast.screenPoint, generation,
            [self, generation, duration](KivDropToastPanel*) {
                self->m_dismissAt = now() + duration;
                self->scheduleDismiss(generation, duration);
            });
}

void KivDropActionToast::performUndo()
{
    if (!m_undoAction)
        return;
    // The action is taken out before it runs, so a second press finds nothing to undo. It runs
    // last because it may show a toast itself, and that toast must come after this fade-out to
    // replace it.
    const std::function<void()> action = std::exchange(m_undoAction, {});
    ++m_generation;
    m_hovering = false;
    startFadeOut();
    action();
}

void KivDropActionToast::reveal(const QUrl& url)
{
    if (m_revealer)
        m_revealer({url});
}

// MARK: progress and hold toasts

void KivDropActionToast::showProgress(const QString& title, const QString& detail, std::optional<double> fraction,
                                      QWidget* near, std::function<void()> cancel, const QString& cancelHelp,
                                      bool always)
{
    if (!always && !KivToastKind::allows(KivToastKind::shelves))
        return;
    // The progress root is built on this model, so a toast already on screen is updated through
    // it. Only the first call goes on to the haptic and present.
    m_progressModel.setTitle(title);
    m_progressModel.setDetail(detail);
    m_progressModel.setFraction(fraction);
    m_progressModel.setCancel(std::move(cancel));
    m_progressModel.setCancelHelp(cancelHelp);
    m_lastShown = Shown{QStringLiteral("progress"), title, detail};
    if (m_showingProgress)
        return;

    haptic(Haptic::tick);
    m_showingProgress = true;
    ++m_generation;
    m_hovering = false;
    ++m_toastSerial;
    present(new KivDropProgressToastRoot(&m_progressModel, displayScale(near, std::nullopt)), near, std::nullopt,
            m_generation, {});
}

void KivDropActionToast::endProgress()
{
    if (!m_showingProgress)
        return;
    m_showingProgress = false;
    ++m_generation;
    m_hovering = false;
    startFadeOut();
}

void KivDropActionToast::showHold(const QString& title, const QString& detail, double seconds, QWidget* near)
{
    // A hold replaces whatever was showing, including its undo. Clearing m_showingProgress lets
    // the next showProgress present a new toast instead of only updating the model.
    m_showingProgress = false;
    m_showingHold = true;
    m_undoAction = {};
    ++m_generation;
    m_hovering = false;
    m_lastShown = Shown{QStringLiteral("hold"), title, detail};
    ++m_toastSerial;
    const quint64 generation = m_generation;

    present(new KivDropHoldToastRoot(title, detail, now(), seconds, displayScale(near, std::nullopt)), near,
            std::nullopt, generation, {});
    haptic(Haptic::tick);

    // Half-second ticks, firmer over the last second.
    QPointer<KivDropActionToast> self(this);
    // With 3 seconds, steps fall at 0.5, 1, 1.5, 2 and 2.5; 3.0 is not below 2.9, so none lands on
    // the end. Those from 1.95 on, here 2 and 2.5, are clicks. All are queued now and drop out
    // once the hold ends or the generation changes.
    for (int i = 1; 0.5 * i < seconds - 0.1; ++i) {
        const double t = 0.5 * i;
        MainQueue::shared().after(t, this, [self, generation, t, seconds] {
            if (!self || !self->m_showingHold || self->m_generation != generation)
                return;
            self->haptic(t >= seconds - 1.05 ? Haptic::click : Haptic::tick);
        });
    }
}

void KivDropActionToast::endHold()
{
    if (!m_showingHold)
        return;
    m_showingHold = false;
    ++m_generation;
    m_hovering = false;
    startFadeOut();
}

void KivDropActionToast::dismiss()
{
    // A later progress or hold toast must be presented anew, not taken for
    // the one that is fading now.
    m_showingProgress = false;
    m_showingHold = false;
    ++m_generation;
    m_hovering = false;
    startFadeOut();
}

// MARK: presentation

void KivDropActionToast::present(KivToastRootView* root, QWidget* near, std::optional<QPointF> screenPoint,
                                 quint64 generation, std::function<void(KivDropToastPanel*)> then)
{
    // Owns the root while the old toast fades. A newer toast arriving in that time deletes the
    // waiting root here and takes its place.
    m_pendingRoot.reset(root);
    // An alpha of 0.02 or less counts as gone, so the new toast appears without the 0.18 second
    // wait.
    const bool needsFading = m_panel && m_panel->isVisible() && m_panel->alpha() > 0.02;
    m_presenting = true;

    QPointer<KivDropActionToast> self(this);
    auto proceed = [self, nearWindow = QPointer<QWidget>(near), screenPoint, generation, then] {
        if (!self || self->m_generation != generation || !self->m_pendingRoot)
            return;
        // release ends the presenter's ownership as the root passes to the panel. Alpha is set to
        // 0 before show, so the new content does not flash at full strength before it fades in.
        KivDropToastPanel* panel = self->preparedPanel(self->m_pendingRoot.release(), nearWindow, screenPoint);
        panel->setAlpha(0);
        panel->show();
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            panel->raise();
        self->fade(1, fadeSeconds, {});
        if (then)
            then(panel);
    };
    if (needsFading)
        fade(0, replaceFadeSeconds, proceed);
    else
        proceed();
}

std::optional<ScreenInfo> KivDropActionToast::chosenScreen(QWidget* near, std::optional<QPointF> screenPoint)
{
    Screens& screens = Screens::shared();
    // The order is the window's screen, the given point, the pointer, then the main screen. A
    // hidden window is passed over, and so is a point that lies on no screen.
    if (near && near->window() && near->window()->isVisible()) {
        const QPointF centre = screens.geometry().fromQt(QRectF(near->window()->frameGeometry()).center());
        if (auto s = screens.screenContaining(centre))
            return s;
    }
    if (screenPoint)
        if (auto s = screens.screenContaining(*screenPoint))
            return s;
    if (auto pointer = pointerLocation())
        if (auto s = screens.screenContaining(*pointer))
            return s;
    return screens.mainScreen();
}

KivDropToastPanel* KivDropActionToast::preparedPanel(KivToastRootView* root, QWidget* near,
                                                     std::optional<QPointF> screenPoint)
{
    const std::optional<ScreenInfo> screen = chosenScreen(near, screenPoint);
    const QRectF v = screen ? screen->visibleFrame : QRectF(0, 0, 0, 0);
    // Centred across the visible frame, 28 points above its bottom edge, since y grows upwards
    // here; toQt converts the result for move. Without a screen the frame is worked out from an
    // empty rectangle at the origin.
    const QRectF frame(v.x() + v.width() / 2 - KivToastRootView::panelWidth / 2, v.y() + 28,
                       KivToastRootView::panelWidth, KivToastRootView::panelHeight);
    if (!m_panel)
        m_panel = std::make_unique<KivDropToastPanel>();
    m_panel->applyLevel();
    m_panel->setContent(root);
    m_panel->move(Screens::shared().geometry().toQt(frame).topLeft().toPoint());
    return m_panel.get();
}

double KivDropActionToast::displayScale(QWidget* near, std::optional<QPointF> screenPoint)
{
    const std::optional<ScreenInfo> screen = chosenScreen(near, screenPoint);
    if (!screen)
        return 0.91;
    // Screens lower than 1080 points shrink the toast: a height of 900 gives 0.91 × 0.833, about
    // 0.758. The factor stops at 0.78, and a screen that is not built in is then capped at 0.82.
    const double h = screen->visibleFrame.height() / 1080;
    double s = 0.91 * std::clamp(h, 0.78, 1.0);
    if (!screen->builtIn)
        s = std::min(s, 0.82);
    return s;
}

// MARK: fading

void KivDropActionToast::fade(double to, double duration, std::function<void()> completion)
{
    // With no panel there is nothing to fade, but the completion must still run because present
    // continues through it.
    if (!m_panel) {
        if (completion)
            completion();
        return;
    }
    // The new token makes any running fadeStep chain stop at its next step, without calling its
    // completion. The first step of this fade runs right away.
    fadeStep(++m_fadeToken, m_panel->alpha(), to, now(), duration, std::move(completion));
}

void KivDropActionToast::fadeStep(quint64 token, double from, double to, double startedAt, double duration,
                                  std::function<void()> completion)
{
    // A newer fade or a hand-stepped fade-out takes over the panel's alpha.
    if (token != m_fadeToken || !m_panel)
        return;
    // A step that lands a hair before the end (clock rounding) ends the fade.
    double p = duration > 0 ? (now() - startedAt) / duration : 1.0;
    p = p > 1 - 1e-6 ? 1.0 : p;
    m_panel->setAlpha(p >= 1 ? to : from + (to - from) * fadeCurve().valueForProgress(p));
    // The completion comes after the final alpha and may start another fade, as present does to
    // bring in the new toast.
    if (p >= 1) {
        if (completion)
            completion();
        return;
    }
    // Progress comes from the clock, not from counting steps, so a late step skips ahead and the
    // fade keeps its length.
    MainQueue::shared().after(1.0 / 60, this, [this, token, from, to, startedAt, duration, completion] {
        fadeStep(token, from, to, startedAt, duration, completion);
    });
}

void KivDropActionToast::setAlphaDirectly(double alpha)
{
    // Stops a running fadeStep chain, which would otherwise write its own alpha between the steps
    // of fadeOut. The caller must have checked that the panel exists.
    ++m_fadeToken;
    m_panel->setAlpha(alpha);
}

void KivDropActionToast::startFadeOut()
{
    if (m_panel)
        fadeOut(m_generation, now(), std::nullopt);
}

void KivDropActionToast::fadeOut(quint64 generation, double startedAt, std::optional<double> from)
{
    // Hovering, or any change of generation, ends the fade-out here and leaves the alpha where it
    // is; setHovering or present takes over from there.
    if (generation != m_generation || m_hovering || !m_panel)
        return;
    // The first step reads the panel's alpha and later steps are passed that same value. Reading
    // it afresh each time would compound the fall.
    const double start = from.value_or(m_panel->alpha());
    double p = (now() - startedAt) / fadeSeconds;
    p = p > 1 - 1e-6 ? 1.0 : p;
    // Half a cosine wave: the full starting alpha at p = 0, half of it at 0.18 seconds, zero at
    // 0.36.
    setAlphaDirectly(start * (1 + std::cos(std::numbers::pi * p)) / 2);
    if (p >= 1) {
        m_panel->hide();
        m_presenting = false;
        NotificationCenter::defaultCenter().post(QString::fromLatin1(shelvesChangedNotification));
        return;
    }
    MainQueue::shared().after(1.0 / 60, this, [this, generation, startedAt, start] { fadeOut(generation, startedAt, start); });
}

void KivDropActionToast::scheduleDismiss(quint64 generation, double after)
{
    // Timers are not cancelled. One that has been overtaken finds another generation and does
    // nothing.
    MainQueue::shared().after(after, this, [this, generation] {
        if (m_generation == generation && !m_hovering)
            fadeOut(generation, now(), std::nullopt);
    });
}

void KivDropActionToast::setHovering(bool hovering)
{
    if (hovering == m_hovering || !m_panel)
        return;
    m_hovering = hovering;
    // Voids the pending dismissal and any fade-out under way, so a toast that is already fading
    // comes back to full strength under the pointer.
    ++m_generation;
    if (m_panel->alpha() < 1)
        fade(1, 0.2, {});
    // Leaving resumes the original deadline with at least 1 second to go. For a 3 second toast,
    // leaving at 1 second keeps the remaining 2, while leaving at 2.5 gives 1 instead of 0.5.
    if (!hovering)
        scheduleDismiss(m_generation, std::max(m_dismissAt - now(), 1.0));
}

} // namespace quavelin
