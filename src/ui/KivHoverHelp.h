#pragma once

#include "platform/MainQueue.h"
#include "ui/KivTooltipStore.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <optional>

class QWidget;

namespace quavelin {

class KivHoverTracker;

// A control's hover help: after the pointer has rested on it for 0.3 s, a
// bubble with the explanation is shown by its window root's tooltip host.
// Outside a root with a store, or without text, the text is only the
// control's accessible description.
class KivHoverHelp : public QObject {
    Q_OBJECT
public:
    static constexpr double delay = 0.3;

    static KivHoverHelp* attach(QWidget* control, std::optional<QString> text, Qt::Alignment alignment = Qt::AlignTop | Qt::AlignLeft);
    // Help for an area that `host` draws and follows itself (a control
    // painted on a scaled card): the host reports the pointer over it.
    static KivHoverHelp* attachArea(QWidget* host, std::optional<QString> text, Qt::Alignment alignment = Qt::AlignTop | Qt::AlignLeft);

    // For an area: the pointer rests or moves over it; both in the host's coordinates.
    void areaHovered(const QRectF& frame, QPointF pointer);
    // For an area: the pointer left it, or it left the screen.
    void areaLeft();

    void setText(std::optional<QString> text);
    std::optional<QString> text() const { return m_text; }
    Qt::Alignment alignment() const { return m_alignment; }
    QUuid id() const { return m_id; }
    bool isHovered() const { return m_hovered; }
    // The last usable frame of the control in its canvas's coordinates.
    QRectF control() const { return m_control; }
    QPointF pointer() const { return m_pointer; }

    ~KivHoverHelp() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KivHoverHelp(QWidget* control, std::optional<QString> text, Qt::Alignment alignment);
    KivHoverHelp(QWidget* host, std::optional<QString> text, Qt::Alignment alignment, bool area);
    KivTooltipStore* store() const;
    bool helps() const;
    void watchAncestors();
    void frameChanged();
    void pointerMoved(QPointF local);
    void setHovered(bool hovered);
    void restartTask();

    QPointer<QWidget> m_controlWidget;
    QPointer<QWidget> m_areaHost; // set for an area, in place of the control
    std::optional<QString> m_text;
    Qt::Alignment m_alignment;
    QUuid m_id = QUuid::createUuid();
    bool m_hovered = false;
    QRectF m_control;
    QPointF m_pointer;
    QList<QPointer<QWidget>> m_watched;
    QPointer<KivTooltipStore> m_lastStore;
    ScopedTask m_task;
};

inline KivHoverHelp* kivHoverHelp(QWidget* control, std::optional<QString> text,
                                  Qt::Alignment alignment = Qt::AlignTop | Qt::AlignLeft)
{
    return KivHoverHelp::attach(control, std::move(text), alignment);
}

} // namespace quavelin
