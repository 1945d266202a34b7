#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QUuid>

#include <optional>

namespace quavelin {

// The one tip shown under a window root. Only the tip's owner can move or
// remove it; registering a new tip replaces whatever was shown.
class KivTooltipStore : public QObject {
    Q_OBJECT
public:
    struct Tip {
        QUuid id;         // the hover-help instance that owns the tip
        QString text;
        QRectF control;   // the control's frame in the root's coordinates
        QPointF pointer;  // the pointer in the same coordinates
        bool operator==(const Tip&) const = default;
    };

    using QObject::QObject;

    const std::optional<Tip>& active() const { return m_active; }
    void setActive(std::optional<Tip> tip);

    // When the active tip is `id`'s: sets its pointer, then its control.
    void move(const QUuid& id, const QRectF& control, const QPointF& pointer);
    // When the active tip is `id`'s: removes it.
    void hide(const QUuid& id);

signals:
    void activeChanged();

private:
    std::optional<Tip> m_active;
};

} // namespace quavelin
