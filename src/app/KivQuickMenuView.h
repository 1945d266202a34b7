#pragma once

#include "app/KivQuickMenu.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace quavelin {

// The quick menu's content: a heading and one row per entry on a glass card
// 264 points wide with an accent border, inside 18 points of transparent
// room. Only the card takes clicks.
class KivQuickMenuView : public QWidget {
    Q_OBJECT
public:
    static constexpr double cardWidth = 264;
    static constexpr double cardPadding = 12;
    static constexpr double cornerRadius = 24;
    static constexpr double rowHeight = 42;
    static constexpr double rowSpacing = 6;
    static constexpr double litSeconds = 0.2;

    KivQuickMenuView(const QString& title, std::optional<QString> subtitle, const QColor& accent,
                     QList<KivQuickMenuEntry> entries, std::function<void()> close, QWidget* parent = nullptr);

    // The row under the pointer.
    std::optional<int> lit() const { return m_lit; }
    QAbstractButton* row(int index) const;
    int rowCount() const { return int(m_rows.size()); }
    QRectF cardRect() const;
    // The fitting size: the card and the room around it.
    QSize sizeHint() const override;
    static double headingHeight(bool hasSubtitle);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    class Row;
    // The card's place in its window, last handed to the compositor to blur.
    QRect m_blurredRegion;
    void entered(int index);
    void left(int index);
    void choose(int index);

    QString m_title;
    std::optional<QString> m_subtitle;
    QColor m_accent;
    QList<KivQuickMenuEntry> m_entries;
    std::function<void()> m_close;
    std::optional<int> m_lit;
    std::vector<Row*> m_rows;
};

} // namespace quavelin
