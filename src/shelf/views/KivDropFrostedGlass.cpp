/*
 * Paints a translucent dark shape as a backing for other widgets and asks an X11 compositor to
 * blur what lies behind it. The view reads the stored radius, maps its own rectangle into window
 * coordinates and passes both to requestBlur(), which sets or deletes a window property. That
 * happens at construction, when the blur setting changes, on a new size, and one main-queue turn
 * after a show or a change of parent. Painting is separate and uses just the clip and the tint.
 */
#include "shelf/views/KivDropFrostedGlass.h"

#include "platform/MainQueue.h"
#include "platform/UserDefaults.h"
#include "platform/X11Connection.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>

#include <xcb/xcb.h>

#include <algorithm>

namespace quavelin {

namespace G = KivDropFrostedGlass;

double G::blurRadius() { return UserDefaults::standard().doubleOr(QLatin1String(blurKey), defaultBlur); }

double G::cornerRadius(const Clip& clip, QSizeF size)
{
    // Half the shorter side caps the radius so that opposite corners can't overlap: at 300 x 40 a
    // radius of 24 becomes 20, while 12 stays 12.
    const double half = std::min(size.width(), size.height()) * 0.5;
    switch (clip.kind) {
    case Clip::rounded:
    case Clip::roundedLeading:
    case Clip::roundedTrailing:
        return std::min(half, clip.radius);
    case Clip::circle:
        return half;
    case Clip::none:
        return 0;
    }
    return 0;
}

QPainterPath G::shape(const Clip& clip, QSizeF size)
{
    const QRectF r(QPointF(0, 0), size);
    const double radius = cornerRadius(clip, size);
    QPainterPath path;
    switch (clip.kind) {
    case Clip::none:
        path.addRect(r);
        break;
    case Clip::rounded:
    case Clip::circle:
        path.addRoundedRect(r, radius, radius);
        break;
    case Clip::roundedLeading:
    case Clip::roundedTrailing: {
        // One side rounded, the other square.
        path.addRoundedRect(r, radius, radius);
        QPainterPath square;
        square.addRect(clip.kind == Clip::roundedLeading ? QRectF(r.center().x(), 0, r.width() / 2, r.height())
                                                          : QRectF(0, 0, r.width() / 2, r.height()));
        // The square half covers two of the rounded corners, and uniting the paths removes the
        // seam. For roundedLeading at 100 x 40 it spans x 50 to 100, so the left corners stay
        // round.
        path = path.united(square);
        break;
    }
    }
    return path;
}

QColor G::tint() { return QColor(38, 38, 42, 200); }

KivDropGlassView::KivDropGlassView(G::Clip clip, QWidget* parent) : QWidget(parent), m_clip(clip)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    connect(&UserDefaults::standard(), &UserDefaults::changed, this, [this](const QString& key) {
        if (key == QLatin1String(G::blurKey))
            applyBlur();
    });
    applyBlur();
}

void KivDropGlassView::setClip(G::Clip clip)
{
    if (clip == m_clip)
        return;
    m_clip = clip;
    update();
}

void G::requestBlur(QWidget* window, const QRect& r, double radius)
{
    // Testing windowHandle() first matters, because winId() below would otherwise force a native
    // window into being.
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb") || !window->windowHandle())
        return;
    X11Connection* x = X11Connection::shared();
    if (!x)
        return;
    const xcb_window_t win = xcb_window_t(window->winId());
    const quint32 atom = x->atom("_KDE_NET_WM_BLUR_BEHIND_REGION");
    if (radius <= 0) {
        xcb_delete_property(x->connection(), win, atom);
    } else {
        // The property holds a rectangle and no strength, so radii of 14 and 20 send the same four
        // numbers.
        const uint32_t region[] = {uint32_t(r.x()), uint32_t(r.y()), uint32_t(r.width()), uint32_t(r.height())};
        xcb_change_property(x->connection(), XCB_PROP_MODE_REPLACE, win, atom, XCB_ATOM_CARDINAL, 32, 4, region);
    }
    x->flush();
}

void KivDropGlassView::applyBlur()
{
    m_blurRadius = G::blurRadius();
    ++m_applications;
    G::requestBlur(window(), QRect(mapTo(window(), QPoint(0, 0)), size()), m_blurRadius);
}

void KivDropGlassView::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The stored size starts out invalid, so the first resize gets through.
    if (QSizeF(size()) != m_blurAppliedSize) {
        m_blurAppliedSize = QSizeF(size());
        applyBlur();
    }
}

bool KivDropGlassView::event(QEvent* e)
{
    // After joining a window the window system has a new surface: once more, a turn later.
    if (e->type() == QEvent::Show || e->type() == QEvent::ParentChange) {
        QPointer<KivDropGlassView> self(this);
        MainQueue::shared().post([self] {
            if (self)
                self->applyBlur();
        });
    }
    return QWidget::event(e);
}

void KivDropGlassView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(G::shape(m_clip, QSizeF(size())), G::tint());
}

} // namespace quavelin
