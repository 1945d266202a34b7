#pragma once

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QUrl>
#include <QWidget>

#include <optional>

namespace quavelin {

class KivDropShelf;

// The floating window of a shelf, of its satellite panels and of the shelf
// dialogs: frameless, at the shelf window level, shown without taking the
// keyboard, able to take it when asked. It feeds the preview window with
// its shelf's files. Its frame is kept in bottom-left screen coordinates.
class KivDropPanel : public QWidget {
    Q_OBJECT
public:
    explicit KivDropPanel(KivDropShelf* shelf, QWidget* parent = nullptr);

    QPointer<KivDropShelf> shelf;
    // What the preview shows when this is its shelf's main window (or has no shelf).
    QList<QUrl> quickLookURLs;

    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF& frame);
    void setOrigin(QPointF origin) { setFrame(QRectF(origin, m_frame.size())); }
    void orderFront();
    void orderOut();
    bool isOnScreen() const { return isVisible(); }
    // Lets the panel take the keyboard and gives it the focus.
    void makeKey();
    // Stops taking the keyboard.
    void resignKey();
    bool isKey() const;

    // The preview list: the shelf main window's while the shelf lives, else this panel's own.
    QList<QUrl> previewURLs() const;
    qsizetype previewCount() const { return previewURLs().size(); }
    std::optional<QUrl> previewItem(qsizetype index) const;

    // Opens the shared preview window fed by this panel, or closes it when it shows.
    void toggleQuickLook();
    bool quickLookShown() const;

signals:
    // Every change of the frame, by the program or by the window system.
    void moved();

protected:
    void moveEvent(QMoveEvent* event) override;

private:
    void setTakesKeyboard(bool on);

    QRectF m_frame;
    bool m_settingFrame = false;
};

} // namespace quavelin
