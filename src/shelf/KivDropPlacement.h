#pragma once

#include "platform/Screens.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace quavelin {

// Where shelves go: pure functions over screen rectangles in bottom-left
// global coordinates. A shelf window is 536 × 376 points times its scale;
// its square (the visible body) has side 304 × scale with its lower-left
// corner at the window origin plus (116, 36) × scale.
namespace KivDropPlacement {

inline constexpr double baseWidth = 536;
inline constexpr double baseHeight = 376;
inline constexpr double squareSide = 304;
inline constexpr double squareInsetX = 116;
inline constexpr double squareInsetY = 36;
inline constexpr double sideRoom = 80; // side buttons beside the square
inline constexpr double noScreenScale = 0.91;

enum class Location { topRight, topLeft, bottomRight, bottomLeft, center, cursor };
Location locationFrom(const QString& setting);

// round(536 × s) by round(376 × s), halves away from zero.
QSizeF windowSize(double scale);
QRectF squareFrame(const QRectF& windowFrame, double scale);
QPointF originForSquare(QPointF squareCorner, double scale);

// 0.91 × (visible height / 1080 clamped to 0.78…1), capped at 0.82 off the built-in display.
double displayScale(const QRectF& visibleFrame, bool builtIn);
double displayScale(const ScreenInfo& screen);
// A display whose number is unknown counts as built in.
bool isBuiltIn(const ScreenInfo& screen);

// The square 6 points right of P, centred on it vertically, 4 points inside V.
QPointF pointerOrigin(QPointF pointer, const QRectF& visibleFrame, QSizeF windowSize, double scale);
// The default spot of a new shelf: the square 14 points from V's edges.
QPointF defaultOrigin(const QRectF& visibleFrame, Location location, double scale);
// Steps a new window's square off the obstacles (other shelves' squares grown by 12).
QPointF avoidOverlap(QPointF origin, const QRectF& visibleFrame, double scale, const QList<QRectF>& obstacles);
// The square centred on P, 4 points inside V.
QPointF bringOrigin(QPointF pointer, const QRectF& visibleFrame, double scale);
// The origin moved so the window stands at most 30 points past V.
QPointF clampedOrigin(QPointF origin, QSizeF size, const QRectF& visibleFrame);

// Whether the side buttons go left of the square, given where they are now.
bool sideOnLeft(const QRectF& square, const QRectF& visibleFrame, double scale, bool currentlyLeft,
                std::optional<bool> forceLeft = std::nullopt);

// The screen whose visible frame overlaps a 300-point square at the origin the most.
std::optional<ScreenInfo> screenHolding(QPointF origin, const QList<ScreenInfo>& screens);
// The first screen whose frame holds the point: its left and top edges
// belong to it, its right and bottom edges do not.
std::optional<ScreenInfo> screenContaining(QPointF point, const QList<ScreenInfo>& screens);
// The screen whose visible frame leaves the most room at the bottom, left
// or right (where a dock or taskbar sits), more than half a point; none when
// no screen leaves any.
std::optional<ScreenInfo> dockScreen(const QList<ScreenInfo>& screens);
// Where a new shelf opens: with the "quavelinKivDropScreen" setting "dock" the
// dock's screen, else the pointer's, else the first; otherwise the
// pointer's, else the dock's, else the first.
std::optional<ScreenInfo> screenForNewShelf(const QList<ScreenInfo>& screens, QPointF pointer, const QString& screenSetting);

// The same questions asked of the current screens, pointer and settings.
std::optional<ScreenInfo> currentScreenForNewShelf();
Location currentLocation();

} // namespace KivDropPlacement

} // namespace quavelin
