#pragma once

#include <QColor>
#include <QPainterPath>
#include <QSizeF>
#include <QWidget>

namespace quavelin {

// The dark frosted glass behind shelves, cards and menus, with the user's
// blur radius ("quavelinKivDropBlur", 14 points by default).
//
// X11 gives a window no blur of what lies behind it; a compositor that
// offers one (KWin's blur behind, picom's blur-background) is asked for it
// through the window's _KDE_NET_WM_BLUR_BEHIND_REGION, and without one the
// glass is its dark tint alone. The radius is kept and handed over at the
// same moments as the system blur takes it: at every settings change, once
// per new size, and after the glass joins a window.
namespace KivDropFrostedGlass {

inline constexpr const char* blurKey = "quavelinKivDropBlur";
inline constexpr double defaultBlur = 14;

struct Clip {
    enum Kind { rounded, roundedLeading, roundedTrailing, none, circle };
    Kind kind = none;
    double radius = 0;
    bool operator==(const Clip&) const = default;
};
inline Clip rounded(double r) { return {Clip::rounded, r}; }
inline Clip roundedLeading(double r) { return {Clip::roundedLeading, r}; }
inline Clip roundedTrailing(double r) { return {Clip::roundedTrailing, r}; }
inline Clip circle() { return {Clip::circle, 0}; }

// The radius as stored; any number is used as it stands.
double blurRadius();
// The corner radius the clip gets at a size: at most half the shorter side.
double cornerRadius(const Clip& clip, QSizeF size);
QPainterPath shape(const Clip& clip, QSizeF size);
// The tint of the glass itself (callers lay their own black over it).
QColor tint();
// Asks the compositor to blur behind `region` of the window (window
// coordinates), or to stop when the radius is 0 or less.
void requestBlur(QWidget* window, const QRect& region, double radius);

} // namespace KivDropFrostedGlass

class KivDropGlassView : public QWidget {
    Q_OBJECT
public:
    explicit KivDropGlassView(KivDropFrostedGlass::Clip clip = {}, QWidget* parent = nullptr);

    KivDropFrostedGlass::Clip clip() const { return m_clip; }
    void setClip(KivDropFrostedGlass::Clip clip);
    double appliedRadius() const { return m_blurRadius; }
    // How often the radius was handed to the window (tests count re-applications).
    int applications() const { return m_applications; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void applyBlur();

    KivDropFrostedGlass::Clip m_clip;
    double m_blurRadius = KivDropFrostedGlass::defaultBlur;
    QSizeF m_blurAppliedSize;
    int m_applications = 0;
};

} // namespace quavelin
