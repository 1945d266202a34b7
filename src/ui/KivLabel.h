#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

namespace quavelin {

// Text in the kit's type: one line cut short with an ellipsis, or wrapping
// onto as many lines as its width needs (its height is never cut).
class KivLabel : public QWidget {
    Q_OBJECT
public:
    KivLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    void setWraps(bool wraps);
    bool wraps() const { return m_wraps; }
    void setAlignment(Qt::Alignment alignment);
    QFont labelFont() const { return m_font; }

    // The text as drawn on one line at this width (elided when too long).
    QString shownText(double width) const;
    double naturalWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_wraps; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_text;
    QFont m_font;
    QColor m_color;
    bool m_wraps = false;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

} // namespace quavelin
