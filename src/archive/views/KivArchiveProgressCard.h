#pragma once

#include "archive/KivArchiveCenter.h"
#include "platform/MainQueue.h"
#include "platform/Screens.h"
#include "shelf/KivDropPanel.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QGraphicsOpacityEffect;
class QVBoxLayout;
class QVariantAnimation;

namespace quavelin {

class KivDialogFoundation;
class KivLabel;
class KivPillButton;
class KivProgressLine;

// The view inside the progress card: one row per job the card shows, built
// from the kit's controls. It reads the center's job list itself and looks
// at it again four times a second.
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

    // Brings the rows up to date with the center and the clock.
    void sync();
    // Each visible row's Cancel button, by job, in the view's coordinates.
    QList<QPair<QUuid, QRectF>> cancelButtons();
    // 0 while hidden, 1 once shown: the card grows from 94 % and fades in.
    double appearance() const { return m_appear; }
    void setAppearance(double a);
    // The fade of a card going away, 1 to 0.
    void setFade(double f);
    // The time rows are judged by; tests fix it.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Row {
        QUuid id;
        KivArchiveCenter::State state;
        std::optional<QString> result;
        QString title;
        QWidget* widget = nullptr;
        KivProgressLine* bar = nullptr;
        KivPillButton* cancel = nullptr;
    };
    QWidget* makeRow(const KivArchiveCenter::Job& job, Row& row);
    void applyOpacity();

    QPointer<KivArchiveCenter> m_center;
    KivDialogFoundation* m_card = nullptr;
    QVBoxLayout* m_stack = nullptr;
    KivLabel* m_overflow = nullptr;
    QList<Row> m_rows;
    QGraphicsOpacityEffect* m_opacity = nullptr;
    double m_appear = 0;
    double m_fade = 1;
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

    KivDropPanel* panel() const { return m_panel; }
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
    QPointer<KivDropPanel> m_panel;
    QPointer<KivArchiveProgressCardView> m_host;
    ScopedTask m_hideWork;
    ScopedTask m_sizer;
};

} // namespace quavelin
