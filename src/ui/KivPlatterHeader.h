#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace quavelin {

class KivBakedShadowCache;
class KivLabel;

// A tinted icon tile: the symbol at half the tile's size on a rounded
// square of the tint at 22 %. A blue tile draws its symbol in the light blue
// edge colour, any other in the tint, unless a symbol colour is given.
class KivPlatterIcon : public QWidget {
    Q_OBJECT
public:
    KivPlatterIcon(const QString& symbol, const QColor& tint, std::optional<QColor> symbolColor, double size, QWidget* parent = nullptr);
    QColor symbolColor() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_symbol;
    QColor m_tint;
    std::optional<QColor> m_symbolColor;
    double m_size;
};

// The header of a settings platter: a 32-point icon tile, a bold title on
// one line (cut short when too long) with an optional wrapping subtitle, and
// the caller's trailing controls.
class KivPlatterHeader : public QWidget {
    Q_OBJECT
public:
    KivPlatterHeader(const QString& symbol, const QString& title, std::optional<QString> subtitle, const QColor& tint,
                     double titleSize, QWidget* trailing = nullptr, QWidget* parent = nullptr);

    KivLabel* titleLabel() const { return m_title; }
    KivLabel* subtitleLabel() const { return m_subtitle; }
    KivPlatterIcon* icon() const { return m_icon; }

private:
    KivPlatterIcon* m_icon;
    KivLabel* m_title;
    KivLabel* m_subtitle = nullptr;
};

// The dark rounded sheet of a dialog: content padded 24, bg0 fill, a 2-point
// accent border at 78 %, a soft shadow, everything clipped to its corners.
class KivDialogFoundation : public QWidget {
    Q_OBJECT
public:
    static constexpr double cornerRadius = 30;
    static constexpr double padding = 24;

    KivDialogFoundation(double width, std::optional<double> height, const QColor& accent, QWidget* content = nullptr,
                        QWidget* parent = nullptr);
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return !m_height; }
    int heightForWidth(int width) const override;
    // The content's natural height at a content width.
    double contentHeight(double width) const;
    // The sheet (shadow, fill and border) for a view that paints its own dialog.
    static void paintSheet(QPainter& painter, const QRectF& rect, const QColor& accent, KivBakedShadowCache& shadow);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void layoutContent();

    QColor m_accent;
    double m_width;
    std::optional<double> m_height;
    QWidget* m_content = nullptr;
};

// The header a dialog places at its top: a 52-point accent tile with the
// icon, a heavy title and an optional subtitle, both wrapping.
class KivDialogHeader : public QWidget {
    Q_OBJECT
public:
    KivDialogHeader(const QString& icon, const QString& title, std::optional<QString> subtitle, const QColor& accent,
                    QWidget* parent = nullptr);
    // Draws the header at `topLeft` in a row `width` wide, for a view that
    // paints its own dialog; returns the height taken.
    static double paintFace(QPainter* painter, const QPointF& topLeft, double width, const QString& icon, const QString& title,
                            const std::optional<QString>& subtitle, const QColor& accent);
    KivLabel* titleLabel() const { return m_title; }
    KivLabel* subtitleLabel() const { return m_subtitle; }

private:
    KivLabel* m_title;
    KivLabel* m_subtitle = nullptr;
};

} // namespace quavelin
