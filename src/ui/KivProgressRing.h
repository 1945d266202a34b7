#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

namespace quavelin {

class KivSpinningArc;
class KivLabel;

// An indeterminate busy ring: a faint full circle with the fixed arc over
// it and an optional symbol in the centre. Line width max(0.12 × size, 2);
// the footprint is size + line width on each axis.
class KivProgressRing : public QWidget {
    Q_OBJECT
public:
    KivProgressRing(const QColor& color, std::optional<QString> symbol, double size, QWidget* parent = nullptr);

    static double lineWidthFor(double size) { return std::max(0.12 * size, 2.0); }
    double lineWidth() const { return lineWidthFor(m_size); }
    double footprint() const { return m_size + lineWidth(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor m_color;
    std::optional<QString> m_symbol;
    double m_size;
    KivSpinningArc* m_arc;
};

// A small progress ring followed by a one-line status text.
class KivWorkingLabel : public QWidget {
    Q_OBJECT
public:
    KivWorkingLabel(const QString& text, const QColor& color, QWidget* parent = nullptr);
    void setText(const QString& text);

private:
    KivLabel* m_label;
};

} // namespace quavelin
