/*
 * Holds the drawing pieces that the toasts share: fonts, capsule shapes, wrapped text, the glass
 * background, the progress bar and the outcome lines. The paint functions draw into a painter they
 * are given, so a toast can use them without a child widget, and each paintEvent calls the same
 * code for use as a real widget. Text helpers also measure when given a null painter, which keeps
 * measured and drawn heights equal. Only KivProgressLine changes over time: setFraction() starts a
 * slide, tick() asks for repaints, and shownFraction() works out the value from the clock.
 */
#include "ui/views/KivToastPieces.h"

#include "platform/MainQueue.h"
#include "ui/KivTheme.h"
#include "ui/SFSymbol.h"
#include "ui/KivVibrancyBackground.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace quavelin {

namespace KivToastType {

QFont font(int pixelSize, QFont::Weight weight)
{
    QFont f(QStringLiteral("Inter"));
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

QPainterPath capsule(const QRectF& r)
{
    QPainterPath path;
    // Half the shorter side rounds the ends fully: a bar of 356 by 5 gets a radius of 2.5.
    const double radius = std::min(r.width(), r.height()) / 2;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// Returns the height of the lines used, at most maxLines, and draws them only if there is a
// painter. The font's height is the step for each line, so two lines of 15 give 30 whether drawn
// or measured.
double drawWrapped(QPainter* p, const QString& text, const QFont& font, const QPointF& topLeft, double width,
                   int maxLines)
{
    if (text.isEmpty() || maxLines <= 0)
        return 0;
    const QFontMetricsF fm(font);
    QString laid = text;
    // QTextLayout breaks lines at the Unicode line separator, not at a newline. One character
    // replaces one, so positions stay the same.
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laid, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    struct Line {
        int start;
        int length;
    };
    QList<Line> lines;
    bool more = false;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // One line beyond the limit is laid out just to learn that text is left over; it isn't
        // stored.
        if (lines.size() == maxLines) {
            more = true;
            break;
        }
        lines.push_back({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    const double lineHeight = fm.height();
    if (p) {
        p->save();
        p->setFont(font);
        for (int i = 0; i < lines.size(); ++i) {
            QString piece = laid.mid(lines[i].start, lines[i].length);
            // The last line takes all the remaining text, not just its own part, so that the
            // elision has something to cut. Separators become spaces because that rest may span
            // several lines.
            if (i == lines.size() - 1 && more)
                piece = fm.elidedText(laid.mid(lines[i].start).replace(QChar::LineSeparator, QLatin1Char(' ')),
                                      Qt::ElideRight, width);
            piece.remove(QChar::LineSeparator);
            p->drawText(QRectF(topLeft.x(), topLeft.y() + i * lineHeight, width, lineHeight),
                        Qt::AlignLeft | Qt::AlignVCenter, piece);
        }
        p->restore();
    }
    return lines.size() * lineHeight;
}

} // namespace KivToastType

void KivToastGlass::paint(QPainter& p, const QRectF& rect)
{
    const QPainterPath shape = KivToastType::capsule(rect);
    KivVibrancyBackground::paint(p, shape);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Darkens the vibrancy by about half, so it has to come after it.
    p.fillPath(shape, QColor(0, 0, 0, 128));
    p.restore();
}

void KivToastGlass::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(p, rect());
}

KivProgressLine::KivProgressLine(std::optional<double> fraction, QColor color, QColor track, QWidget* parent)
    : QWidget(parent), m_target(fraction), m_color(color), m_track(track)
{
}

void KivProgressLine::setFraction(std::optional<double> fraction)
{
    // Setting the same target again must not restart a slide that is under way.
    if (fraction == m_target)
        return;
    // Only a known fraction moving to another one slides; the still bar of an
    // unknown fraction is a different look and changes at once.
    const std::optional<double> shown = shownFraction();
    if (fraction && shown) {
        m_from = shown;
        m_animationStart = MainQueue::shared().now();
    } else {
        m_from.reset();
        m_animationStart = -1;
    }
    m_target = fraction;
    // m_ticking allows one chain of ticks at a time. If a tick is still pending, it picks up the
    // new slide, and a second chain would only double the repaints.
    if (isAnimating() && !m_ticking) {
        m_ticking = true;
        MainQueue::shared().after(1.0 / 60, this, [this] { tick(); });
    }
    update();
    emit needsRedraw();
}

bool KivProgressLine::isAnimating() const
{
    return m_from && m_target && m_animationStart >= 0
        && MainQueue::shared().now() - m_animationStart < animationSeconds;
}

std::optional<double> KivProgressLine::shownFraction() const
{
    // Outside a slide the target is returned as it was set, not limited to 0 to 1; paint() does
    // that.
    if (!isAnimating())
        return m_target;
    // The clock is read again after isAnimating(), so t can come out just past 1; the clamp below
    // covers that.
    const double t = (MainQueue::shared().now() - m_animationStart) / animationSeconds;
    static const QEasingCurve curve = KivCurve::feedback(animationSeconds).easing();
    const double from = std::clamp(*m_from, 0.0, 1.0), to = std::clamp(*m_target, 0.0, 1.0);
    return from + (to - from) * curve.valueForProgress(std::clamp(t, 0.0, 1.0));
}

void KivProgressLine::tick()
{
    // Repaint before the check: the tick that finds the slide over still has to show the exact
    // target.
    update();
    emit needsRedraw();
    if (isAnimating())
        MainQueue::shared().after(1.0 / 60, this, [this] { tick(); });
    else
        m_ticking = false;
}

void KivProgressLine::paint(QPainter& p, const QRectF& r, std::optional<double> fraction, const QColor& color,
                            const QColor& track)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath groove = KivToastType::capsule(r);
    // Intersecting keeps a clip the caller has set, and the groove's round ends also cut the fill.
    p.setClipPath(groove, Qt::IntersectClip);
    p.fillPath(groove, track);
    const double h = r.height(), w = r.width();
    if (!fraction) {
        QColor c = color;
        // An unknown fraction shows as a still, paler piece over the first 30 percent, 106.8 of a
        // width of 356.
        c.setAlphaF(float(color.alphaF() * 0.78));
        p.fillPath(KivToastType::capsule(QRectF(r.left(), r.top(), 0.3 * w, h)), c);
    } else {
        const double f = std::clamp(*fraction, 0.0, 1.0);
        // The fill is never narrower than it is high, so it keeps its round shape. On a bar of 356
        // by 5, a fraction of 0.01 would be 3.56 wide and is drawn 5 wide; 0 also shows as a dot.
        p.fillPath(KivToastType::capsule(QRectF(r.left(), r.top(), std::max(h, w * f), h)), color);
    }
    p.restore();
}

void KivProgressLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(p, rect(), shownFraction(), m_color, m_track);
}

KivDropOutcomeLines::KivDropOutcomeLines(KivDropOutcome outcome, QWidget* parent)
    : QWidget(parent), m_outcome(std::move(outcome))
{
}

// Stacks up to two lines, done above failed, and returns their height; an empty list gives no
// line, and two empty lists give 0. With lines of 15 the total is 15 + 3 + 15 = 33.
double KivDropOutcomeLines::paint(QPainter* p, const KivDropOutcome& outcome, const QPointF& topLeft, double width)
{
    struct Line {
        QString symbol;
        QString summary;
        QString word;
        QColor color;
    };
    QList<Line> lines;
    if (!outcome.done.isEmpty())
        lines.push_back({QStringLiteral("checkmark.circle.fill"), KivDropOutcome::summary(outcome.done),
                         outcome.doneWord, KivTheme::green});
    if (!outcome.failed.isEmpty())
        lines.push_back({QStringLiteral("xmark.octagon.fill"), KivDropOutcome::summary(outcome.failed),
                         outcome.failedWord, KivTheme::red});

    const QFont bold = KivToastType::font(12, QFont::Bold);
    const QFont regular = KivToastType::font(12, QFont::Normal);
    const double lineHeight = std::max(QFontMetricsF(bold).height(), 11.0);
    double y = topLeft.y();
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            y += 3;
        const Line& line = lines[i];
        if (p) {
            p->save();
            p->setPen(line.color);
            SFSymbol::draw(*p, line.symbol, QRectF(topLeft.x(), y + (lineHeight - 11) / 2, 11, 11), line.color,
                           QFont::Bold);
            const double textX = topLeft.x() + 11 + 5;
            const double room = std::max(0.0, width - 11 - 5);
            const QRectF box(textX, y, room, lineHeight);
            p->setClipRect(box, Qt::IntersectClip);
            const QFontMetricsF fb(bold), fr(regular);
            const QString rest = QLatin1Char(' ') + line.word;
            // Each part is measured in the font it is drawn in, bold for the names and regular for
            // the word.
            if (fb.horizontalAdvance(line.summary) + fr.horizontalAdvance(rest) <= room) {
                p->setFont(bold);
                p->drawText(box, Qt::AlignLeft | Qt::AlignVCenter, line.summary);
                p->setFont(regular);
                p->drawText(box.adjusted(fb.horizontalAdvance(line.summary), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                            rest);
            } else {
                // One line, cut in the middle; the part left of the cut that
                // belongs to the names stays bold.
                const QString full = line.summary + rest;
                const QString cut = fr.elidedText(full, Qt::ElideMiddle, room);
                const qsizetype ellipsis = cut.indexOf(QChar(0x2026));
                // Without an ellipsis the whole summary is bold; this happens when the text fits
                // in the regular font but not with bold names. Otherwise the nearer end counts:
                // for a summary of 30 characters, a cut at 18 leaves 18 bold, and a cut at 35,
                // inside the word, leaves 30.
                const qsizetype boldLength =
                    ellipsis < 0 ? line.summary.size() : std::min<qsizetype>(line.summary.size(), ellipsis);
                const QString head = cut.left(boldLength);
                p->setFont(bold);
                p->drawText(box, Qt::AlignLeft | Qt::AlignVCenter, head);
                p->setFont(regular);
                p->drawText(box.adjusted(fb.horizontalAdvance(head), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                            cut.mid(boldLength));
            }
            p->restore();
        }
        // Stands outside the painter check, so that measuring advances just as drawing does.
        y += lineHeight;
    }
    return y - topLeft.y();
}

// Rounded up so that a fractional height doesn't cut off the last line.
QSize KivDropOutcomeLines::sizeHint() const { return QSize(240, int(std::ceil(height(m_outcome)))); }

void KivDropOutcomeLines::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paint(&p, m_outcome, QPointF(0, 0), width());
}

} // namespace quavelin
