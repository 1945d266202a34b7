/*
 * Computes the main panel's frame on a screen and implements the borderless window that holds one
 * content widget. The placement shrinks the panel to fit, then puts it under the anchor or in the
 * middle, with y growing upward. The window keeps its content at full size and reports activation,
 * visibility and close requests as signals, leaving the reaction to whoever is connected.
 */
#include "app/QuavelinPanel.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QWindow>

#include <cmath>

namespace quavelin {

double QuavelinPanelPlacement::scale(const QRectF& v)
{
    // On a 1200 by 800 screen the height decides: (800 - 18) / 1060 is about 0.738, which gives a
    // panel of 502 by 782.
    const double sh = (v.height() - 18) / preferredHeight;
    const double sw = (v.width() - 16) / panelWidth;
    return std::max(0.01, std::min({1.0, sw, sh}));
}

QRectF QuavelinPanelPlacement::frame(std::optional<QRectF> visibleFrame, std::optional<QRectF> anchor, bool centered)
{
    const QRectF v = visibleFrame.value_or(QRectF(0, 0, 1200, 800));
    const double s = scale(v);
    // std::round rounds halves away from zero.
    const double w = std::round(panelWidth * s);
    const double h = std::round(preferredHeight * s);
    const QRectF a = anchor.value_or(QRectF(v.center().x(), v.top() + v.height(), 0, 0));
    const double minX = v.left(), maxX = v.left() + v.width();
    const double minY = v.top(), maxY = v.top() + v.height();

    double x;
    double y;
    if (centered) {
        x = v.center().x() - w / 2;
        y = v.center().y() - h / 2;
    } else {
        x = a.center().x() - w / 2;
        if (x <= minX + 8)
            x = minX + 8;
        if (x > maxX - w - 8)
            x = maxX - w - 8;
        // With y growing upward, `a.top()` is the anchor's lower edge, so the panel hangs 7 below
        // it. With no anchor on that 800 high screen, min(11, 10) gives 10, which is above the
        // lower limit of 8.
        y = std::min(a.top() - 7 - h, maxY - h - 8);
        if (y < minY + 8)
            y = minY + 8;
    }
    return QRectF(x, y, w, h);
}

QuavelinPanel::QuavelinPanel(QWidget* content)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_content(content)
{
    setObjectName(QStringLiteral("QuavelinPanel"));
    setWindowTitle(QStringLiteral("Quavelin"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    content->setParent(this);
    content->setGeometry(rect());
    resize(int(QuavelinPanelPlacement::panelWidth), int(QuavelinPanelPlacement::preferredHeight));
}

void QuavelinPanel::mousePressEvent(QMouseEvent* e)
{
    // Presses that no control took move the window.
    if (e->button() == Qt::LeftButton && windowHandle()) {
        // The window system runs the drag from here on, so no move events need tracking.
        windowHandle()->startSystemMove();
        return;
    }
    QWidget::mousePressEvent(e);
}

void QuavelinPanel::resizeEvent(QResizeEvent* e)
{
    m_content->setGeometry(rect());
    QWidget::resizeEvent(e);
}

void QuavelinPanel::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        emit becameKey();
    QWidget::changeEvent(e);
}

void QuavelinPanel::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    emit visibilityMayHaveChanged();
}

void QuavelinPanel::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    emit visibilityMayHaveChanged();
}

void QuavelinPanel::closeEvent(QCloseEvent* e)
{
    // The window manager's close only hides: the panel is reused. The close
    // that quitting sends to every window must be accepted, or the quit stops.
    if (e->spontaneous()) {
        e->ignore();
        emit hideRequested();
        return;
    }
    QWidget::closeEvent(e);
}

} // namespace quavelin
