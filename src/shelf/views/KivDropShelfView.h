#pragma once

#include "shelf/KivDropItem.h"
#include "ui/KivAnimation.h"
#include "ui/KivBlur.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>

namespace quavelin {

class KivDropDragSourceView;
class KivDropMoveArea;
class KivDropShelf;
class KivDropTapArea;
class KivHoverHelp;
class KivTooltipStore;

// Where each card of the preview stack rests, swipes or flies.
namespace KivDropStackPose {

inline constexpr int maxCards = 8;

struct Pose {
    double rotation = 0; // degrees, clockwise
    double x = 0;
    double y = 0; // downwards
    double scale = 1;
    bool operator==(const Pose&) const = default;
};

// Card i of n (the last on top), spread on hover, for the stack's state.
Pose pose(int i, int n, double s, bool spread, bool flying, double flyDirection, bool swiping, double swipeOffset);

} // namespace KivDropStackPose

// The root view of a shelf window: the frosted square with its accent
// border, shadow and glow, the header of round buttons, the preview stack of
// up to eight cards that can be clicked, dragged out and swiped (or the
// empty state), the footer, the drop map while a drag is over it, and the
// side slots beside it. Drawn in one pass, so the opening animation scales
// it whole; transparent child areas take the pointer.
class KivDropShelfView : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* radiusKey = "quavelinKivDropRadius";
    static constexpr const char* borderWidthKey = "quavelinKivDropBorderWidth";
    static constexpr const char* shelvesSeenKey = "quavelinKivDropShelvesSeen";
    // Names posted by other parts of the application.
    static constexpr const char* kivDropOpenSettings = "Quavelin.KivDropOpenSettings";
    static constexpr const char* quavelinGoTo = "Quavelin.GoTo";
    static constexpr const char* kivDropShelvesChanged = "Quavelin.KivDropShelvesChanged";

    KivDropShelfView(KivDropShelf* shelf, QWidget* parent);
    ~KivDropShelfView() override;

    // ---- Measures (top-left window coordinates)
    double scale() const;
    QRectF squareRect() const;
    // The radius setting clamped to 16...120, times the scale.
    double cornerRadius() const;
    // The content inset, times the scale.
    double contentInset() const;
    // 1.5 at rest; the border setting clamped to 1.5...6 while hovered or targeted.
    double squareBorder() const;
    QRectF stackRect() const;
    QRectF closeButtonRect() const;
    QRectF pinButtonRect() const;
    QRectF moreButtonRect() const;
    QRectF footerRect() const;

    static double cornerRadiusFor(double radiusSetting);
    static double contentInsetFor(double radiusSetting);
    static double borderFor(double borderSetting, bool active);

    bool isHovering() const { return m_isHovering; }
    bool isStackHovering() const { return m_isStackHovering; }
    bool showPin() const { return m_showPin; }
    // The cards drawn now, bottom first.
    QList<KivDropItem> shownCards() const;
    KivDropDragSourceView* dragSource() const { return m_dragSource; }
    KivDropMoveArea* moveArea() const { return m_moveArea; }
    QString footerText() const;
    QString moveHelp() const;

    // The pointer moved to a point of the view (none: it left).
    void pointerAt(std::optional<QPointF> local);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct Card {
        KivDropItem item;
        std::unique_ptr<KivAnimatedValue> rotation, x, y, scale, shown;
        bool leaving = false;
    };

    void shelfChanged();
    void layoutChildren();
    void syncCards(bool animate);
    void setHovering(bool on);
    void setStackHovering(bool on);
    void pinHover(bool on);
    void applyBlur();
    QColor accent() const;
    QPointF squarePoint(QPointF viewPoint) const;
    // Follows a drag over the view; true where a drop would be taken.
    bool updateDrag(QPointF viewPoint);

    void paintShadow(QPainter& p, const QRectF& square);
    void paintHeader(QPainter& p);
    void paintStack(QPainter& p);
    void paintEmptyState(QPainter& p);
    void paintFooter(QPainter& p);
    void paintDropMap(QPainter& p);

    QPointer<KivDropShelf> m_shelf;
    KivDropMoveArea* m_moveArea = nullptr;
    KivDropDragSourceView* m_dragSource = nullptr;
    KivDropTapArea* m_closeArea = nullptr;
    KivDropTapArea* m_pinArea = nullptr;
    KivDropTapArea* m_moreArea = nullptr;
    KivDropTapArea* m_footerArea = nullptr;
    QPointer<KivHoverHelp> m_pinHelp;

    bool m_isHovering = false;
    bool m_isStackHovering = false;
    bool m_showTips = false;
    bool m_showPin = false;
    ScopedTask m_pinHideWork;

    KivAnimatedValue m_presented{0};
    KivAnimatedValue m_hover{0};
    KivAnimatedValue m_target{0};
    KivAnimatedValue m_spread{0};
    KivAnimatedValue m_press{0};
    KivAnimatedValue m_side{0};
    QList<std::shared_ptr<Card>> m_cards;
    int m_lastShift = 0;
    std::optional<QUuid> m_lastSwipe, m_lastFly;
    double m_lastSwipeOffset = 0;

    // What a cached blur was made for.
    struct ShadowKey {
        QSizeF size;
        double radius = 0;
        double dpr = 0;
        bool operator==(const ShadowKey&) const = default;
    };
    KivBlur::Shadow m_shadow;
    ShadowKey m_shadowFor;
    KivBlur::Shadow m_glow;
    ShadowKey m_glowFor;
    KivBlur::Shadow m_buttonShadow;
    ShadowKey m_buttonShadowFor;
};

} // namespace quavelin
