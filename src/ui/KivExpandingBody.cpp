/*
 * Slides a section between height 0 and its content's natural height. Opening mounts the content
 * through the factory, measure() sizes it, and published() starts the slide once a positive height
 * is known; closing slides back and unmounts at the end. m_open is the state asked for, while
 * m_shown says whether the slide aims at the content's height, and the two differ while an opening
 * section waits for its measurement. The chevron turns on the same curve; the row highlight fades
 * on its own.
 */
#include "ui/KivExpandingBody.h"

#include "ui/KivHaptics.h"
#include "ui/KivHoverTracker.h"
#include "ui/KivSurfaceEffect.h"
#include "ui/KivTheme.h"
#include "ui/SFSymbol.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quavelin {

KivCurve KivExpand::curve() { return {{0.22, 1}, {0.36, 1}, 0.55}; }

KivExpandingBody::KivExpandingBody(bool open, ContentFactory content, QWidget* parent)
    : QWidget(parent), m_open(open), m_factory(std::move(content))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(0);
    m_frame.onChange = [this] { applyFrame(); };
    setHitTesting(false);
}

// Rounded up like the fixed height in applyFrame, so layout and widget agree: a frame value of
// 10.2 gives 11 in both.
QSize KivExpandingBody::sizeHint() const { return {QWidget::sizeHint().width(), int(std::ceil(m_frame.value()))}; }
QSize KivExpandingBody::minimumSizeHint() const { return {0, int(std::ceil(m_frame.value()))}; }

void KivExpandingBody::showEvent(QShowEvent*)
{
    // Only the first show mounts a section created open; hiding and showing it later leaves
    // content and slide as they are.
    if (m_firstShown)
        return;
    m_firstShown = true;
    if (m_open) {
        m_waitingForHeight = true;
        mount();
    }
}

void KivExpandingBody::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    if (open) {
        // Content still mounted with a known height, as when a section reopens during its
        // collapse, can slide at once. Otherwise the slide waits for published() to receive a
        // positive height.
        if (m_content && m_height > 0) {
            setShown(true);
        } else {
            m_waitingForHeight = true;
            mount();
        }
        return;
    }
    // Without this, a late measurement would open a section that was closed before its height was
    // known.
    m_waitingForHeight = false;
    setShown(false, [this] {
        // A section opened again before its collapse ended keeps its content.
        if (!m_open && !m_shown)
            unmount();
    });
}

void KivExpandingBody::mount()
{
    if (!m_content && m_factory) {
        m_content = m_factory();
        if (m_content) {
            m_content->setParent(this);
            // A layout change inside the content posts LayoutRequest to the content itself, so the
            // filter is what brings a new natural height to measure().
            m_content->installEventFilter(this);
            m_content->show();
        }
    }
    measure();
}

void KivExpandingBody::unmount()
{
    if (!m_content)
        return;
    QWidget* gone = m_content;
    // Cleared before the deferred deletion, so measure() and the event handlers ignore the
    // outgoing widget and a new mount() builds a fresh one.
    m_content = nullptr;
    m_madeTransparent.clear();
    gone->hide();
    gone->deleteLater();
}

void KivExpandingBody::measure()
{
    if (!m_content)
        return;
    const int w = width();
    const double h = m_content->hasHeightForWidth() ? m_content->heightForWidth(w) : m_content->sizeHint().height();
    // The content gets its full natural height even while the container is shorter. The container
    // clips it, so the slide uncovers finished content from the top instead of squeezing its
    // layout at each step.
    m_content->setGeometry(0, 0, w, std::max(0, int(std::ceil(h))));
    published(std::max(0.0, h));
}

// Handles a new measurement by state. While waiting, a positive height starts the opening slide
// and a zero keeps waiting. While shown, a change of more than 0.5 slides to the new height: from
// 120, a measurement of 131 animates, but 120.4 is set directly if no slide is running. A closed
// section just stores the height.
void KivExpandingBody::published(double h)
{
    if (m_waitingForHeight && h > 0) {
        m_height = h;
        m_waitingForHeight = false;
        setShown(true);
    } else if (m_shown && std::abs(h - m_height) > 0.5) {
        m_height = h;
        m_frame.animateTo(h, KivExpand::curve());
    } else {
        m_height = h;
        if (m_shown && !m_frame.isAnimating())
            m_frame.setValue(h);
    }
}

void KivExpandingBody::setShown(bool shown, std::function<void()> completion)
{
    // Set before the slide starts because the collapse's completion tests m_shown to decide
    // whether to unmount.
    m_shown = shown;
    setHitTesting(shown);
    m_frame.animateTo(shown ? m_height : 0, KivExpand::curve(), std::move(completion));
}

void KivExpandingBody::applyFrame()
{
    setFixedHeight(int(std::ceil(m_frame.value())));
    updateGeometry();
}

void KivExpandingBody::setHitTesting(bool on)
{
    // Collapsed or collapsing: clicks go to whatever lies behind the section.
    setAttribute(Qt::WA_TransparentForMouseEvents, !on);
    // Only widgets that this method switched are restored, so one that was transparent to the
    // mouse by its own choice stays so. The QPointers skip widgets deleted since the collapse
    // began.
    if (on) {
        for (const auto& w : std::as_const(m_madeTransparent))
            if (w)
                w->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        m_madeTransparent.clear();
        return;
    }
    if (!m_content)
        return;
    // findChildren goes through all depths but leaves out m_content itself, hence the prepend.
    QList<QWidget*> all = m_content->findChildren<QWidget*>();
    all.prepend(m_content);
    for (QWidget* w : all)
        if (!w->testAttribute(Qt::WA_TransparentForMouseEvents)) {
            w->setAttribute(Qt::WA_TransparentForMouseEvents, true);
            m_madeTransparent << w;
        }
}

void KivExpandingBody::resizeEvent(QResizeEvent*)
{
    // The slide changes the container's height at each step, but only a new width can alter the
    // wrapped height, so height-only resizes skip the measurement.
    if (m_content && m_content->width() != width())
        measure();
}

bool KivExpandingBody::event(QEvent* event)
{
    // The content's size hint changed.
    if (event->type() == QEvent::LayoutRequest)
        measure();
    return QWidget::event(event);
}

bool KivExpandingBody::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_content && event->type() == QEvent::LayoutRequest)
        measure();
    // Returning false lets the content handle the event as usual.
    return false;
}

// The turn starts at its end value, so a section created open shows its arrow at 180 degrees
// without animating.
KivExpandChevron::KivExpandChevron(bool open, const QColor& color, double size, QWidget* parent)
    : QWidget(parent), m_color(color), m_size(size), m_turn(open ? 1 : 0)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    m_turn.onChange = [this] { update(); };
}

void KivExpandChevron::setOpen(bool open) { m_turn.animateTo(open ? 1 : 0, KivExpand::curve()); }

void KivExpandChevron::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPointF c(m_size / 2, m_size / 2);
    // Moving the origin to the centre and back makes the arrow turn in place; a bare rotate would
    // swing it around the top left corner.
    p.translate(c);
    p.rotate(rotation());
    p.translate(-c);
    SFSymbol::draw(p, QStringLiteral("chevron.down"), QRectF(0, 0, m_size, m_size), m_color, QFont::Bold);
}

// The row owns this object as its QObject parent. Hovering only moves m_fade; each change of it
// refreshes the row's surface effect, whose highlight layer reads opacity() anew when painting.
KivRowHighlight::KivRowHighlight(QWidget* row, double radius) : QObject(row), m_row(row), m_radius(radius)
{
    m_fade.onChange = [this] {
        if (auto* e = m_row ? KivSurfaceEffect::find(m_row) : nullptr)
            e->refresh();
    };
    KivSurfaceEffect::of(row)->setLayer(KivSurfaceSlot::highlight,
                                        {{},
                                         [this](QPainter& p, const QRectF& bounds) {
                                             const double o = opacity();
                                             if (o <= 0)
                                                 return;
                                             p.setRenderHint(QPainter::Antialiasing);
                                             // A 1.5 wide stroke is centred on its path, so an
                                             // inset of half that keeps the outline inside the
                                             // bounds. The radius shrinks equally, 12 becoming
                                             // 11.25, and is capped at half the shorter side for
                                             // small rows.
                                             const QRectF r = bounds.adjusted(0.75, 0.75, -0.75, -0.75);
                                             const double rr = std::min({std::max(0.0, m_radius - 0.75), r.width() / 2, r.height() / 2});
                                             QPainterPath path;
                                             path.addRoundedRect(r, rr, rr);
                                             p.strokePath(path, QPen(KivTheme::withOpacity(KivTheme::blueEdge, o), 1.5));
                                         },
                                         QMarginsF()});
    kivOnHover(row, [this](bool entered) {
        if (entered)
            KivHaptics::play(KivHaptics::Level::tick);
        m_hovering = entered;
        m_fade.animateTo(entered ? 1 : 0, KivCurve::easeInOut(0.18));
    });
}

KivRowHighlight* KivRowHighlight::apply(QWidget* row, double radius) { return new KivRowHighlight(row, radius); }

} // namespace quavelin
