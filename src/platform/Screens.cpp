/*
 * Describes the connected screens in bottom-left coordinates and signals when they change. Each
 * query asks Qt afresh and converts through ScreenGeometry, so nothing is cached and earlier
 * ScreenInfo copies do not follow later changes. Without a QGuiApplication there are no screens
 * and no change signals.
 */
#include "platform/Screens.h"

#include "platform/Platform.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace quavelin {

Screens& Screens::shared() { return Platform::current().service<Screens>(); }

std::unique_ptr<Screens> Screens::makeDefault() { return std::make_unique<QtScreens>(); }

std::optional<ScreenInfo> Screens::screenContaining(QPointF p) const
{
    for (const ScreenInfo& s : screens()) {
        const QRectF& f = s.frame;
        // Right and top edges are excluded, so neighbours do not both claim a border: with frames
        // starting at x 0 and 1920, the first 1920 wide, x = 1920 belongs to the second.
        if (p.x() >= f.left() && p.x() < f.left() + f.width() && p.y() >= f.top() && p.y() < f.top() + f.height())
            return s;
    }
    return std::nullopt;
}

std::optional<ScreenInfo> Screens::info(const QScreen* screen) const
{
    if (!screen)
        return std::nullopt;
    for (const ScreenInfo& s : screens())
        if (s.name == screen->name())
            return s;
    return std::nullopt;
}

QtScreens::QtScreens()
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        auto wire = [this](QScreen* s) {
            connect(s, &QScreen::geometryChanged, this, &Screens::screensChanged);
            connect(s, &QScreen::availableGeometryChanged, this, &Screens::screensChanged);
        };
        for (QScreen* s : app->screens())
            wire(s);
        // Screens plugged in later need the same two connections, or their geometry changes would
        // go unnoticed.
        connect(app, &QGuiApplication::screenAdded, this, [this, wire](QScreen* s) {
            wire(s);
            emit screensChanged();
        });
        connect(app, &QGuiApplication::screenRemoved, this, &Screens::screensChanged);
        connect(app, &QGuiApplication::primaryScreenChanged, this, &Screens::screensChanged);
    }
}

ScreenGeometry QtScreens::geometry() const
{
    QScreen* primary = QGuiApplication::primaryScreen();
    return ScreenGeometry{primary ? QRectF(primary->geometry()) : QRectF(0, 0, 0, 0)};
}

QList<ScreenInfo> QtScreens::screens() const
{
    QList<ScreenInfo> out;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return out;
    const ScreenGeometry g = geometry();
    QList<QScreen*> list = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    // The primary screen goes first, which gives it number 1 and makes it the fallback in
    // mainScreen().
    if (primary && list.removeOne(primary))
        list.prepend(primary);
    quint32 n = 1;
    for (QScreen* s : list) {
        ScreenInfo info;
        info.name = s->name();
        // The flip uses the primary's height: beside a 1080-high primary at the origin, a 720-high
        // screen at Qt y 0 gets y = 1080 - 720 = 360.
        info.frame = g.fromQt(QRectF(s->geometry()));
        info.visibleFrame = g.fromQt(QRectF(s->availableGeometry()));
        info.scale = s->devicePixelRatio();
        info.number = n++;
        // Laptop panels are named eDP or LVDS by the X server.
        info.builtIn = s->name().startsWith(QLatin1String("eDP")) || s->name().startsWith(QLatin1String("LVDS"));
        out << info;
    }
    return out;
}

std::optional<ScreenInfo> QtScreens::mainScreen() const
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return std::nullopt;
    // The screen with the focused window comes first; with no such window, or no match by name,
    // the first in the list is used.
    if (QWindow* w = QGuiApplication::focusWindow())
        if (auto i = info(w->screen()))
            return i;
    const auto all = screens();
    if (all.isEmpty())
        return std::nullopt;
    return all.first();
}

} // namespace quavelin
