/*
 * Paints a toast whose symbol, rim and bar show how much of a timed hold has passed. No progress
 * is stored: each repaint reads the main queue's clock, and progress() turns it into a share that
 * countdownColor() and barShare() map to colour and bar length. The frame timer only asks for
 * repaints and runs between showEvent and hideEvent. Reaching 1 triggers nothing here; the toast
 * stays red and full until it is hidden.
 */
#include "ui/views/KivDropHoldToastRoot.h"

#include "platform/MainQueue.h"
#include "ui/KivTheme.h"
#include "ui/SFSymbol.h"
#include "ui/views/KivToastPieces.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quavelin {

namespace {
constexpr double padding = 22;
constexpr double spacing = 14;
} // namespace

KivDropHoldToastRoot::KivDropHoldToastRoot(QString title, QString detail, double start, double seconds,
                                           double displayScale, QWidget* parent)
    : KivToastRootView(displayScale, false, parent), m_title(std::move(title)), m_detail(std::move(detail)), m_start(start),
      m_seconds(seconds)
{
    setObjectName(QStringLiteral("KivDropHoldToastRoot"));
    m_frames.setInterval(16);
    m_frames.setTimerType(Qt::PreciseTimer);
    connect(&m_frames, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

double KivDropHoldToastRoot::progress(double now) const
{
    // With a start of 10 and 2 seconds, a clock of 10.5 gives 0.25. Zero seconds gives 0/0 at the
    // start itself, a NaN that std::clamp would let through, hence the check; after that it gives
    // infinity, which clamps to 1.
    const double p = (now - m_start) / m_seconds;
    if (std::isnan(p))
        return 0;
    return std::clamp(p, 0.0, 1.0);
}

QColor KivDropHoldToastRoot::countdownColor(double p)
{
    // Each half is stretched to a full blend: 0.25 lies midway between green and gold, 0.75 midway
    // between gold and red. Both branches give gold at 0.5, so the colour doesn't jump.
    if (p < 0.5)
        return blend(KivTheme::green, KivTheme::gold, 2 * p);
    return blend(KivTheme::gold, KivTheme::red, 2 * (p - 0.5));
}

double KivDropHoldToastRoot::barShare(double p)
{
    // The weights add up to 1, so 0, 0.5 and 1 map to themselves, while 0.25 gives about 0.234.
    return 0.85 * p + 0.15 * (1 - std::cos(std::numbers::pi * p)) / 2;
}

QColor KivDropHoldToastRoot::blend(const QColor& a, const QColor& b, double t)
{
    // An invalid colour counts as white.
    const QColor from = a.isValid() ? a.toRgb() : QColor(Qt::white);
    const QColor to = b.isValid() ? b.toRgb() : QColor(Qt::white);
    const double k = std::clamp(std::isnan(t) ? 0.0 : t, 0.0, 1.0);
    auto mix = [k](double x, double y) { return x + (y - x) * k; };
    QColor out;
    out.setRgbF(float(mix(from.redF(), to.redF())), float(mix(from.greenF(), to.greenF())),
                float(mix(from.blueF(), to.blueF())), float(mix(from.alphaF(), to.alphaF())));
    return out;
}

QColor KivDropHoldToastRoot::rimColor() const
{
    QColor c = countdownColor(progress(MainQueue::shared().now()));
    c.setAlphaF(0.85f);
    return c;
}

void KivDropHoldToastRoot::paintRow(QPainter& p)
{
    const double now = MainQueue::shared().now();
    const double share = progress(now);
    const QColor c = countdownColor(share);
    const double mid = cardHeight / 2;

    const QRectF symbol(padding, mid - 13, 26, 26);
    SFSymbol::draw(p, QStringLiteral("xmark.bin.fill"), symbol.adjusted(3, 3, -3, -3), c, QFont::Bold);

    const double left = symbol.right() + spacing;
    // On the 440 wide card the text starts at 62 and gets 356.
    const double width = cardSize().width() - padding - left;
    const QFont tf = KivToastType::title(), df = KivToastType::detail();
    const QFontMetricsF tm(tf), dm(df);
    const double height = tm.height() + 6 + dm.height() + 6 + 5;
    double y = mid - height / 2 - 1.25;
    p.setFont(tf);
    p.setPen(Qt::white);
    p.drawText(QRectF(left, y, width, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               tm.elidedText(m_title, Qt::ElideRight, width));
    y += tm.height() + 6;
    p.setFont(df);
    p.setPen(KivToastType::detailColor());
    p.drawText(QRectF(left, y, width, dm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               dm.elidedText(m_detail, Qt::ElideMiddle, width));
    y += dm.height() + 6;
    // Drawn like the progress bar, without its animation.
    KivProgressLine::paint(p, QRectF(left, y, width, 5), barShare(share), c, KivTheme::white(0.14));
}

void KivDropHoldToastRoot::showEvent(QShowEvent* event)
{
    m_frames.start();
    KivToastRootView::showEvent(event);
}

void KivDropHoldToastRoot::hideEvent(QHideEvent* event)
{
    m_frames.stop();
    KivToastRootView::hideEvent(event);
}

} // namespace quavelin
