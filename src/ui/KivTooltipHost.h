#pragma once

#include "ui/KivBlur.h"
#include "ui/KivTooltipStore.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace quavelin {

// The bubble's measured text block height, for the tip it was measured for.
struct KivTooltipMeasurement {
    std::optional<QUuid> id;
    double height = 0;
    bool operator==(const KivTooltipMeasurement&) const = default;
};

// The overlay of a window root that draws the root's one tooltip bubble:
// above or below its control, inside the root's margins, the arrow pointing
// at the pointer. It takes no clicks and fills the root.
class KivTooltipHost : public QWidget {
    Q_OBJECT
public:
    struct Placement {
        QRectF frame;        // the bubble with its arrow, in the host's coordinates
        bool pointsDown = false;
        double arrowX = 0;
        double bodyHeight = 0;
        double opacity = 0;  // 0 until the tip's height is measured
    };

    static constexpr double bubbleMaxWidth = 270;
    static constexpr double bubbleMinWidth = 120;
    static constexpr double estimatedHeight = 80;
    static constexpr double textPadding = 14;
    static constexpr double cornerRadius = 16;

    KivTooltipHost(KivTooltipStore* store, double margin, double gap, double arrowHeight, const QColor& bubbleColor,
                   QWidget* root);

    static Placement place(QSizeF host, const KivTooltipStore::Tip& tip, const KivTooltipMeasurement& measured,
                           double margin, double gap, double arrowHeight);
    static double bubbleWidth(double hostWidth, double margin);
    // The height of the text block (text wrapped at the bubble's width, padding included).
    static double textBlockHeight(const QString& text, double bubbleWidth);
    static QFont textFont();

    std::optional<Placement> placement() const;
    const KivTooltipMeasurement& measured() const { return m_measured; }
    KivTooltipStore* store() const { return m_store; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    void storeChanged();

    QPointer<KivTooltipStore> m_store;
    double m_margin;
    double m_gap;
    double m_arrowHeight;
    QColor m_bubbleColor;
    KivTooltipMeasurement m_measured;
    // The bubble's shadow, kept while its shape stays the same.
    QRectF m_shadowFrame;
    bool m_shadowPointsDown = false;
    double m_shadowArrowX = -1;
    KivBlur::Shadow m_shadow;
};

// Installs tooltips in a window root: its own store, the host laid over its
// content, the root declared as the canvas and the store put into its
// subtree's environment.
struct KivTooltips {
    static constexpr double margin = 18;
    static constexpr double gap = 6;
    static constexpr double arrowHeight = 9;
    static QColor bubbleColor() { return QColor(48, 50, 56); }

    KivTooltipStore* store = nullptr;
    KivTooltipHost* host = nullptr;

    static KivTooltips install(QWidget* root);
};

} // namespace quavelin
