/*
 * Measures and paints one string, using the same font for the size hints and the drawing so that
 * both agree. The wrap flag chooses between a single elided line and word wrapping, and with it
 * the size policy. Changes to text or wrapping also tell the layout, while colour and alignment
 * only need a repaint.
 */
#include "ui/KivLabel.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quavelin {

KivLabel::KivLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
    : QWidget(parent), m_text(text), m_font(font), m_color(color)
{
    // Clicks and hovers go to the widget underneath, so a label does not block the control it sits
    // on.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void KivLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

void KivLabel::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void KivLabel::setWraps(bool wraps)
{
    m_wraps = wraps;
    // A fixed height suits one line; wrapped text needs a flexible one, so that the layout asks
    // heightForWidth.
    QSizePolicy policy(QSizePolicy::Preferred, m_wraps ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    policy.setHeightForWidth(m_wraps);
    setSizePolicy(policy);
    updateGeometry();
}

void KivLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

double KivLabel::naturalWidth() const { return QFontMetricsF(m_font).horizontalAdvance(m_text); }

QString KivLabel::shownText(double width) const
{
    return QFontMetricsF(m_font).elidedText(m_text, Qt::ElideRight, width);
}

QSize KivLabel::sizeHint() const
{
    const QFontMetricsF fm(m_font);
    // Rounded up: a width of 41.2 gives 42, whereas 41 would elide the text at its own preferred
    // size.
    return {int(std::ceil(naturalWidth())), int(std::ceil(fm.height()))};
}

QSize KivLabel::minimumSizeHint() const
{
    const QFontMetricsF fm(m_font);
    const int h = int(std::ceil(fm.height()));
    // A label can shrink to one wide letter and an ellipsis, but a shorter text asks for no more
    // than its own width.
    return {std::min(sizeHint().width(), int(std::ceil(fm.horizontalAdvance(QStringLiteral("W…"))))), h};
}

int KivLabel::heightForWidth(int width) const
{
    if (!m_wraps)
        return sizeHint().height();
    const QFontMetricsF fm(m_font);
    // The box is practically unlimited in height, so only the width causes breaks; it is at least
    // 1 wide.
    const QRectF r = fm.boundingRect(QRectF(0, 0, std::max(1, width), 1e6), Qt::TextWordWrap | (m_alignment & Qt::AlignHorizontal_Mask), m_text);
    // An empty text still takes the height of one line.
    return int(std::ceil(std::max(r.height(), fm.height())));
}

void KivLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(m_font);
    // Without a colour of its own, the text takes its surroundings' foreground.
    p.setPen(m_color.isValid() ? m_color : palette().color(QPalette::WindowText));
    if (m_wraps)
        p.drawText(rect(), Qt::TextWordWrap | int(m_alignment), m_text);
    else
        p.drawText(rect(), int(m_alignment), shownText(width()));
}

} // namespace quavelin
