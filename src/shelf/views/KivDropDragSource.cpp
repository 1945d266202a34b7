/*
 * Tells clicks, double clicks and drags apart on a shelf element, and carries items out of the
 * shelf. A left press notes its place and count; a release without a drag goes to the click
 * tracker, which can hold a click back to see whether a second follows. Enough travel starts a
 * drag instead, which publishes its source and items in KivDropDragState, offers them as MIME data
 * with a piled picture, and reports the outcome to the shelf.
 */
#include "shelf/views/KivDropDragSource.h"

#include "shelf/KivDropDragState.h"
#include "shelf/KivDropMimeProviders.h"
#include "shelf/KivDropShelf.h"
#include "shelf/KivDropThumbnails.h"
#include "ui/SFSymbol.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QWheelEvent>

#include <algorithm>

namespace quavelin {

// ---- Click tracker

void KivDropClickTracker::doubleClick()
{
    // Drops a single click still waiting and clears both times, so the next click starts afresh.
    m_pending.cancel();
    m_lastClickUp = 0;
    m_firedClickAt = 0;
    onDoubleClick();
}

void KivDropClickTracker::mouseUp(int clickCount, double now, Qt::KeyboardModifiers modifiers)
{
    // Without waiting, the first release fires onClick at once, and a double click then follows it
    // with onDoubleClick.
    if (!waitsForDoubleClick) {
        if (clickCount >= 2)
            onDoubleClick();
        else
            onClick(modifiers);
        return;
    }
    // With a system interval of 0.5 seconds the window is 0.35 and the single click waits 0.18. A
    // second release after 0.1 cancels the waiting click; one after 0.3 comes when onClick has
    // already run, and onDoubleClick follows it.
    const double window = std::min(0.35, systemInterval);
    const bool recentlyFired = m_firedClickAt > 0 && now - m_firedClickAt <= window;
    const bool pending = m_pending.isPending();
    if (clickCount >= 2 || (pending && now - m_lastClickUp <= window) || recentlyFired) {
        doubleClick();
        return;
    }
    m_lastClickUp = now;
    m_pending = MainQueue::shared().after(std::min(0.18, window), [this, now, modifiers] {
        // Stores the time of the release, not of the firing, so the window is measured from
        // release to release.
        m_firedClickAt = now;
        onClick(modifiers);
    });
}

// ---- Drag source view

KivDropDragSourceView::KivDropDragSourceView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    // Qt gives milliseconds; the tracker's times are in seconds.
    clicks.systemInterval = QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0;
}

QMimeData* KivDropDragSourceView::mimeData(const QList<KivDropItem>& items)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    QStringList texts, addresses;
    QList<KivDropItem::Content> contents;
    for (const KivDropItem& i : items) {
        contents << i.content;
        if (const auto* f = std::get_if<KivDropItem::File>(&i.content)) {
            urls << f->url;
            addresses << f->url.toLocalFile();
        } else if (const auto* l = std::get_if<KivDropItem::Link>(&i.content)) {
            urls << l->url;
            addresses << l->url.toString();
        } else {
            texts << std::get<KivDropItem::Text>(i.content).text;
        }
    }
    // Carries the contents of all items in the shelf's own format; the URLs and the text below are
    // for targets that don't read it.
    data->setData(QString::fromLatin1(KivDropMimeProviders::shelfContentsFormat), KivDropMimeProviders::encodeContents(contents));
    if (!urls.isEmpty())
        data->setUrls(urls);
    // Any text item keeps addresses out of the plain text: a note dragged with a file gives only
    // the note here, while the file is still in the URLs.
    data->setText((texts.isEmpty() ? addresses : texts).join(QLatin1Char('\n')));
    return data;
}

QPixmap KivDropDragSourceView::pile(const QList<KivDropItem>& items, double dpr, QPoint* hotSpot)
{
    constexpr int side = 92, step = 6;
    // At most five offsets are used: 3 items give a side of 92 + 12 = 104, and 5 or more give 116.
    // Later items share the fifth place.
    const int last = std::min<int>(int(items.size()) - 1, 4);
    const int extent = side + step * std::max(last, 0);
    QPixmap pixmap(QSize(extent, extent) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn from last to first, so the first item lies on top.
    for (int i = int(items.size()) - 1; i >= 0; --i) {
        const int k = std::min(i, 4);
        const QRectF frame(step * k, step * k, side, side);
        const KivDropItem& item = items[i];
        if (const auto url = item.fileURL()) {
            const QString path = url->toLocalFile();
            const auto cached = KivDropThumbnails::shared().cached(path);
            // Uses only what is already cached, else the icon; no thumbnail load is started here.
            const QImage image = cached ? *cached : KivDropThumbnails::fileIcon(path, int(side * dpr));
            const QSizeF fit = QSizeF(image.size()).scaled(frame.size(), Qt::KeepAspectRatio);
            p.drawImage(QRectF(frame.center() - QPointF(fit.width() / 2, fit.height() / 2), fit), image);
        } else {
            SFSymbol::draw(p, item.symbol(), frame.adjusted(14, 14, -14, -14), Qt::white, QFont::DemiBold);
        }
    }
    if (hotSpot)
        *hotSpot = QPoint(side / 2, side / 2);
    return pixmap;
}

void KivDropDragSourceView::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::RightButton) {
        if (onRightClick)
            onRightClick();
        else
            e->ignore();
        return;
    }
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    // Our own click count, so that a third click within the interval counts as 3.
    const double now = e->timestamp() / 1000.0;
    const QPointF at = e->globalPosition();
    // Time and distance are measured from the previous press; a press too late or too far away
    // starts again at 1.
    const bool again = now - m_lastPress <= clicks.systemInterval && QLineF(at, m_lastPressAt).length() <= 4;
    m_clickCount = again ? m_clickCount + 1 : 1;
    m_lastPress = now;
    m_lastPressAt = at;
    // Kept in window coordinates, so the distance stays right when this view itself shifts inside
    // the window.
    m_down = mapTo(window(), e->position());
    m_dragging = false;
    onPress(true);
}

// Qt sends this in place of the second press, so it must go through the same counting.
void KivDropDragSourceView::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void KivDropDragSourceView::mouseMoveEvent(QMouseEvent* e)
{
    if (m_dragging || !m_down || !shelf || !(e->buttons() & Qt::LeftButton))
        return;
    if (QLineF(*m_down, mapTo(window(), e->position())).length() <= 3)
        return;
    // Asked for only once the pointer has travelled far enough, so the drag takes the items as
    // they are at that moment.
    const QList<KivDropItem> dragged = items ? items() : QList<KivDropItem>{};
    if (dragged.isEmpty())
        return;
    startDrag(dragged);
}

void KivDropDragSourceView::startDrag(const QList<KivDropItem>& dragged)
{
    m_dragging = true;
    onPress(false);
    // Compared before the drag runs, as the shelf's items may change during it.
    m_carriedEverything = dragged.size() == shelf->items().size();
    KivDropDragState::source() = shelf;
    KivDropDragState::items() = dragged;

    auto* drag = new QDrag(this);
    drag->setMimeData(mimeData(dragged));
    QPoint hot;
    drag->setPixmap(pile(dragged, devicePixelRatioF(), &hot));
    drag->setHotSpot(hot);
    // Our own surfaces only copy; other applications may also move or link.
    // The drag is not deleted here: a target may still ask for its data after the drop.
    const Qt::DropAction result = runDrag ? runDrag(drag) : drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);

    m_dragging = false;
    // With the press point gone, a release that arrives later is taken as the end of the drag, not
    // as a click.
    m_down.reset();
    onPress(false);
    KivDropDragState::source() = nullptr;
    // Events are handled while the drag runs, so the shelf is tested again before it is told the
    // result.
    if (shelf)
        shelf->dragOutEnded(result != Qt::IgnoreAction, m_carriedEverything);
}

void KivDropDragSourceView::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    onPress(false);
    // No press point means that a drag used up the press or that none began here; neither is a
    // click.
    const bool wasDrag = m_dragging || !m_down;
    m_down.reset();
    if (wasDrag)
        return;
    clicks.mouseUp(m_clickCount, e->timestamp() / 1000.0, e->modifiers());
}

void KivDropDragSourceView::wheelEvent(QWheelEvent* e)
{
    if (onScroll)
        onScroll(e);
    else
        e->ignore();
}

} // namespace quavelin
