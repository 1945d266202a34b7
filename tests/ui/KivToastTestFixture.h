/*
 * Shared fixture for toast tests, which replaces the toast's surroundings with controllable ones.
 * SetUp installs a manual queue, a fake workspace, in-memory settings and two fake screens, and
 * then takes a new shared toast wired to record its reveals, haptics and shelf notifications.
 * Tests set the pointer or send synthetic mouse events, advance the queue, and then inspect the
 * toast's root view or the recorded values.
 */
#pragma once

#include "platform/NotificationCenter.h"
#include "platform/Platform.h"
#include "platform/UserDefaults.h"
#include "platform/fakes/FakeScreens.h"
#include "platform/fakes/FakeWorkspace.h"
#include "platform/fakes/ManualMainQueue.h"
#include "support/TestHome.h"
#include "ui/KivDropActionToast.h"
#include "ui/views/KivToastRootView.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

namespace quavelin::test {

// A presenter of its own on a manual clock, with a built-in 1440 × 900 screen
// and an external 2560 × 1440 one to its right, the pointer on the first.
class KivToastTest : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        // installNew returns a reference to the installed object; the fixture keeps its address to
        // steer the fake and does not delete it.
        queue = &Platform::current().installNew<MainQueue, ManualMainQueue>();
        workspace = &Platform::current().installNew<Workspace, FakeWorkspace>();
        Platform::current().install<UserDefaults>(UserDefaults::inMemory());
        ScreenInfo builtIn = FakeScreens::make(QStringLiteral("eDP-1"), QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875));
        builtIn.builtIn = true;
        ScreenInfo external = FakeScreens::make(QStringLiteral("HDMI-1"), QRectF(1440, 0, 2560, 1440), QRectF(1440, 40, 2560, 1400));
        screens = &Platform::current().installNew<Screens, FakeScreens>(QList<ScreenInfo>{builtIn, external});
        // Inside the first screen, which ends at x = 1440. Any x from there on, within the height,
        // puts the pointer on the external one.
        pointer = QPointF(700, 400);
        // Reads the member at each call, so a test moves the pointer by just assigning to it.
        KivDropActionToast::setPointerLocator([this] { return std::optional<QPointF>(pointer); });
        // The toast is reset only after the fakes and the locator are in place, so the shared()
        // call below finds them ready.
        KivDropActionToast::resetShared();
        toast = &KivDropActionToast::shared();
        toast->setRevealer([this](const QList<QUrl>& urls) { revealed += urls; });
        // With the toast as context object, the connection ends when the toast is destroyed.
        QObject::connect(toast, &KivDropActionToast::hapticPlayed, toast,
                         [this](KivDropActionToast::Haptic h) { haptics.push_back(h); });
        NotificationCenter::defaultCenter().observe(QString::fromLatin1(KivDropActionToast::shelvesChangedNotification),
                                                    nullptr, [this](const Notification&) { ++shelvesChanged; });
    }

    void TearDown() override
    {
        KivDropActionToast::resetShared();
        // The locator captures this fixture, so it has to be cleared before the fixture goes away.
        KivDropActionToast::setPointerLocator({});
        TestHome::TearDown();
    }

    void set(const char* key, const QVariant& value) { UserDefaults::standard().set(QString::fromLatin1(key), value); }

    KivToastRootView* root() const { return toast->currentRoot(); }
    // The panel may be null, which counts as not visible.
    bool visible() const { return toast->panel() && toast->panel()->isVisible(); }

    // The pointer, as the window system reports it to the toast.
    static void moveTo(QWidget* w, QPointF p)
    {
        QMouseEvent e(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers at once, so the effect can be checked as soon as this returns.
        QApplication::sendEvent(w, &e);
    }
    static void leave(QWidget* w)
    {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(w, &e);
    }
    static void click(KivToastRootView* r, const QString& control)
    {
        // A failed assertion leaves just this helper; the calling test runs on.
        ASSERT_FALSE(r->controlRect(control).isEmpty()) << control.toStdString();
        const QPointF p = r->controlRect(control).center();
        // The pointer arrives before the press, as with a real mouse, so hover state is up to
        // date. The control's position was read beforehand and is not read again if the move
        // shifts the layout.
        moveTo(r, p);
        QMouseEvent down(QEvent::MouseButtonPress, p, r->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(r, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, p, r->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(r, &up);
    }

    static QImage render(QWidget* w)
    {
        QImage img(w->size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        // Leaves out the window background, so pixels the widget does not paint stay transparent.
        w->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
        return img;
    }

    ManualMainQueue* queue = nullptr;
    FakeWorkspace* workspace = nullptr;
    FakeScreens* screens = nullptr;
    QPointF pointer;
    KivDropActionToast* toast = nullptr;
    std::vector<KivDropActionToast::Haptic> haptics;
    QList<QUrl> revealed;
    int shelvesChanged = 0;
};

} // namespace quavelin::test
