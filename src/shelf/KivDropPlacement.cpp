/*
 * Computes the scale, origin and screen of a shelf window from plain rectangles. The y axis grows
 * upwards, so QRectF's top() is the lower edge and bottom() the upper one throughout. Most spots
 * are worked out for the visible square and then turned into a window origin by taking off the
 * scaled inset, so the window's margins may reach past the visible frame. Only the two functions
 * at the end read the live screens, pointer and settings; the rest depend on their arguments
 * alone.
 */
#include "shelf/KivDropPlacement.h"

#include "platform/DragWatcher.h"
#include "platform/UserDefaults.h"

#include <algorithm>
#include <cmath>

namespace quavelin::KivDropPlacement {

// An unset or unknown setting falls through to topRight.
Location locationFrom(const QString& s)
{
    if (s == QLatin1String("topLeft"))
        return Location::topLeft;
    if (s == QLatin1String("bottomRight"))
        return Location::bottomRight;
    if (s == QLatin1String("bottomLeft"))
        return Location::bottomLeft;
    if (s == QLatin1String("center"))
        return Location::center;
    if (s == QLatin1String("cursor"))
        return Location::cursor;
    return Location::topRight;
}

// At scale 0.82 this is 439.52 × 308.32, rounded to 440 × 308.
QSizeF windowSize(double scale) { return {std::round(baseWidth * scale), std::round(baseHeight * scale)}; }

QRectF squareFrame(const QRectF& f, double s)
{
    return {f.x() + squareInsetX * s, f.y() + squareInsetY * s, squareSide * s, squareSide * s};
}

QPointF originForSquare(QPointF corner, double s) { return {corner.x() - squareInsetX * s, corner.y() - squareInsetY * s}; }

double displayScale(const QRectF& visible, bool builtIn)
{
    // A visible height of 1000 gives r ≈ 0.926 and a factor of about 0.843, which another display
    // caps at 0.82. A height of 800 would give 0.741, is raised to 0.78, and ends at about 0.71 on
    // either kind.
    const double r = std::clamp(visible.height() / 1080.0, 0.78, 1.0);
    const double factor = 0.91 * r;
    return builtIn ? factor : std::min(factor, 0.82);
}

bool isBuiltIn(const ScreenInfo& s) { return s.builtIn || s.number == 0; }

double displayScale(const ScreenInfo& s) { return displayScale(s.visibleFrame, isBuiltIn(s)); }

QPointF pointerOrigin(QPointF p, const QRectF& v, QSizeF size, double s)
{
    // m is the empty margin beside the square, the same on both sides (536 − 304 − 116 = 116). The
    // horizontal limits let that margin hang over the edge, while the vertical ones keep the whole
    // window inside. Halving the window height also centres the square, since 36 + 304 / 2 = 376 /
    // 2.
    const double m = squareInsetX * s;
    const double x = std::min(std::max(p.x() + 6 - m, v.left() + 4 - m), v.right() - size.width() + m - 4);
    const double y = std::min(std::max(p.y() - size.height() / 2, v.top() + 4), v.bottom() - size.height() - 4);
    return {x, y};
}

// QRectF's top() is the smaller y, which here is the bottom edge.
QPointF defaultOrigin(const QRectF& v, Location location, double s)
{
    const double side = squareSide * s;
    const double minX = v.left(), maxX = v.right(), minY = v.top(), maxY = v.bottom();
    QPointF corner;
    switch (location) {
    case Location::topLeft:
        corner = {minX + 14, maxY - 14 - side};
        break;
    case Location::bottomRight:
        corner = {maxX - 14 - side, minY + 14};
        break;
    case Location::bottomLeft:
        corner = {minX + 14, minY + 14};
        break;
    case Location::center:
        corner = {v.center().x() - side / 2, v.center().y() - side / 2};
        break;
    case Location::topRight:
    // No pointer is passed in here, so the cursor setting shares the top right spot.
    case Location::cursor:
        corner = {maxX - 14 - side, maxY - 14 - side};
        break;
    }
    return originForSquare(corner, s);
}

QPointF avoidOverlap(QPointF origin, const QRectF& v, double s, const QList<QRectF>& obstacles)
{
    if (obstacles.isEmpty())
        return origin;
    const double side = squareSide * s;
    // At scale 1 a step down is 324 points, which leaves 20 between two squares and so clears an
    // obstacle grown by 12. A step sideways is 404 and leaves 100.
    const double stepDown = 20 * s + side;
    const double stepSide = 100 * s + side;
    double x = origin.x(), y = origin.y();
    const double y0 = y;
    auto meets = [&](double ox, double oy) {
        const QRectF sq(ox + squareInsetX * s, oy + squareInsetY * s, side, side);
        return std::any_of(obstacles.begin(), obstacles.end(), [&](const QRectF& o) { return o.intersects(sq); });
    };
    // The search ends after twelve moves, and the spot reached by the last one is returned without
    // another test.
    for (int i = 0; i < 12; ++i) {
        if (!meets(x, y))
            break;
        const double squareX = x + squareInsetX * s;
        const double lowered = y - stepDown;
        // When the next step would put the square below the visible frame, the search returns to
        // its starting height one column over, towards the middle. With a frame 1000 high at scale
        // 1, a square starting at y 682 goes to 358, then 34; the next would be −290, so a new
        // column starts at 682.
        if (lowered + squareInsetY * s < v.top()) {
            x += (v.center().x() < squareX + side / 2) ? -stepSide : stepSide;
            y = y0;
        } else {
            y = lowered;
        }
    }
    return {x, y};
}

QPointF bringOrigin(QPointF p, const QRectF& v, double s)
{
    const double side = squareSide * s;
    // The square itself is held inside, not the window. The outer min is applied last, so in a
    // frame too small for both limits the right and upper ones win.
    const double cx = std::min(std::max(p.x() - side / 2, v.left() + 4), v.right() - side - 4);
    const double cy = std::min(std::max(p.y() - side / 2, v.top() + 4), v.bottom() - side - 4);
    return originForSquare({cx, cy}, s);
}

QPointF clampedOrigin(QPointF o, QSizeF size, const QRectF& v)
{
    // As in bringOrigin, the right and upper limits win when the window is too large for both.
    const double x = std::min(std::max(o.x(), v.left() - 30), v.right() - size.width() + 30);
    const double y = std::min(std::max(o.y(), v.top() - 30), v.bottom() - size.height() + 30);
    return {x, y};
}

bool sideOnLeft(const QRectF& sq, const QRectF& v, double s, bool currentlyLeft, std::optional<bool> forceLeft)
{
    // The square's centre as a fraction of the visible width, with max() keeping an empty frame
    // from dividing by zero. Between 0.4 and 0.6 the buttons stay on their present side, so they
    // don't flicker while a shelf is dragged across the middle.
    const double n = (sq.center().x() - v.left()) / std::max(v.width(), 1.0);
    const bool wanted = forceLeft ? *forceLeft : (currentlyLeft ? n > 0.4 : n > 0.6);
    const bool roomRight = v.right() - 2 >= sq.right() + sideRoom * s;
    const bool roomLeft = sq.left() - sideRoom * s >= v.left() + 2;
    // Even a forced side is only a wish: left is refused when only the right has room, and right
    // when only the left has. With room on neither side the wish decides.
    return roomRight ? (wanted && roomLeft) : (wanted || roomLeft);
}

std::optional<ScreenInfo> screenHolding(QPointF origin, const QList<ScreenInfo>& screens)
{
    const QRectF probe(origin, QSizeF(300, 300));
    std::optional<ScreenInfo> best;
    double bestArea = 0;
    bool bestMeets = false;
    for (const ScreenInfo& s : screens) {
        const QRectF overlap = s.visibleFrame.intersected(probe);
        const double area = overlap.isValid() ? overlap.width() * overlap.height() : 0;
        // The first screen is taken even with no overlap, so bestMeets has to tell a real hit from
        // a mere first place. On equal areas the earlier screen stays.
        if (!best || area > bestArea) {
            best = s;
            bestArea = area;
            bestMeets = s.visibleFrame.intersects(probe);
        }
    }
    if (!best || !bestMeets)
        return std::nullopt;
    return best;
}

std::optional<ScreenInfo> screenContaining(QPointF p, const QList<ScreenInfo>& screens)
{
    for (const ScreenInfo& s : screens) {
        // With two screens side by side that meet at x 1920, a point at 1920 belongs to the right
        // one only.
        const QRectF& f = s.frame;
        // QRectF's bottom() is the larger y, which here is the top edge.
        if (p.x() >= f.left() && p.x() < f.right() && p.y() > f.top() && p.y() <= f.bottom())
            return s;
    }
    return std::nullopt;
}

std::optional<ScreenInfo> dockScreen(const QList<ScreenInfo>& screens)
{
    std::optional<ScreenInfo> best;
    double bestInset = 0.5;
    for (const ScreenInfo& s : screens) {
        const double bottom = s.visibleFrame.top() - s.frame.top();
        const double left = s.visibleFrame.left() - s.frame.left();
        const double right = s.frame.right() - s.visibleFrame.right();
        // The gap at the upper edge is left out, or a menu bar would count as a dock. A visible
        // frame that starts 48 points above the screen's lower edge gives an inset of at least 48.
        const double inset = std::max({bottom, left, right});
        if (inset > bestInset) {
            best = s;
            bestInset = inset;
        }
    }
    return best;
}

// Both orders end in the first screen, so the result is empty only when the list is.
std::optional<ScreenInfo> screenForNewShelf(const QList<ScreenInfo>& screens, QPointF pointer, const QString& setting)
{
    const auto pointerScreen = [&] { return screenContaining(pointer, screens); };
    const auto first = [&]() -> std::optional<ScreenInfo> { return screens.isEmpty() ? std::nullopt : std::optional(screens.first()); };
    if (setting == QLatin1String("dock")) {
        if (auto d = dockScreen(screens))
            return d;
        if (auto p = pointerScreen())
            return p;
        return first();
    }
    if (auto p = pointerScreen())
        return p;
    if (auto d = dockScreen(screens))
        return d;
    return first();
}

std::optional<ScreenInfo> currentScreenForNewShelf()
{
    return screenForNewShelf(Screens::shared().screens(), DragWatcher::shared().pointerLocation(),
                             UserDefaults::standard().stringOr(QStringLiteral("quavelinKivDropScreen"), QString()));
}

Location currentLocation() { return locationFrom(UserDefaults::standard().stringOr(QStringLiteral("quavelinKivDropLocation"), QString())); }

} // namespace quavelin::KivDropPlacement
