/*
 * Shows a row of widgets in a scroll area without bars and keeps its trailing end in view. The
 * horizontal scroll bar, though hidden, holds the real position; m_scroll animates towards its
 * maximum and writes each step back to it. The first showing jumps to the end, and a later change
 * of the last ID glides there. Callers set the items and then the ID, since setItems alone starts
 * no scroll.
 */
#include "ui/KivScrollingTrail.h"

#include <QHBoxLayout>
#include <QScrollBar>

namespace quavelin {

KivScrollingTrail::KivScrollingTrail(bool centered, double height, QWidget* parent) : QScrollArea(parent), m_centered(centered)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFixedHeight(int(std::ceil(height)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QString());
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAttribute(Qt::WA_TranslucentBackground);

    auto* content = new QWidget;
    content->setAttribute(Qt::WA_TranslucentBackground);
    auto* outer = new QHBoxLayout(content);
    outer->setContentsMargins(0, 2, 0, 2);
    outer->setSpacing(0);
    m_row = new QWidget(content);
    m_rowLayout = new QHBoxLayout(m_row);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(int(spacing));
    // Keeps the row from being squeezed below its items' minimum width, so a long row overflows
    // the viewport and can scroll.
    m_rowLayout->setSizeConstraint(QLayout::SetMinimumSize);
    m_endAnchor = new QWidget(m_row);
    m_endAnchor->setFixedSize(1, 1);
    m_rowLayout->addWidget(m_endAnchor, 0, Qt::AlignVCenter);
    // With a stretch on both sides a short row sits in the middle; with only the trailing one it
    // stays at the leading edge.
    if (m_centered)
        outer->addStretch(1);
    outer->addWidget(m_row, 0, Qt::AlignVCenter);
    outer->addStretch(1);
    setWidget(content);
    // The scroll area paints its content's background; the trail has none.
    content->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);

    m_scroll.onChange = [this] { horizontalScrollBar()->setValue(int(std::lround(m_scroll.value()))); };
    // Until the first showing has been laid out, the end stays in view
    // whatever the scroll range turns out to be.
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
        if (m_pinnedToEnd)
            horizontalScrollBar()->setValue(max);
    });
}

void KivScrollingTrail::setItems(const QList<QWidget*>& items)
{
    // Stops at one because the last layout item is the end anchor, which stays behind the new
    // items. The old widgets are deleted later, so a widget already in the row must not be passed
    // in again.
    while (m_rowLayout->count() > 1) {
        QLayoutItem* item = m_rowLayout->takeAt(0);
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    int i = 0;
    for (QWidget* w : items) {
        w->setParent(m_row);
        m_rowLayout->insertWidget(i++, w, 0, Qt::AlignVCenter);
        w->show();
    }
}

void KivScrollingTrail::setLastID(const QString& lastID)
{
    if (lastID == m_lastID)
        return;
    m_lastID = lastID;
    // Waits for the next turn of the main queue, when the new item has its place.
    m_pending = MainQueue::shared().post(this, [this] { scrollToEnd(true); });
}

int KivScrollingTrail::scrollPosition() const { return horizontalScrollBar()->value(); }
int KivScrollingTrail::maximumScroll() const { return horizontalScrollBar()->maximum(); }

void KivScrollingTrail::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        // Set before the scroll so that a range change during its layout pass is also followed to
        // the end.
        m_pinnedToEnd = true;
        scrollToEnd(false);
        m_unpin = MainQueue::shared().post(this, [this] { m_pinnedToEnd = false; });
    }
}

void KivScrollingTrail::scrollToEnd(bool animated)
{
    if (QWidget* content = widget())
        if (QLayout* l = content->layout())
            l->activate();
    // A pin still in force would jump to the end on a range change and cut the glide short.
    if (animated)
        m_pinnedToEnd = false;
    const double target = horizontalScrollBar()->maximum();
    // The bar can move without m_scroll, by a wheel for instance, so the animation starts from
    // where the bar really is.
    m_scroll.setValue(horizontalScrollBar()->value());
    m_scroll.moveTo(target, animated, KivCurve::easeInOut(0.35));
}

} // namespace quavelin
