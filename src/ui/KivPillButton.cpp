/*
 * Sizes, paints and runs a capsule button from one set of options. Static functions turn the
 * options into a content width, an outer size and a capsule centred in an outer rectangle; the
 * widget and the drawn control both use them, so measuring, painting and hit areas agree. The
 * widget keeps a copy of its options and passes each change on to its press, hover, help and glow
 * helpers in one place. The drawn control carries its own copy inside its face function.
 */
#include "ui/KivPillButton.h"

#include "ui/BorderGlow.h"
#include "ui/KivBlur.h"
#include "ui/KivDrawnControls.h"
#include "ui/KivHoverFeedback.h"
#include "ui/KivHoverHelp.h"
#include "ui/KivPressStyle.h"
#include "ui/KivTheme.h"
#include "ui/SFSymbol.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quavelin {

namespace {

// Kept free on each side of a stretched capsule: an outer width of 200 leaves a capsule of 190.
constexpr double stretchPadding = 5;

// Half the shorter side as radius gives round ends, and a full circle when both sides are equal.
QPainterPath capsulePath(const QRectF& r)
{
    QPainterPath p;
    const double radius = std::min(r.width(), r.height()) / 2;
    p.addRoundedRect(r, radius, radius);
    return p;
}

QFont titleFont(double size) { return KivTheme::font(size, QFont::Bold); }

} // namespace

void KivMacSwitchGlyph::paint(QPainter& p, const QPointF& topLeft) const
{
    const QRectF track(topLeft, QSizeF(width(), height));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(capsulePath(track), isOn ? QColor(10, 132, 255) : QColor(209, 209, 214));
    const double d = height - 3;
    const QRectF knob(isOn ? track.right() - 1.5 - d : track.left() + 1.5, track.top() + 1.5, d, d);
    QPainterPath knobPath;
    knobPath.addEllipse(knob);
    // Drawn before the knob, which covers the middle of the shadow.
    const auto shadow = KivBlur::shapeShadow(knobPath, KivTheme::black(0.25), 1, QPointF(0, 0.5), 2.0);
    p.drawImage(shadow.origin, shadow.image);
    p.fillPath(knobPath, Qt::white);
    const QRectF inner = track.adjusted(0.375, 0.375, -0.375, -0.375);
    p.strokePath(capsulePath(inner), QPen(KivTheme::white(0.35), 0.75));
    p.restore();
}

KivPillButton::KivPillButton(const KivPillButtonOptions& options, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), m_options(options), m_action(std::move(action))
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    m_press = KivPressStyle::apply(this, true, options.silent);
    m_hover = KivHoverFeedback::apply(this, hoverScaleFor(options), 1, KivHaptics::Level::click);
    // The action is looked up at each click, so setAction takes effect without a new connection,
    // and an empty action makes the click do nothing.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
    // Needs the press and hover helpers made above, as it uses both without a null check.
    applyOptions();
}

void KivPillButton::setOptions(const KivPillButtonOptions& options)
{
    m_options = options;
    applyOptions();
}

// Runs at construction and again for every change of options, so each branch must also undo what
// the other one set before.
void KivPillButton::applyOptions()
{
    const auto& s = m_options;
    setText(s.title);
    setAccessibleName(s.title);
    m_press->setSilent(s.silent);
    m_hover->setScale(hoverScaleFor(s));
    m_hover->setHaptic(s.fill == KivTheme::red ? KivHaptics::Level::bump : KivHaptics::Level::click);
    // The help object is made once and afterwards only given new text, so repeated changes don't
    // stack up helpers.
    if (!m_help)
        m_help = kivHoverHelp(this, s.explanation, Qt::AlignTop | Qt::AlignLeft);
    else
        m_help->setText(s.explanation);
    if (s.pulse) {
        BorderGlow glow;
        glow.color = *s.pulse;
        glow.cornerRadius = 999;
        glow.beacon = true;
        glow.outset = 4;
        // Given as a function, so the ring can ask for the capsule's present place after the
        // widget is resized.
        glow.attach(this)->setBounds([this] { return capsuleRect(); });
    } else {
        BorderGlow::remove(this);
    }
    if (s.stretches) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // A fixed width sets both the minimum and the maximum. Both must be lifted here, or a pill
        // that was not stretched before would keep its old width.
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setFixedWidth(sizeHint().width());
    }
    setFixedHeight(int(std::ceil(s.height)));
    updateGeometry();
    update();
}

// A switch wins over an icon, and the gap of 7 counts only between a glyph and a title. With font
// size 10, an icon and a title 40 wide, the row is 10 + 7 + 40 = 57.
double KivPillButton::contentWidth(const KivPillButtonOptions& s)
{
    double glyph = 0;
    if (s.switchGlyph)
        glyph = KivMacSwitchGlyph{*s.switchGlyph, s.fontSize + 5}.width();
    else if (s.icon)
        glyph = s.fontSize;
    const double title = s.title.isEmpty() ? 0 : QFontMetricsF(titleFont(s.fontSize)).horizontalAdvance(s.title);
    const double gap = (glyph > 0 && !s.title.isEmpty()) ? 7 : 0;
    return glyph + gap + title;
}

// The order of the tests matters: an empty title gives a circle whatever width is set. From a
// fixed width of 240 on, 10 is held back for hover growth, so 240 gives 230 while 239 stays 239.
double KivPillButton::capsuleWidth(const KivPillButtonOptions& s, double outerWidth)
{
    if (s.title.isEmpty())
        return s.height;
    if (s.width)
        return *s.width >= 240 ? *s.width - 10 : *s.width;
    if (s.stretches)
        return std::max(0.0, outerWidth - 2 * stretchPadding);
    return contentWidth(s) + 2 * s.horizontalPadding;
}

double KivPillButton::hoverScaleFor(const KivPillButtonOptions& s)
{
    if (s.stretches)
        return std::min(1.02, s.hoverScale);
    if (!s.width || *s.width < 240)
        return s.hoverScale;
    // Limits growth to the outer width. At 400 the capsule is 390, so the scale stops at 400 /
    // 390, about 1.026, even if 1.03 is wanted; at 240 the limit is about 1.043 and 1.03 stands.
    return std::min(*s.width / (*s.width - 10), s.hoverScale);
}

// Here a fixed width comes before the empty title, unlike in capsuleWidth: with width 60, height
// 30 and no title, the outer size is 60 by 30 with a circle of 30 centred in it.
QSizeF KivPillButton::naturalSize(const KivPillButtonOptions& s)
{
    double w;
    if (s.width)
        w = *s.width;
    else if (s.title.isEmpty())
        w = s.height + (s.stretches ? 2 * stretchPadding : 0);
    else
        w = contentWidth(s) + 2 * s.horizontalPadding + (s.stretches ? 2 * stretchPadding : 0);
    return {std::ceil(w), std::ceil(s.height)};
}

QSize KivPillButton::sizeHint() const
{
    const QSizeF n = naturalSize(m_options);
    return {int(n.width()), int(n.height())};
}

QSize KivPillButton::minimumSizeHint() const
{
    // A stretched pill may shrink to a circle plus its side padding: 40 by 30 at height 30.
    if (m_options.stretches)
        return {int(std::ceil(m_options.height + 2 * stretchPadding)), int(std::ceil(m_options.height))};
    return sizeHint();
}

QRectF KivPillButton::capsuleIn(const KivPillButtonOptions& options, const QRectF& outer)
{
    const double cw = capsuleWidth(options, outer.width());
    return {outer.left() + (outer.width() - cw) / 2, outer.top() + (outer.height() - options.height) / 2, cw, options.height};
}

QRectF KivPillButton::capsuleRect() const { return capsuleIn(m_options, QRectF(rect())); }

// Tests the centre of the pixel against the capsule, so the corners outside the round ends don't
// react.
bool KivPillButton::hitButton(const QPoint& pos) const { return capsulePath(capsuleRect()).contains(QPointF(pos) + QPointF(0.5, 0.5)); }

void KivPillButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintFace(p, m_options, QRectF(rect()));
}

void KivPillButton::paintFace(QPainter& p, const KivPillButtonOptions& s, const QRectF& outer)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF cap = capsuleIn(s, outer);
    p.fillPath(capsulePath(cap), s.fill);
    p.strokePath(capsulePath(cap.adjusted(1, 1, -1, -1)), QPen(s.edge, 2));

    const double content = contentWidth(s);
    double x = cap.center().x() - content / 2;
    const double midY = cap.center().y();
    if (s.switchGlyph) {
        const KivMacSwitchGlyph glyph{*s.switchGlyph, s.fontSize + 5};
        glyph.paint(p, QPointF(x, midY - glyph.height / 2));
        x += glyph.width() + (s.title.isEmpty() ? 0 : 7);
    } else if (s.icon) {
        SFSymbol::draw(p, *s.icon, QRectF(x, midY - s.fontSize / 2, s.fontSize, s.fontSize), Qt::white, QFont::Bold);
        x += s.fontSize + (s.title.isEmpty() ? 0 : 7);
    }
    if (!s.title.isEmpty()) {
        const QFont f = titleFont(s.fontSize);
        const QFontMetricsF fm(f);
        p.setFont(f);
        p.setPen(Qt::white);
        // What is left for the title up to the right-hand padding. A wider title ends in an
        // ellipsis, and negative room counts as zero.
        const double room = cap.right() - s.horizontalPadding - x;
        const QString shown = room < fm.horizontalAdvance(s.title) ? fm.elidedText(s.title, Qt::ElideRight, std::max(0.0, room)) : s.title;
        p.drawText(QRectF(x, cap.top(), fm.horizontalAdvance(shown) + 1, cap.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
    p.restore();
}

KivDrawnButton KivPillButton::drawn(const QString& name, const KivPillButtonOptions& options, const QRectF& outer,
                                    std::function<void()> action)
{
    KivDrawnButton b;
    b.name = name;
    b.rect = outer;
    b.shape = KivDrawnButton::Shape::capsule;
    b.hitRect = capsuleIn(options, outer);
    b.playsClick = true;
    b.silent = options.silent;
    // The same scale and haptic rule as in applyOptions; keep the two in step.
    b.hover = KivDrawnHover::feedback(hoverScaleFor(options), 1,
                                      options.fill == KivTheme::red ? KivHaptics::Level::bump : KivHaptics::Level::click);
    b.help = options.explanation;
    b.action = std::move(action);
    // Captures the options by value, because the control can outlive the caller's.
    b.face = [options](QPainter& p, const QRectF& r) { paintFace(p, options, r); };
    return b;
}

} // namespace quavelin
