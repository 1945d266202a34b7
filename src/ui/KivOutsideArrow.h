#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace quavelin {

// The arrow a KivOutsideArrow shows: draws an arrow filling its bounds and
// lets clicks through. The accessibility guide provides the animated one.
class KivDragHintArrow : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void configure(bool pointsRight, const QColor& color, bool reduceMotion) = 0;
};

// An invisible anchor that keeps a small borderless panel with an arrow
// next to its window, outside the window's frame, pointing back at the
// anchor. The panel follows the anchor and its window and goes with them.
class KivOutsideArrowAnchor : public QWidget {
    Q_OBJECT
public:
    using ArrowFactory = std::function<KivDragHintArrow*()>;
    static constexpr double retryDelay = 0.25;

    explicit KivOutsideArrowAnchor(QWidget* parent = nullptr);
    ~KivOutsideArrowAnchor() override;

    // The arrow view every anchor creates; the guide sets its own.
    static void setArrowFactory(ArrowFactory factory);

    void configure(bool fromRight, double length, double arrowHeight, double gap, bool reduceMotion);
    void place();
    void placeWhenShown();
    void removeArrow();

    QWidget* arrowWindow() const { return m_arrowWindow; }
    KivDragHintArrow* arrowView() const { return m_arrow; }
    // The panel's frame in bottom-left screen coordinates for the anchor's
    // rectangle in the same coordinates.
    static QRectF panelFrame(const QRectF& anchor, bool fromRight, double length, double arrowHeight, double gap);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow();

    QPointer<QWidget> m_arrowWindow;
    QPointer<KivDragHintArrow> m_arrow;
    QPointer<QWidget> m_watchedWindow;
    bool m_fromRight = true;
    double m_length = 116;
    double m_arrowHeight = 28;
    double m_gap = 6;
    bool m_reduced = false;
    bool m_waitingForParent = false;
};

struct KivOutsideArrow {
    bool fromRight = true;
    double length = 116;
    double height = 28;
    double gap = 6;

    // An anchor configured with these values; the caller gives it its frame.
    KivOutsideArrowAnchor* make(QWidget* parent) const;
};

} // namespace quavelin
