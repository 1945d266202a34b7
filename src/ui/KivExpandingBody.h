#pragma once

#include "ui/KivAnimation.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace quavelin {

namespace KivExpand {
// The shared curve of expanding sections and their chevrons.
KivCurve curve();
} // namespace KivExpand

// A container that mounts its content only while needed, measures the
// content's natural height and slides its own height between 0 and that
// height. Collapsed, it takes no clicks; once the collapse has ended, the
// content leaves the tree.
class KivExpandingBody : public QWidget {
    Q_OBJECT
public:
    using ContentFactory = std::function<QWidget*()>;

    KivExpandingBody(bool open, ContentFactory content, QWidget* parent = nullptr);

    void setOpen(bool open);
    bool isOpen() const { return m_open; }
    bool isMounted() const { return m_content != nullptr; }
    bool isShownState() const { return m_shown; }
    bool isWaitingForHeight() const { return m_waitingForHeight; }
    // The content's last measured natural height.
    double measuredHeight() const { return m_height; }
    // The container's height now (animated).
    double frameHeight() const { return m_frame.value(); }
    bool isAnimating() const { return m_frame.isAnimating(); }
    QWidget* content() const { return m_content; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void mount();
    void unmount();
    void measure();
    void published(double h);
    void setShown(bool shown, std::function<void()> completion = {});
    void applyFrame();
    void setHitTesting(bool on);

    bool m_open;
    ContentFactory m_factory;
    QPointer<QWidget> m_content;
    bool m_shown = false;
    bool m_waitingForHeight = false;
    double m_height = 0;
    bool m_firstShown = false;
    KivAnimatedValue m_frame{0};
    QList<QPointer<QWidget>> m_madeTransparent;
};

// The disclosure arrow of a section header: "chevron.down", turned half a
// turn while open, turning with the shared curve.
class KivExpandChevron : public QWidget {
    Q_OBJECT
public:
    KivExpandChevron(bool open, const QColor& color, double size, QWidget* parent = nullptr);
    void setOpen(bool open);
    // The rotation now, in degrees.
    double rotation() const { return m_turn.value() * 180; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor m_color;
    double m_size;
    KivAnimatedValue m_turn;
};

// A rounded blue outline that fades in over a list row while the pointer is
// over it, with a tick haptic on entering. It takes no clicks.
class KivRowHighlight : public QObject {
    Q_OBJECT
public:
    static KivRowHighlight* apply(QWidget* row, double radius);
    bool isHovering() const { return m_hovering; }
    double opacity() const { return 0.9 * m_fade.value(); }

private:
    KivRowHighlight(QWidget* row, double radius);

    QPointer<QWidget> m_row;
    double m_radius;
    bool m_hovering = false;
    KivAnimatedValue m_fade{0};
};

} // namespace quavelin
