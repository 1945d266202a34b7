#pragma once

#include "ui/KivAnimation.h"
#include "ui/KivHaptics.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QPainter;
class QWidget;

namespace quavelin {

class KivHoverHelp;

// How a drawn control answers the pointer resting on it.
struct KivDrawnHover {
    double scale = 1;
    double rise = 0; // points up at full hover
    double brightness = 0;
    double shadowOpacity = 0;
    double shadowRadius = 0;
    double lift = 0; // the shadow's offset down at full hover
    KivCurve curve = KivCurve::feedback(0.24);
    std::optional<KivHaptics::Level> haptic;

    // The hover feedback of the kit's buttons (KivHoverFeedback).
    static KivDrawnHover feedback(double scale, double lift, std::optional<KivHaptics::Level> haptic);
};

// A control that its host widget paints itself, on a card drawn under a
// scale or on a scaled design canvas. It gets the press style, hover
// feedback, haptics and hover help of the kit's button widgets.
struct KivDrawnButton {
    enum class Shape { rect, capsule, circle };

    QString name;
    QRectF rect; // in the host's drawing coordinates
    Shape shape = Shape::capsule;
    std::optional<QRectF> hitRect; // where the shape lies when not the whole rect
    bool pressable = true; // false: an area that only explains itself
    bool enabled = true;
    bool playsClick = false;
    bool silent = false;
    KivDrawnHover hover;
    std::optional<QString> help;
    Qt::Alignment helpAlignment = Qt::AlignTop | Qt::AlignLeft;
    std::function<void()> action;            // on release over the control
    std::function<void(bool)> hoverChanged;  // the pointer entered (true) or left
    std::function<void(QPainter&, const QRectF&)> face; // draws the control in `rect`

    bool contains(QPointF drawingPoint) const;
};

// The drawn controls of one host widget: follows the host's pointer events,
// keeps each control's press and hover animation by name and paints the
// controls with their feedback. The host supplies the current controls
// (their layout may change at any time) and the transform from drawing
// coordinates to its own; controls listed first lie on top.
class KivDrawnControls : public QObject {
    Q_OBJECT
public:
    using Provider = std::function<QList<KivDrawnButton>()>;
    using Mapping = std::function<QTransform()>;

    KivDrawnControls(QWidget* host, Provider controls, Mapping toHost = {});
    ~KivDrawnControls() override;

    // Paints every control, or one, with its feedback; the painter is in
    // drawing coordinates. A control the host lists at the moment, or not
    // (it lies under a dialog), is drawn with the state its name has.
    void paint(QPainter& painter);
    void paint(QPainter& painter, const KivDrawnButton& control);
    static void paint(QPainter& painter, const KivDrawnButton& control, double pressScale, double hoverProgress);

    QList<KivDrawnButton> controls() const { return m_provider ? m_provider() : QList<KivDrawnButton>{}; }
    std::optional<KivDrawnButton> control(const QString& name) const;
    // Where a control lies in the host's coordinates; empty when absent.
    QRectF hostRect(const QString& name) const;
    QString hovered() const { return m_hovered; }
    QString pressed() const { return m_pressed; }
    double pressScale(const QString& name) const;
    double hoverProgress(const QString& name) const;

    // The layout changed under a resting pointer: hover follows it.
    void refresh();
    // Stops following the host. A host whose controls come from its own
    // members calls this in its destructor, before those members go.
    void detach();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct State {
        KivAnimatedValue press{1};
        KivAnimatedValue hover{0};
        QPointer<KivHoverHelp> help;
        bool down = false;
    };
    State& state(const QString& name);
    QTransform toHost() const;
    std::optional<KivDrawnButton> at(QPointF hostPoint) const;
    void track(QPointF hostPoint);
    void setHovered(const QString& name, const std::optional<KivDrawnButton>& control);
    void leave();
    void prune();

    QPointer<QWidget> m_host;
    Provider m_provider;
    Mapping m_mapping;
    std::map<QString, std::unique_ptr<State>> m_states;
    QString m_hovered;
    QString m_pressed;
    std::optional<QPointF> m_pointer;
};

} // namespace quavelin
