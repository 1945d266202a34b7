#pragma once

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QUrl>
#include <QWidget>

namespace quavelin {

class KivDropShelf;

// The floating window of a shelf and of its satellite panels: frameless,
// above other windows, never taking the keyboard when it appears. Its frame
// is kept in bottom-left screen coordinates.
class KivDropPanel : public QWidget {
    Q_OBJECT
public:
    explicit KivDropPanel(KivDropShelf* shelf, QWidget* parent = nullptr);

    QPointer<KivDropShelf> shelf;
    QList<QUrl> quickLookURLs;

    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF& frame);
    void setOrigin(QPointF origin) { setFrame(QRectF(origin, m_frame.size())); }
    // Shown without activating the application or taking the focus.
    void orderFront();
    void orderOut();
    bool isOnScreen() const { return isVisible(); }
    // Makes the panel the window that receives keys.
    void makeKey();

    // Previewing files has no system panel here; the flag keeps the toggle's state.
    void toggleQuickLook();
    bool quickLookShown() const { return m_quickLook; }

signals:
    // Every change of the frame, by the program or by the user.
    void moved();
    // The user let go after moving the window.
    void userMoved();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF m_frame;
    std::optional<QPointF> m_dragStart;
    QPointF m_originAtDragStart;
    bool m_dragged = false;
    bool m_quickLook = false;
};

} // namespace quavelin
