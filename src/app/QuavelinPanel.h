#pragma once

#include <QRectF>
#include <QWidget>

#include <optional>

namespace quavelin {

// Where the main panel goes and how large it is, in bottom-left screen coordinates.
struct QuavelinPanelPlacement {
    static constexpr double panelWidth = 680;
    static constexpr double preferredHeight = 1060;

    // The scale for a visible frame: never above 1, never below 0.01.
    static double scale(const QRectF& visibleFrame);
    // The panel's frame on the visible frame V (none: no screen at all),
    // under the status item's frame A when there is one, or centred.
    static QRectF frame(std::optional<QRectF> visibleFrame, std::optional<QRectF> anchor, bool centered);
};

// The one large window of the application: borderless, dark, moved by
// dragging its background, hidden rather than closed.
class QuavelinPanel : public QWidget {
    Q_OBJECT
public:
    explicit QuavelinPanel(QWidget* content);

    QWidget* content() const { return m_content; }

signals:
    void becameKey();
    void visibilityMayHaveChanged();
    // The window manager asked to close the panel.
    void hideRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* m_content;
};

} // namespace quavelin
