/*
 * Shared base for the widget tests: a fixture that installs fakes for the clock, haptics and
 * settings and records sound cues, with helpers that render widgets and send them input events.
 * The events are delivered synchronously, so a test sends input, advances the queue and then reads
 * state or pixels.
 */
#pragma once

#include "platform/Platform.h"
#include "platform/UserDefaults.h"
#include "platform/fakes/FakeHapticPerformer.h"
#include "platform/fakes/ManualMainQueue.h"
#include "support/TestHome.h"
#include "ui/KivHaptics.h"
#include "ui/KivSoundCue.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHoverEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

// GoogleTest finds PrintTo by the argument's namespace, so these must sit in Qt's own, which the
// macros open when Qt is built with one.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QRectF& r, std::ostream* os) { *os << "QRectF(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")"; }
inline void PrintTo(const QPointF& p, std::ostream* os) { *os << "QPointF(" << p.x() << ", " << p.y() << ")"; }
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace quavelin::test {

// A temporary home with the manual clock, recorded haptics and sound cues,
// and in-memory settings.
class KitTest : public TestHome {
protected:
    void SetUp() override
    {
        // The base goes first: it resets the platform, which would drop the fakes if they were
        // installed before it.
        TestHome::SetUp();
        queue = &Platform::current().installNew<MainQueue, ManualMainQueue>();
        haptics = &Platform::current().installNew<HapticPerformer, FakeHapticPerformer>();
        defaults = &Platform::current().install<UserDefaults>(UserDefaults::inMemory());
        KivHaptics::resetThrottle();
        cues.clear();
        KivSoundCue::setPlayer([this](UISound s) { cues.push_back(s); });
    }
    void TearDown() override
    {
        // The player captures this fixture, so it must be removed before the fixture is destroyed.
        KivSoundCue::setPlayer({});
        TestHome::TearDown();
    }

    // These three point at services installed in SetUp and must not be used after the base's
    // TearDown resets the platform.
    ManualMainQueue* queue = nullptr;
    FakeHapticPerformer* haptics = nullptr;
    UserDefaults* defaults = nullptr;
    std::vector<UISound> cues;
};

// Renders a shown widget (its children and their effects included) onto a
// transparent or filled image of its size.
inline QImage render(QWidget& w, QColor background = Qt::transparent)
{
    QImage img(w.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(background);
    // DrawChildren without DrawWindowBackground leaves the given fill visible wherever the widget
    // paints nothing.
    w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

// Colour distance in 0...255 per channel.
inline int colourDistance(QColor a, QColor b)
{
    // The largest difference in one channel counts, not the sum: (10, 20, 30) and (12, 50, 30) are
    // 30 apart. Alpha is ignored.
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

inline void sendEnter(QWidget* w, QPointF local)
{
    QEnterEvent e(local, local, w->mapToGlobal(local));
    QCoreApplication::sendEvent(w, &e);
}

inline void sendLeave(QWidget* w)
{
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(w, &e);
}

inline void sendHoverMove(QWidget* w, QPointF local)
{
    const QPointF global = w->mapToGlobal(local);
    // Passes the same point as the old position, so the event carries no distance moved.
    QHoverEvent e(QEvent::HoverMove, local, global, local);
    QCoreApplication::sendEvent(w, &e);
}

// buttons holds what is down after the event. A plain move is thus a drag with the left button
// held; pass NoButton for a hover or a release.
inline void sendMouse(QWidget* w, QEvent::Type type, QPointF local, Qt::MouseButtons buttons = Qt::LeftButton)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, local, local, w->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace quavelin::test
