#pragma once

#include "ui/KivAnimation.h"

#include <QScrollArea>

class QHBoxLayout;

namespace quavelin {

// A row that scrolls horizontally to keep its newest (trailing) item in
// view. A short row sits centred or at the leading edge; any change of
// lastID scrolls to the end with a 0.35 s ease-in-out, one turn of the main
// queue later. No scroll bars.
class KivScrollingTrail : public QScrollArea {
    Q_OBJECT
public:
    static constexpr double spacing = 6;

    KivScrollingTrail(bool centered, double height, QWidget* parent = nullptr);

    // Replaces the row's items (the trail takes them).
    void setItems(const QList<QWidget*>& items);
    void setLastID(const QString& lastID);
    QString lastID() const { return m_lastID; }
    QWidget* row() const { return m_row; }
    int scrollPosition() const;
    int maximumScroll() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void scrollToEnd(bool animated);

    bool m_centered;
    QString m_lastID;
    QWidget* m_row;
    QHBoxLayout* m_rowLayout;
    QWidget* m_endAnchor;
    bool m_shownOnce = false;
    bool m_pinnedToEnd = false;
    ScopedTask m_unpin;
    KivAnimatedValue m_scroll{0};
    ScopedTask m_pending;
};

} // namespace quavelin
