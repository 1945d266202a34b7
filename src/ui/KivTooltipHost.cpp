/*
 * Draws a window root's tooltip bubble and keeps it placed as the tip or the root changes. A store
 * signal runs storeChanged, which measures the tip's text and asks for a repaint; paintEvent then
 * takes side, position and arrow from place and paints shadow, fill, outline and text. The
 * measurement carries its tip's id, so a height taken for one tip isn't used for another. install
 * creates the store before the host, because the host connects to it while being built.
 */
#include "ui/KivTooltipHost.h"

#include "ui/KivEnvironment.h"
#include "ui/KivTheme.h"
#include "ui/KivTooltipCallout.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace quavelin {

KivTooltipHost::KivTooltipHost(KivTooltipStore* store, double margin, double gap, double arrowHeight,
                               const QColor& bubbleColor, QWidget* root)
    : QWidget(root), m_store(store), m_margin(margin), m_gap(gap), m_arrowHeight(arrowHeight), m_bubbleColor(bubbleColor)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QString());
    setGeometry(root->rect());
    root->installEventFilter(this);
    connect(store, &KivTooltipStore::activeChanged, this, &KivTooltipHost::storeChanged);
    raise();
}

double KivTooltipHost::bubbleWidth(double hostWidth, double margin)
{
    // The minimum wins over the margins: a host 100 wide with margin 18 leaves 64, yet the bubble
    // gets 120. A host 400 wide leaves 364, which is capped at 270.
    const double maxWidth = std::max(hostWidth - 2 * margin, bubbleMinWidth);
    return std::min(maxWidth, bubbleMaxWidth);
}

QFont KivTooltipHost::textFont() { return KivTheme::font(12, QFont::Medium); }

double KivTooltipHost::textBlockHeight(const QString& text, double width)
{
    const QFontMetricsF fm(textFont());
    const double textWidth = std::max(1.0, width - 2 * textPadding);
    const QRectF r = fm.boundingRect(QRectF(0, 0, textWidth, 1e6), Qt::TextWordWrap | Qt::AlignLeft, text);
    return std::ceil(r.height()) + 2 * textPadding;
}

KivTooltipHost::Placement KivTooltipHost::place(QSizeF host, const KivTooltipStore::Tip& tip,
                                                const KivTooltipMeasurement& measured, double margin, double gap,
                                                double arrowHeight)
{
    const double W = host.width(), H = host.height();
    Placement out;
    const double w = bubbleWidth(W, margin);
    double h = estimatedHeight;
    out.opacity = 0;
    // Without a height for this very tip, the estimate still yields a frame, but the opacity stays
    // 0 and paintEvent draws nothing.
    if (measured.id == tip.id && measured.height > 0) {
        h = measured.height;
        out.opacity = 1;
    }
    const double needed = h + gap + arrowHeight;
    const double spaceAbove = tip.control.top() - margin;
    const double spaceBelow = H - tip.control.bottom() - margin;
    // Above is preferred when it fits; if neither side fits, the roomier one wins, and a tie goes
    // above. With height 80, gap 6 and arrow 9, 95 is needed: a control at 60 to 84 in a 600-high
    // host, margin 18, has 42 above and 498 below, so the bubble goes below.
    const bool above = spaceAbove >= needed || (needed > spaceBelow && spaceAbove >= spaceBelow);

    const double x = std::min(std::max(margin, W - margin - w), std::max(margin, tip.control.center().x() - w / 2));
    double top = above ? tip.control.top() - gap - arrowHeight - h : tip.control.bottom() + gap + arrowHeight;
    top = std::min(std::max(margin, H - margin - h), std::max(margin, top));
    // 28 is the corner radius plus 12, the same limit the callout applies to its arrow, so the tip
    // isn't shifted again there.
    out.arrowX = std::min(std::max(28.0, w - 28), std::max(28.0, tip.pointer.x() - x));
    out.pointsDown = above;
    out.bodyHeight = h;
    out.frame = QRectF(x, above ? top : top - arrowHeight, w, h + arrowHeight);
    return out;
}

std::optional<KivTooltipHost::Placement> KivTooltipHost::placement() const
{
    if (!m_store || !m_store->active())
        return std::nullopt;
    return place(size(), *m_store->active(), m_measured, m_margin, m_gap, m_arrowHeight);
}

void KivTooltipHost::storeChanged()
{
    // The bubble's text is measured at once, so a new tip is drawn at its
    // real height from its first frame.
    if (m_store && m_store->active()) {
        const auto& tip = *m_store->active();
        m_measured = {tip.id, textBlockHeight(tip.text, bubbleWidth(width(), m_margin))};
        raise();
    }
    update();
}

bool KivTooltipHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        // A new root width can change the bubble's width and so its line breaks, which makes the
        // old height stale.
        storeChanged();
    } else if (watched == parentWidget() && event->type() == QEvent::ChildAdded) {
        raise();
    }
    return false;
}

void KivTooltipHost::paintEvent(QPaintEvent*)
{
    const auto pl = placement();
    if (!pl || pl->opacity <= 0)
        return;
    const auto& tip = *m_store->active();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(pl->opacity);
    const KivTooltipCallout callout{pl->pointsDown, pl->arrowX, m_arrowHeight, cornerRadius};
    const QPainterPath shape = callout.path(pl->frame);

    // The shadow is rebuilt when the frame, side or arrow position differs from the cached one;
    // other repaints reuse the image.
    if (m_shadow.isNull() || m_shadowFrame != pl->frame || m_shadowPointsDown != pl->pointsDown || m_shadowArrowX != pl->arrowX) {
        m_shadow = KivBlur::shapeShadow(shape, KivTheme::black(0.55), 12, QPointF(0, 5), devicePixelRatioF());
        m_shadowFrame = pl->frame;
        m_shadowPointsDown = pl->pointsDown;
        m_shadowArrowX = pl->arrowX;
    }
    p.drawImage(m_shadow.origin, m_shadow.image);
    p.fillPath(shape, m_bubbleColor);
    QPen pen(KivTheme::white(0.48), 1.25, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    p.strokePath(shape, pen);

    QRectF text = QRectF(pl->frame.left(), pl->frame.top() + (pl->pointsDown ? 0 : m_arrowHeight), pl->frame.width(), pl->bodyHeight)
                      .adjusted(textPadding, textPadding, -textPadding, -textPadding);
    p.setFont(textFont());
    p.setPen(Qt::white);
    p.drawText(text, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, tip.text);
}

KivTooltips KivTooltips::install(QWidget* root)
{
    KivTooltips t;
    t.store = new KivTooltipStore(root);
    t.host = new KivTooltipHost(t.store, margin, gap, arrowHeight, bubbleColor(), root);
    KivEnvironment::setTooltipStore(root, t.store);
    return t;
}

} // namespace quavelin
