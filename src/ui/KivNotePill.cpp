/*
 * Builds a note capsule between two equal stretches, which keep it centred. Hovering animates one
 * value between 0 and 1; each change runs refresh, which sets the scale and shadow on the surface
 * effect and requests a repaint, and paintEvent blends its colours from the same value. Size hints
 * and painting share textWidth and textHeight, so the height the layout reserves matches the lines
 * drawn.
 */
#include "ui/KivNotePill.h"

#include "ui/KivEnvironment.h"
#include "ui/KivHoverTracker.h"
#include "ui/KivSurfaceEffect.h"
#include "ui/KivTheme.h"
#include "ui/SFSymbol.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quavelin {

namespace {

constexpr double iconSize = 12;
constexpr double spacing = 8;
constexpr double hpad = 18;
constexpr double vpad = 10;

class NoteCapsule : public QWidget {
public:
    NoteCapsule(const QString& text, const QString& icon, QWidget* parent) : QWidget(parent), m_text(text), m_icon(icon)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        // Set before the hover action is connected, so an animation step always has its refresh in
        // place.
        m_hover.onChange = [this] { refresh(); };
        kivOnHover(this, [this](bool hovered) {
            m_hovered = hovered;
            m_hover.animateTo(hovered ? 1 : 0, KivCurve::easeOut(0.16));
        });
    }

    QFont textFont() const { return KivTheme::font(11.5, QFont::Medium); }
    // What padding, icon and gap leave for the text: a capsule 200 wide gives 200 - 36 - 12 - 8 =
    // 144. The floor of 1 keeps the wrapping box valid in very narrow capsules.
    double textWidth(double capsuleWidth) const { return std::max(1.0, capsuleWidth - 2 * hpad - iconSize - spacing); }
    double textHeight(double width) const
    {
        return QFontMetricsF(textFont()).boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap | Qt::AlignHCenter, m_text).height();
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF fm(textFont());
        const double w = 2 * hpad + iconSize + spacing + fm.horizontalAdvance(m_text);
        // The width is rounded up before the height is derived from it, so rounding cannot push a
        // one-line note onto a second line.
        return {int(std::ceil(w)), heightForWidth(int(std::ceil(w)))};
    }
    // Leaves 24 for the text, 80 in all.
    QSize minimumSizeHint() const override { return {int(2 * hpad + iconSize + spacing + 24), heightForWidth(int(2 * hpad + iconSize + spacing + 24))}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override
    {
        // The taller of icon and text counts: a text 14 high gives 14 + 20 = 34, one 10 high gives
        // 12 + 20 = 32.
        return int(std::ceil(std::max(iconSize, textHeight(textWidth(w))) + 2 * vpad));
    }

    bool m_hovered = false;
    KivAnimatedValue m_hover{0};

protected:
    void paintEvent(QPaintEvent*) override
    {
        const double h = m_hover.value();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect());
        QPainterPath shape;
        shape.addRoundedRect(r, r.height() / 2, r.height() / 2);
        p.fillPath(shape, KivTheme::white(kivMix(0.055, 0.085, h)));
        const double lw = 1.2;
        QPainterPath edge;
        // Inset by half the line width, 0.6, so the stroke ends at the widget's border instead of
        // being clipped there.
        const QRectF inner = r.adjusted(lw / 2, lw / 2, -lw / 2, -lw / 2);
        edge.addRoundedRect(inner, inner.height() / 2, inner.height() / 2);
        p.strokePath(edge, QPen(KivTheme::white(kivMix(0.16, 0.28, h)), lw));

        const double tw = textWidth(width());
        const double th = textHeight(tw);
        // Short text counts with its one-line width so that icon and text are centred together: 80
        // of text in a capsule 200 wide makes 100 of content, starting at x = 50. Wrapped text
        // fills the whole text width, and the content then starts at the padding, 18.
        const double contentW = iconSize + spacing + std::min(tw, QFontMetricsF(textFont()).horizontalAdvance(m_text));
        double x = (width() - contentW) / 2;
        const double midY = height() / 2.0;
        SFSymbol::draw(p, m_icon, QRectF(x, midY - iconSize / 2, iconSize, iconSize), KivTheme::blueEdge, QFont::DemiBold);
        x += iconSize + spacing;
        p.setFont(textFont());
        p.setPen(KivTheme::white(kivMix(0.78, 0.9, h)));
        p.drawText(QRectF(x, midY - th / 2, contentW - iconSize - spacing, th), Qt::TextWordWrap | Qt::AlignHCenter | Qt::AlignTop, m_text);
    }

private:
    void refresh()
    {
        const double h = m_hover.value();
        const bool reduce = KivEnvironment::reduceMotion(this);
        auto* effect = KivSurfaceEffect::of(this);
        // Reduce motion holds the scale at 1 but keeps the shadow and the brightening.
        effect->setTransform(KivSurfaceSlot::hover, {reduce ? 1.0 : kivMix(1, 1.015, h), 0, {}});
        // Offset and opacity grow together from nothing: halfway, the shadow lies 1 down at 0.11
        // opacity.
        effect->setContentShadow(KivSurfaceSlot::hover, {Qt::black, 5, QPointF(0, 2 * h), 0.22 * h});
        update();
    }

    QString m_text;
    QString m_icon;
};

} // namespace

KivNotePill::KivNotePill(const QString& text, const QString& icon, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_capsule = new NoteCapsule(text, icon, this);
    row->addStretch(1);
    row->addWidget(m_capsule);
    row->addStretch(1);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Passes the wrapping on to the outer layout, which would otherwise not ask for more height at
    // narrow widths.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The cast holds because the constructor puts nothing but a NoteCapsule in m_capsule. This flag
// flips at once, while hoverProgress follows the animation.
bool KivNotePill::isHovered() const { return static_cast<NoteCapsule*>(m_capsule)->m_hovered; }
double KivNotePill::hoverProgress() const { return static_cast<NoteCapsule*>(m_capsule)->m_hover.value(); }

} // namespace quavelin
