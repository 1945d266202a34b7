#pragma once

#include "platform/MainQueue.h"

#include <QColor>
#include <QWidget>

namespace quavelin {

// A tinted rounded-rectangle fill whose opacity breathes between 0 and the
// tint's own alpha (its peak), 1.08 s each way; with reduce motion it
// stays at half the peak. It takes no clicks and sits behind its row.
class KivBreathingFillView : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* breatheKey = "breathe";
    static constexpr double duration = 1.08;

    explicit KivBreathingFillView(QWidget* parent = nullptr);

    // `color` already carries the peak alpha.
    void configure(const QColor& color, double radius, bool reduceMotion);
    bool isBreathing() const { return m_breathing; }
    // The tint layer's opacity now (its resting value, or the animation's).
    double presentedOpacity() const;
    double restingOpacity() const { return m_resting; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void updateAnimation();

    QColor m_color;
    double m_radius = 0;
    bool m_reduced = false;
    double m_resting = 0;
    bool m_breathing = false;
    double m_start = 0;
    ScopedTask m_frames;
};

struct KivBreathingFill {
    QColor color;
    double cornerRadius = 18;
    double peak = 0.2;

    // Puts the fill behind `row`'s content, filling it.
    KivBreathingFillView* attachBehind(QWidget* row) const;
};

} // namespace quavelin
