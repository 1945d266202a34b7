#pragma once

#include "platform/MainQueue.h"
#include "shelf/KivDropItem.h"

#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QDrag;
class QMimeData;
class QWheelEvent;

namespace quavelin {

class KivDropShelf;

// Tells a click from a double click when a single click's action waits:
// a lone click fires 0.18 s (or the double-click interval, if shorter) after
// its mouse up; a second click within the window makes it a double click.
class KivDropClickTracker {
public:
    std::function<void(Qt::KeyboardModifiers)> onClick = [](Qt::KeyboardModifiers) {};
    std::function<void()> onDoubleClick = [] {};
    bool waitsForDoubleClick = false;
    // The system's double-click interval, in seconds.
    double systemInterval = 0.4;

    // A mouse up of a press that did not become a drag; `timestamp` in seconds.
    void mouseUp(int clickCount, double timestamp, Qt::KeyboardModifiers modifiers);
    bool hasPendingClick() const { return m_pending.isPending(); }

private:
    void doubleClick();

    ScopedTask m_pending;
    double m_lastClickUp = 0;
    double m_firedClickAt = 0;
};

// A transparent area over an item view that drags the items out of the
// shelf: a press, a click, a double click or, past 3 points, a drag that
// carries the items as files, links and text, shown as a pile of pictures.
// When the drag ends the shelf learns whether it was taken and whether it
// carried everything.
class KivDropDragSourceView : public QWidget {
    Q_OBJECT
public:
    explicit KivDropDragSourceView(QWidget* parent = nullptr);

    QPointer<KivDropShelf> shelf;
    std::function<QList<KivDropItem>()> items;
    std::function<void(bool)> onPress = [](bool) {};
    std::function<void(QWheelEvent*)> onScroll;
    std::function<void()> onRightClick;
    KivDropClickTracker clicks;

    bool isDragging() const { return m_dragging; }
    bool carriedEverything() const { return m_carriedEverything; }

    // What a drag of these items carries: the shelf's own format, file and
    // link addresses, and text (the texts, or else the addresses).
    static QMimeData* mimeData(const QList<KivDropItem>& items);
    // The pile: each item 92 points square, each next one 6 points right of
    // and below the one before, from the fifth on in one place. `hotSpot` is
    // where the pointer holds the first picture's centre.
    static QPixmap pile(const QList<KivDropItem>& items, double devicePixelRatio, QPoint* hotSpot);
    // Runs the drag and answers what the target did; tests answer for a target.
    static inline std::function<Qt::DropAction(QDrag*)> runDrag;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void startDrag(const QList<KivDropItem>& dragged);

    std::optional<QPointF> m_down;
    bool m_dragging = false;
    bool m_carriedEverything = false;
    int m_clickCount = 0;
    double m_lastPress = -1e9;
    QPointF m_lastPressAt;
};

} // namespace quavelin
