#pragma once

#include "ui/KivSheen.h"

#include <QAbstractButton>
#include <QColor>

#include <functional>
#include <optional>

namespace quavelin {

struct KivDrawnButton;
class KivHoverFeedback;
class KivHoverHelp;
class KivPressStyle;

// What a pill button shows and how it behaves.
struct KivPillButtonOptions {
    QString title{};                   // shown verbatim; may be empty (a circle)
    std::optional<QString> icon{};     // symbol before the title
    QColor fill{};
    QColor edge{};
    double fontSize = 12;
    double horizontalPadding = 14;
    double height = 30;
    std::optional<double> width{};     // fixed outer width; absent: natural
    double hoverScale = 1.03;          // wanted, limited below
    std::optional<QString> explanation{};
    std::optional<QColor> pulse{};     // an attention ring in this colour
    std::optional<bool> switchGlyph{}; // a switch showing this state replaces the icon
    bool silent = false;
    bool stretches = false;            // fills the offered width
};

// A switch drawn like the system's: a capsule track, blue when on and grey
// when off, with a white knob at the trailing or leading end.
struct KivMacSwitchGlyph {
    bool isOn = false;
    double height = 17;

    double width() const { return 1.75 * height; }
    void paint(QPainter& p, const QPointF& topLeft) const;
};

// The application's capsule button.
class KivPillButton : public QAbstractButton {
    Q_OBJECT
public:
    KivPillButton(const KivPillButtonOptions& options, std::function<void()> action, QWidget* parent = nullptr);

    const KivPillButtonOptions& options() const { return m_options; }
    void setOptions(const KivPillButtonOptions& options);
    void setAction(std::function<void()> action) { m_action = std::move(action); }

    // The scale the pill grows to when hovered: never past its outer width.
    static double hoverScaleFor(const KivPillButtonOptions& options);
    // The capsule's width inside an outer width (the widget's).
    static double capsuleWidth(const KivPillButtonOptions& options, double outerWidth);
    // The natural width of the content row (glyph, spacing, title).
    static double contentWidth(const KivPillButtonOptions& options);
    QRectF capsuleRect() const;
    // The capsule inside an outer rectangle.
    static QRectF capsuleIn(const KivPillButtonOptions& options, const QRectF& outer);
    // The outer size the pill takes when nothing stretches it, in whole points.
    static QSizeF naturalSize(const KivPillButtonOptions& options);
    // Draws the pill's face (capsule, edge, glyph and title) in an outer rectangle.
    static void paintFace(QPainter& painter, const KivPillButtonOptions& options, const QRectF& outer);
    // The pill as a drawn control at `outer`, with the press style, hover
    // feedback, haptic and hover help the widget has. A pulse is not drawn.
    static KivDrawnButton drawn(const QString& name, const KivPillButtonOptions& options, const QRectF& outer,
                                std::function<void()> action);
    KivSheen sheen() const { return kivSheen(999, 0.37, 1.4); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void applyOptions();

    KivPillButtonOptions m_options;
    std::function<void()> m_action;
    KivPressStyle* m_press = nullptr;
    KivHoverFeedback* m_hover = nullptr;
    KivHoverHelp* m_help = nullptr;
};

} // namespace quavelin
