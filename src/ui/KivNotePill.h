#pragma once

#include "ui/KivAnimation.h"

#include <QWidget>

namespace quavelin {

// A capsule holding an icon and a short note, centred in the full width
// it is given; the capsule hugs its content and the note wraps when the
// width is narrower. Hovering the capsule brightens it, lifts it with a
// shadow and (without reduce motion) grows it a little.
class KivNotePill : public QWidget {
    Q_OBJECT
public:
    KivNotePill(const QString& text, const QString& icon, QWidget* parent = nullptr);

    QWidget* capsule() const { return m_capsule; }
    bool isHovered() const;
    // 0 at rest, 1 fully hovered.
    double hoverProgress() const;

private:
    QWidget* m_capsule;
};

} // namespace quavelin
