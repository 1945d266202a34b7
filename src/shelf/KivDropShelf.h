#pragma once

#include "shelf/KivDropItem.h"
#include "shelf/KivDropShelfSnapshot.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <optional>

#include <QWidget>

namespace quavelin {

class KivDropController;

struct KivDropJob {
    QString title;
    std::optional<double> progress;
};


// One open shelf.
class KivDropShelf : public QObject {
    Q_OBJECT
public:
    KivDropShelf(KivDropController* controller, QList<KivDropItem> items, bool pinned);
    ~KivDropShelf() override;

    QList<KivDropItem> items() const { return m_items; }
    bool pinned() const { return m_pinned; }
    QWidget* window() const { return m_window; }
    double scale() const { return m_scale; }
    std::optional<KivDropJob> job() const { return m_job; }
    std::optional<QString> message() const { return m_message; }

    void present(std::optional<QPointF> near, std::optional<QPointF> origin);
    void close(bool animated, bool keepForUndo);
    KivDropShelfSnapshot snapshot() const;

private:
    QPointer<KivDropController> m_controller;
    QList<KivDropItem> m_items;
    bool m_pinned = false;
    double m_scale = 1.0;
    QPointer<QWidget> m_window;
    std::optional<KivDropJob> m_job;
    std::optional<QString> m_message;
    QPointF m_origin;
};

} // namespace quavelin
