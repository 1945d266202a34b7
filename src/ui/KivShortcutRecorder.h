#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QKeyEvent;

namespace quavelin {

// The button that shows a shortcut and records the next key press as the
// new one: a click starts recording ("Press shortcut…"), the next key with
// its modifiers is recorded, Escape records nothing. It accepts any key
// with any modifiers; whether the combination is usable is for the owner's
// hot-key registration to say.
class ShortcutRecorderField : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutRecorderField(QWidget* parent = nullptr);

    // Called with the recorded Mac key code and modifier mask.
    std::function<void(qint64 keyCode, quint64 modifiers)> onRecord;

    QString title() const { return m_title; }
    bool isRecording() const { return m_recording; }
    void beginRecording();
    void updateLabel(qint64 keyCode, qint64 modifiers);
    // "⌘⇧K"; "Record shortcut" when nothing is set.
    static QString displayForm(qint64 keyCode, qint64 modifiers);

    // The Mac key code a key event names, or none for modifier keys and
    // keys without a Mac counterpart.
    static std::optional<qint64> macKeyCode(const QKeyEvent& event);
    static quint64 macModifiers(Qt::KeyboardModifiers modifiers);

    QSize sizeHint() const override;

signals:
    // Recording ended without a new shortcut (Escape, or focus went elsewhere).
    void recordingEnded();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    void setTitle(const QString& title);
    void endRecording();

    QString m_title;
    bool m_recording = false;
    bool m_pressed = false;
    bool m_hovered = false;
};

// The settings control: a recorder field bound to a key code and a
// modifier mask. A recorded combination writes the key code first, then
// the mask; the owner reacts to the changed values (re-registering its
// hot key). A key code of 0 with a mask of 0 means no shortcut.
class KivShortcutRecorder : public QWidget {
    Q_OBJECT
public:
    struct Binding {
        std::function<qint64()> get;
        std::function<void(qint64)> set;
    };

    KivShortcutRecorder(Binding keyCode, Binding modifiers, QWidget* parent = nullptr);
    // Bound to two integer settings of the standard user defaults; follows
    // changes made to them elsewhere.
    static KivShortcutRecorder* forDefaults(const QString& keyCodeKey, const QString& modifiersKey, QWidget* parent = nullptr);

    ShortcutRecorderField* field() const { return m_field; }
    // Reads the bindings again and shows their values.
    void refresh();

    QSize sizeHint() const override;

private:
    Binding m_keyCode;
    Binding m_modifiers;
    ShortcutRecorderField* m_field = nullptr;
};

} // namespace quavelin
