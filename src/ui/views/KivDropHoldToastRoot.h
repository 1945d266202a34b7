#pragma once

#include "ui/views/KivToastRootView.h"

#include <QTimer>

namespace quavelin {

// The hold toast: a bin symbol and a bar that fill from green through gold
// to red while a key is held. Redrawn every display frame.
class KivDropHoldToastRoot : public KivToastRootView {
    Q_OBJECT
public:
    // `start` is a time on the main queue's clock.
    KivDropHoldToastRoot(QString title, QString detail, double start, double seconds, double displayScale,
                         QWidget* parent = nullptr);

    QSizeF cardSize() const override { return {440, cardHeight}; }

    // How far the countdown has run at time `now`, 0 to 1.
    double progress(double now) const;
    // Green to gold over the first half, gold to red over the second.
    static QColor countdownColor(double p);
    // The bar's share: nearly linear, a little slower near both ends.
    static double barShare(double p);
    // `a` mixed with the share `t` (limited to 0…1) of `b`, in sRGB.
    static QColor blend(const QColor& a, const QColor& b, double t);

protected:
    QColor rimColor() const override;
    void paintRow(QPainter& painter) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QString m_title;
    QString m_detail;
    double m_start;
    double m_seconds;
    QTimer m_frames;
};

} // namespace quavelin
