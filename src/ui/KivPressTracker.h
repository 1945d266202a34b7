#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QWidget;

namespace quavelin {

// Sees presses anywhere inside a widget, its children included, without
// taking them: the children's own buttons keep working. A press that began
// inside stays a press until the button is released, wherever the pointer
// is then.
class KivPressTracker : public QObject {
    Q_OBJECT
public:
    // Calls `pressed(true)` when the left button goes down inside `root` and
    // on every move while it is held, `pressed(false)` when it is released.
    // The watch ends when `root` is destroyed.
    static void watch(QWidget* root, std::function<void(bool)> pressed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KivPressTracker();
    static KivPressTracker& shared();

    struct Entry {
        QPointer<QWidget> root;
        std::function<void(bool)> pressed;
        bool down = false;
    };
    std::vector<Entry> m_entries;
};

} // namespace quavelin
