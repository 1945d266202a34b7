/*
 * Gives hover, press, click and help behaviour to controls that a host widget paints itself. An
 * event filter on the host feeds pointer positions to track, which finds the control below and
 * updates hover and press. The list of controls is asked for anew at each use, so whatever must
 * last between calls, such as animations and help, is kept in m_states under the control's name.
 * Controls have their own coordinates, and toHost maps them to the host's. Painting reads the
 * animated values from the same states.
 */
#include "ui/KivDrawnControls.h"

#include "ui/KivBlur.h"
#include "ui/KivEnvironment.h"
#include "ui/KivHoverFeedback.h"
#include "ui/KivHoverHelp.h"
#include "ui/KivPressStyle.h"
#include "ui/KivSurfaceEffect.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <set>

namespace quavelin {

// Brightness, shadow, and curve come from KivHoverFeedback, so drawn controls react like others
// using those values; callers choose scale, lift and haptic.
KivDrawnHover KivDrawnHover::feedback(double scale, double lift, std::optional<KivHaptics::Level> haptic)
{
    KivDrawnHover h;
    h.scale = scale;
    h.brightness = KivHoverFeedback::brightness;
    h.shadowOpacity = KivHoverFeedback::shadowOpacity;
    h.shadowRadius = KivHoverFeedback::shadowRadius;
    h.lift = lift;
    h.curve = KivHoverFeedback::curve();
    h.haptic = haptic;
    return h;
}

bool KivDrawnButton::contains(QPointF q) const
{
    // hitRect changes only where the pointer counts; painting and the help area still use rect.
    const QRectF rect = hitRect.value_or(this->rect);
    switch (shape) {
    case Shape::rect:
        return rect.contains(q);
    case Shape::circle: {
        const QPointF d = q - rect.center();
        // The shorter side sets the circle: a 40 x 20 rectangle takes points up to 10 from its
        // centre, leaving its left and right ends dead.
        return std::hypot(d.x(), d.y()) <= std::min(rect.width(), rect.height()) / 2;
    }
    case Shape::capsule: {
        QPainterPath path;
        const double r = std::min(rect.width(), rect.height()) / 2;
        path.addRoundedRect(rect, r, r);
        return path.contains(q);
    }
    }
    return false;
}

KivDrawnControls::KivDrawnControls(QWidget* host, Provider controls, Mapping toHost)
    : QObject(host), m_host(host), m_provider(std::move(controls)), m_mapping(std::move(toHost))
{
    // Without tracking, Qt sends mouse moves only while a button is held, and hovering would go
    // unnoticed.
    host->setMouseTracking(true);
    host->installEventFilter(this);
}

KivDrawnControls::~KivDrawnControls() { detach(); }

void KivDrawnControls::detach()
{
    if (m_host)
        m_host->removeEventFilter(this);
    for (auto& [name, st] : m_states)
        if (st->help)
            st->help->areaLeft();
    m_provider = {};
    m_mapping = {};
}

QTransform KivDrawnControls::toHost() const { return m_mapping ? m_mapping() : QTransform(); }

KivDrawnControls::State& KivDrawnControls::state(const QString& name)
{
    auto& slot = m_states[name];
    if (!slot) {
        // Each state is allocated on its own, so a reference to it holds until prune erases the
        // entry. The callbacks capture the host, not this object.
        slot = std::make_unique<State>();
        auto repaint = [host = m_host] {
            if (host)
                host->update();
        };
        slot->press.onChange = repaint;
        slot->hover.onChange = repaint;
    }
    return *slot;
}

std::optional<KivDrawnButton> KivDrawnControls::control(const QString& name) const
{
    // An empty name means no control in m_hovered and m_pressed, so it must not match one. Names
    // should be unique, as the first match wins.
    if (name.isEmpty())
        return std::nullopt;
    for (const KivDrawnButton& c : controls())
        if (c.name == name)
            return c;
    return std::nullopt;
}

QRectF KivDrawnControls::hostRect(const QString& name) const
{
    const auto c = control(name);
    return c ? toHost().mapRect(c->rect) : QRectF();
}

double KivDrawnControls::pressScale(const QString& name) const
{
    // Looked up without state(), so that painting creates no entries; a control with no state yet
    // is drawn at rest.
    auto it = m_states.find(name);
    return it == m_states.end() ? 1.0 : it->second->press.value();
}

double KivDrawnControls::hoverProgress(const QString& name) const
{
    auto it = m_states.find(name);
    return it == m_states.end() ? 0.0 : it->second->hover.value();
}

std::optional<KivDrawnButton> KivDrawnControls::at(QPointF hostPoint) const
{
    bool invertible = false;
    const QTransform back = toHost().inverted(&invertible);
    // A mapping that cannot be inverted, such as a scale of 0, leaves nothing to hit.
    if (!invertible)
        return std::nullopt;
    const QPointF q = back.map(hostPoint);
    // The first listed control lies on top, so the first hit is the right one.
    for (const KivDrawnButton& c : controls())
        if (c.contains(q))
            return c;
    return std::nullopt;
}

void KivDrawnControls::track(QPointF hostPoint)
{
    m_pointer = hostPoint;
    const auto over = at(hostPoint);
    setHovered(over ? over->name : QString(), over);
    if (!m_pressed.isEmpty()) {
        // A held press shows whether letting go here would count.
        State& st = state(m_pressed);
        const auto pressed = control(m_pressed);
        // Dragging off the pressed control lets it up and dragging back presses it again. If it
        // has left the list, it counts as up.
        const bool down = pressed && over && over->name == m_pressed;
        if (down != st.down) {
            st.down = down;
            const bool reduce = m_host && KivEnvironment::reduceMotion(m_host);
            // With reduced motion the scale stays at 1, but down is still tracked because the
            // release depends on it.
            st.press.animateTo(down && !reduce ? KivPressStyle::pressedScale : 1.0, KivPressStyle::curve());
        }
    }
    // Last, because it may erase states that the code above still refers to.
    prune();
}

void KivDrawnControls::setHovered(const QString& name, const std::optional<KivDrawnButton>& over)
{
    if (name == m_hovered) {
        // Still the same control, but its text or place may have changed, so the help is brought
        // up to date without a second haptic or hoverChanged call.
        if (over && over->help && !name.isEmpty()) {
            State& st = state(name);
            if (st.help) {
                st.help->setText(over->help);
                st.help->areaHovered(toHost().mapRect(over->rect), *m_pointer);
            }
        }
        return;
    }
    if (!m_hovered.isEmpty()) {
        // Cleared before the callback below, so a call back into this object finds nothing
        // hovered. The old control hears false before the new one hears true.
        const QString old = std::exchange(m_hovered, QString());
        State& st = state(old);
        const auto was = control(old);
        // The old control may be gone from the list; its fade then uses a default curve.
        st.hover.animateTo(0, was ? was->hover.curve : KivCurve::feedback(0.24));
        if (st.help)
            st.help->areaLeft();
        if (was && was->hoverChanged)
            was->hoverChanged(false);
    }
    if (name.isEmpty() || !over)
        return;
    m_hovered = name;
    State& st = state(name);
    if (over->hover.haptic)
        KivHaptics::play(*over->hover.haptic);
    st.hover.animateTo(1, over->hover.curve);
    if (over->help && m_host) {
        if (!st.help)
            st.help = KivHoverHelp::attachArea(m_host, over->help, over->helpAlignment);
        st.help->setText(over->help);
        // m_pointer is set here, since a non-empty name comes only from track, which stores the
        // position first.
        st.help->areaHovered(toHost().mapRect(over->rect), *m_pointer);
    }
    if (over->hoverChanged)
        over->hoverChanged(true);
}

void KivDrawnControls::leave()
{
    // Forgotten first, so that a later refresh does not hover a control again at the old position.
    m_pointer.reset();
    setHovered(QString(), std::nullopt);
}

void KivDrawnControls::refresh()
{
    // Controls can move or vanish under a still pointer, which sends no mouse event, so the last
    // position is tested again.
    if (m_pointer)
        track(*m_pointer);
    else
        prune();
}

void KivDrawnControls::prune()
{
    std::set<QString> present;
    for (const KivDrawnButton& c : controls())
        present.insert(c.name);
    for (auto it = m_states.begin(); it != m_states.end();) {
        // A control no longer listed keeps its state while it is hovered, pressed or animating; a
        // later call removes it once that has ended.
        const bool keep = present.count(it->first) || it->first == m_hovered || it->first == m_pressed
            || it->second->press.isAnimating() || it->second->hover.isAnimating();
        if (keep) {
            ++it;
            continue;
        }
        if (it->second->help) {
            it->second->help->areaLeft();
            it->second->help->deleteLater();
        }
        it = m_states.erase(it);
    }
}

bool KivDrawnControls::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_host)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
        track(static_cast<QMouseEvent*>(event)->position());
        return false;
    case QEvent::Enter:
        track(static_cast<QEnterEvent*>(event)->position());
        return false;
    case QEvent::Leave:
        // During a press the hover is kept, as the pointer may come back; the release handler does
        // the leaving if it ends outside.
        if (m_pressed.isEmpty())
            leave();
        return false;
    case QEvent::Hide:
        if (!m_pressed.isEmpty()) {
            // The press is dropped without running its action, and the scale jumps to 1 because a
            // hidden host has no animation to show.
            State& st = state(std::exchange(m_pressed, QString()));
            st.down = false;
            st.press.setValue(1);
        }
        leave();
        return false;
    case QEvent::MouseButtonPress:
    // Qt sends a double click in place of the second press, so quick repeated clicks each count.
    case QEvent::MouseButtonDblClick: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton)
            return false;
        // Brings the hover up to date for a press that no move came before. It runs before state()
        // below, since it may prune.
        track(e->position());
        const auto over = at(e->position());
        // Returning false passes the press on to the host; a press taken by a control returns true
        // and stops here.
        if (!over || !over->pressable || !over->enabled)
            return false;
        m_pressed = over->name;
        State& st = state(m_pressed);
        st.down = true;
        KivPressStyle::respond(st.press, true, true, m_host && KivEnvironment::reduceMotion(m_host), over->playsClick,
                               over->silent, {});
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton || m_pressed.isEmpty())
            return false;
        // Emptied first, so that track below does not animate the press a second time.
        const QString name = std::exchange(m_pressed, QString());
        State& st = state(name);
        const bool wasDown = st.down;
        st.down = false;
        KivPressStyle::respond(st.press, false, true, false, false, true, {});
        // Found before hover callbacks run, and held as a copy, so changes they make to the list
        // do not alter this decision.
        const auto over = at(e->position());
        if (!m_host->rect().contains(e->position().toPoint()))
            leave();
        else
            track(e->position());
        // A click counts only if the control was down and the pointer is still on it. The action
        // runs last, with hover and press settled, and no member is used after it.
        if (wasDown && over && over->name == name && over->enabled && over->action) {
            const auto action = over->action;
            action();
        }
        return true;
    }
    default:
        return false;
    }
}

void KivDrawnControls::paint(QPainter& painter)
{
    const QList<KivDrawnButton> list = controls();
    // The first listed lies on top, so it is painted last.
    for (auto it = list.crbegin(); it != list.crend(); ++it)
        paint(painter, *it, pressScale(it->name), hoverProgress(it->name));
}

void KivDrawnControls::paint(QPainter& painter, const KivDrawnButton& control)
{
    paint(painter, control, pressScale(control.name), hoverProgress(control.name));
}

void KivDrawnControls::paint(QPainter& p, const KivDrawnButton& c, double pressScale, double hoverProgress)
{
    if (!c.face)
        return;
    const KivDrawnHover& h = c.hover;
    // Press and hover multiply: a press scale of 0.9 with a hover scale of 1.1 at progress 0.5
    // gives 0.9 * 1.05 = 0.945.
    const double s = pressScale * kivMix(1, h.scale, hoverProgress);
    const double brightness = h.brightness * hoverProgress;
    const double shadowOpacity = h.shadowOpacity * hoverProgress;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre = c.rect.center();
    // Moving to the centre and back makes the scaling grow from the middle; rise moves the control
    // up, as y points down.
    p.translate(centre + QPointF(0, -h.rise * hoverProgress));
    p.scale(s, s);
    p.translate(-centre);
    if (brightness <= 0 && shadowOpacity <= 0) {
        c.face(p, c.rect);
        p.restore();
        return;
    }
    // Brightness and the content's shadow need the face as a picture, at the
    // resolution it lands on the device.
    const QTransform device = p.deviceTransform();
    // Read after the scaling above, so k includes hover, press and device ratio.
    const double k = std::clamp(std::sqrt(std::abs(device.determinant())), 0.25, 8.0);
    // The margin of 2 keeps soft edges from being cut off. A 30 x 20 control at k = 2 gets an
    // image of 68 x 48.
    const QRectF area = c.rect.adjusted(-2, -2, 2, 2);
    QImage face(QSize(int(std::ceil(area.width() * k)), int(std::ceil(area.height() * k))), QImage::Format_ARGB32_Premultiplied);
    face.fill(Qt::transparent);
    {
        // Scaled by hand: painting does not follow a pixel ratio below 1.
        QPainter fp(&face);
        fp.setRenderHint(QPainter::Antialiasing);
        fp.setRenderHint(QPainter::TextAntialiasing);
        fp.setRenderHint(QPainter::SmoothPixmapTransform);
        fp.scale(k, k);
        fp.translate(-area.topLeft());
        c.face(fp, c.rect);
    }
    // Set after painting, so that drawImage shows the picture at its logical size: 68 pixels at
    // ratio 2 cover 34 units.
    face.setDevicePixelRatio(k);
    if (shadowOpacity > 0) {
        const KivBlur::Shadow shadow =
            KivBlur::alphaShadow(face, area.topLeft(), Qt::black, h.shadowRadius, QPointF(0, h.lift * hoverProgress));
        p.save();
        // Multiplied into the painter's opacity, so a fade set by the host also applies to the
        // shadow; the inner save keeps it off the face.
        p.setOpacity(p.opacity() * std::min(1.0, shadowOpacity));
        p.drawImage(shadow.origin, shadow.image);
        p.restore();
    }
    if (brightness > 0)
        face = KivSurfaceEffect::brightened(face, brightness);
    p.drawImage(area.topLeft(), face);
    p.restore();
}

} // namespace quavelin
