#pragma once

#include "shelf/KivDropShelf.h"

#include <QObject>
#include <QPointer>

class QKeyEvent;
class QWidget;

namespace quavelin {

// Hands the keys pressed in a shelf's windows to the shelf, and the arrow
// keys pressed in the preview window while it shows the shelf's files.
// Keys typed into a text field of a shelf window stay the field's.
class KivDropShelfKeyMonitor : public QObject {
    Q_OBJECT
public:
    explicit KivDropShelfKeyMonitor(KivDropShelf* shelf);
    ~KivDropShelfKeyMonitor() override;

    static KivDropKey key(const QKeyEvent& event);
    static bool isTextInput(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool belongsToShelf(const QWidget* window) const;

    QPointer<KivDropShelf> m_shelf;
};

} // namespace quavelin
