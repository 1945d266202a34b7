#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QPainter;
class QRectF;

namespace quavelin {

// Symbols by the names the interface uses, drawn from the Material Design
// icon font. A name the table lacks draws nothing: an empty square of the
// symbol's size, so layouts stay the same.
class SFSymbol {
public:
    // The font's glyph for the name, or an empty string when the table lacks it.
    static QString glyph(const QString& name);
    static bool isKnown(const QString& name);
    static QStringList knownNames();
    static QString fontFamily();

    // Draws the symbol at the size of the rectangle's shorter side, centred.
    // Heavier weights thicken the glyph's outline.
    static void draw(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color,
                     QFont::Weight weight = QFont::Normal);
    static QPixmap pixmap(const QString& name, int size, const QColor& color = Qt::white, double scale = 1.0,
                          QFont::Weight weight = QFont::Normal);
    static QIcon icon(const QString& name, int size, const QColor& color = Qt::white);
};

// A symbol as a view: exactly pointSize × pointSize, in one colour (the
// template colour of its surroundings when none is set).
class KivSymbolView : public QWidget {
    Q_OBJECT
public:
    KivSymbolView(const QString& name, double pointSize, QFont::Weight weight = QFont::Normal, QWidget* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);
    void setColor(const QColor& color);
    QColor color() const;
    double pointSize() const { return m_pointSize; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_name;
    double m_pointSize;
    QFont::Weight m_weight;
    QColor m_color;
};

} // namespace quavelin
