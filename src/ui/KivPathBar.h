#pragma once

#include <QWidget>

#include <functional>
#include <vector>

namespace quavelin {

struct KivDrawnButton;
class KivDrawnControls;
class KivPillButton;
class KivScrollingTrail;

struct KivPathLevel {
    QString title{};
    std::function<void()> action{}; // none: shown as a label
};

// A breadcrumb bar: a blue back pill, then the path's levels behind
// chevrons (earlier levels with an action as white-edged pills, the current
// level and levels without an action as an orange label), then the caller's
// trailing content. The trail keeps its last level in view.
class KivPathBar : public QWidget {
    Q_OBJECT
public:
    KivPathBar(const QString& backTitle, const QString& backHelp, std::function<void()> back, std::vector<KivPathLevel> levels,
               QWidget* trailing = nullptr, QWidget* parent = nullptr);

    void setLevels(std::vector<KivPathLevel> levels);
    const std::vector<KivPathLevel>& levels() const { return m_levels; }
    KivPillButton* backButton() const { return m_back; }
    KivScrollingTrail* trail() const { return m_trail; }

private:
    std::vector<KivPathLevel> m_levels;
    KivPillButton* m_back;
    KivScrollingTrail* m_trail;
};

// The path bar drawn by another view (on a scaled canvas): the back pill and
// the pills of earlier levels are drawn controls named "<name>/back" and
// "<name>/<index>", the chevrons and the current level are painted.
struct KivPathBarFace {
    static constexpr double height = 36;

    QString backTitle;
    QString backHelp;
    std::function<void()> back;
    std::vector<KivPathLevel> levels;
    QString name = QStringLiteral("path");

    QList<KivDrawnButton> controls(const QRectF& bounds) const;
    void paint(QPainter& painter, const QRectF& bounds, KivDrawnControls& drawn) const;

private:
    struct Item {
        enum class Kind { chevron, pill, label } kind;
        QRectF rect;
        int level = -1;
    };
    QList<Item> layout(const QRectF& bounds) const;
};

// The path bar's current-level label: an orange capsule with the title.
class KivPathCurrentLabel : public QWidget {
    Q_OBJECT
public:
    explicit KivPathCurrentLabel(const QString& title, QWidget* parent = nullptr);
    QString title() const { return m_title; }
    QSize sizeHint() const override;
    static QSizeF sizeFor(const QString& title);
    static void paintFace(QPainter& painter, const QString& title, const QRectF& rect);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_title;
};

} // namespace quavelin
