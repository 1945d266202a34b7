#pragma once

#include "ui/KivToastKind.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QRectF>
#include <QWidget>

#include <optional>

class QPainter;
class QPainterPath;

namespace quavelin {

// Fonts and shapes every toast shares.
namespace KivToastType {
QFont font(int pixelSize, QFont::Weight weight);
inline QFont title() { return font(14, QFont::Bold); }
inline QFont detail() { return font(12, QFont::Medium); }
inline QColor detailColor() { return QColor(255, 255, 255, 184); } // white at 0.72
// A capsule: fully rounded ends on the shorter side.
QPainterPath capsule(const QRectF& rect);
// Lays the text out in at most `maxLines` lines of `width`, the last one cut
// at its tail; returns the height taken. Draws when a painter is given.
double drawWrapped(QPainter* painter, const QString& text, const QFont& font, const QPointF& topLeft, double width,
                   int maxLines);
} // namespace KivToastType

// The card's background: the translucent backdrop under black at 0.5,
// clipped to a capsule.
class KivToastGlass : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    static void paint(QPainter& painter, const QRectF& rect);

protected:
    void paintEvent(QPaintEvent*) override;
};

// A progress bar: a groove with a filled capsule from the leading edge. A
// known fraction of 0 still shows a round dot as wide as the bar is high.
class KivProgressLine : public QWidget {
    Q_OBJECT
public:
    KivProgressLine(std::optional<double> fraction, QColor color, QColor track, QWidget* parent = nullptr);

    // Changes of a known fraction move the fill over the shelves' hover
    // animation (0.24 s, eased at both ends).
    void setFraction(std::optional<double> fraction);
    std::optional<double> fraction() const { return m_target; }
    // The fraction drawn now, part way through an animation.
    std::optional<double> shownFraction() const;
    bool isAnimating() const;

    // Draws the bar for an already animated fraction.
    static void paint(QPainter& painter, const QRectF& rect, std::optional<double> fraction, const QColor& color,
                      const QColor& track);
    static constexpr double animationSeconds = 0.24;

signals:
    void needsRedraw();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void tick();

    std::optional<double> m_target;
    std::optional<double> m_from;
    double m_animationStart = -1;
    QColor m_color;
    QColor m_track;
    bool m_ticking = false;
};

// Up to two lines: what was done, in green, and what failed, in red.
class KivDropOutcomeLines : public QWidget {
    Q_OBJECT
public:
    explicit KivDropOutcomeLines(KivDropOutcome outcome, QWidget* parent = nullptr);

    // Draws the lines at the top-left of a column `width` wide; returns the height taken.
    static double paint(QPainter* painter, const KivDropOutcome& outcome, const QPointF& topLeft, double width);
    static double height(const KivDropOutcome& outcome) { return paint(nullptr, outcome, {}, 0); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    KivDropOutcome m_outcome;
};

} // namespace quavelin
