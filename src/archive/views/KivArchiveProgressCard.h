#pragma once

#include "archive/KivArchiveCenter.h"
#include "platform/MainQueue.h"
#include "platform/Screens.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace quavelin {

// The view inside the progress card: one row per job the card shows, drawn in
// the theme's palette. It reads the center's job list itself.
class KivArchiveProgressCardView : public QWidget {
    Q_OBJECT
public:
    static constexpr double cardWidth = 420;
    static constexpr double outerPadding = 40;
    static constexpr double cardPadding = 24;
    static constexpr int maxRows = 4;
    static constexpr const char* cancelHelp = "Stop. Anything half made is removed; your originals aren't touched.";

    explicit KivArchiveProgressCardView(KivArchiveCenter* center, QWidget* parent = nullptr);

    // The jobs to show: the active ones and those finished less than 1.5 s
    // before `now`, oldest first.
    static QList<KivArchiveCenter::Job> rows(const QList<KivArchiveCenter::Job>& jobs, const QDateTime& now);
    // The title line of a row.
    static QString titleLine(const KivArchiveCenter::Job& job);
    // The text of the state line, none for a running job (it shows a bar).
    static std::optional<QString> stateLine(const KivArchiveCenter::Job& job);

    QSize sizeHint() const override;
    // Where each visible row's Cancel button is, by job.
    QList<QPair<QUuid, QRectF>> cancelButtons() const;
    // 0 while hidden, 1 once shown: the card grows from 94 % and fades in.
    double appearance() const { return m_appear; }
    void setAppearance(double a);
    // The time rows are judged by; tests fix it.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Layout {
        QRectF card;
        QList<QPair<KivArchiveCenter::Job, QRectF>> rows;
        QList<QPair<QUuid, QRectF>> buttons;
        std::optional<QRectF> overflow;
        int hidden = 0;
    };
    Layout layout() const;
    void paintRow(QPainter& p, const KivArchiveCenter::Job& job, const QRectF& r) const;

    QPointer<KivArchiveCenter> m_center;
    double m_appear = 0;
    ScopedTask m_redraw;
    QVariantAnimation* m_appearAnimation = nullptr;
};

// The floating card at the top centre of the screen that holds the pointer,
// shown while archive jobs wait or run, fading 1.2 s after the last has ended.
class KivArchiveProgressCard : public QObject {
    Q_OBJECT
public:
    static KivArchiveProgressCard& shared();
    KivArchiveProgressCard() = default;
    ~KivArchiveProgressCard() override;

    // Follows this center: every change of its rows refreshes the card.
    void attach(KivArchiveCenter* center);
    void refresh();

    QWidget* panel() const { return m_panel; }
    KivArchiveProgressCardView* host() const { return m_host; }
    bool hidePending() const { return m_hideWork.isPending(); }

    // Where the card goes for its size on that screen (bottom-left coordinates).
    static QRectF frameFor(QSizeF size, const std::optional<ScreenInfo>& screen);
    // The pointer in bottom-left coordinates; tests replace it.
    std::function<QPointF()> pointerLocation;

private:
    void show();
    void hide();
    void place();

    QPointer<KivArchiveCenter> m_center;
    QPointer<QWidget> m_panel;
    QPointer<KivArchiveProgressCardView> m_host;
    ScopedTask m_hideWork;
    ScopedTask m_sizer;
};

} // namespace quavelin
