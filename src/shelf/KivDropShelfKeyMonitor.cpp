/*
 * Watches the whole application's events and picks out key presses and releases that concern one
 * shelf. Each event is tied to its top-level window, turned into a KivDropKey, then routed:
 * releases can reach deleteKeyUp(), arrows in the preview reach moveSelection(), and presses in
 * the shelf's panels reach handleKey(). A true result consumes the event, false lets Qt deliver it
 * as usual.
 */
#include "shelf/KivDropShelfKeyMonitor.h"

#include "shelf/KivDropPanel.h"
#include "shelf/views/KivDropQuickLook.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace quavelin {

KivDropShelfKeyMonitor::KivDropShelfKeyMonitor(KivDropShelf* shelf) : QObject(shelf), m_shelf(shelf)
{
    if (qApp)
        qApp->installEventFilter(this);
}

KivDropShelfKeyMonitor::~KivDropShelfKeyMonitor()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

KivDropKey KivDropShelfKeyMonitor::key(const QKeyEvent& e)
{
    // Ctrl+C shows why letters come from the key code: its text() is a control character, while
    // Key_C - Key_A = 2 gives 'c'.
    KivDropKey k;
    switch (e.key()) {
    case Qt::Key_Backspace: k.code = KivDropKey::deleteKey; break;
    case Qt::Key_Delete: k.code = KivDropKey::forwardDelete; break;
    case Qt::Key_Escape: k.code = KivDropKey::escape; break;
    case Qt::Key_Space: k.code = KivDropKey::space; break;
    case Qt::Key_Left: k.code = KivDropKey::left; break;
    case Qt::Key_Right: k.code = KivDropKey::right; break;
    case Qt::Key_Down: k.code = KivDropKey::down; break;
    case Qt::Key_Up: k.code = KivDropKey::up; break;
    default: break;
    }
    // The key's own letter, whatever Shift or Control make of it.
    if (e.key() >= Qt::Key_A && e.key() <= Qt::Key_Z)
        k.characters = QChar(char16_t(u'a' + (e.key() - Qt::Key_A)));
    else
        k.characters = e.text();
    // Command is Control on this desktop; the Super key counts too.
    k.command = e.modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    return k;
}

bool KivDropShelfKeyMonitor::isTextInput(const QWidget* w)
{
    if (!w)
        return false;
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w)
        || qobject_cast<const QAbstractSpinBox*>(w))
        return true;
    // A combo box counts as a text field only while editable; this return also keeps a fixed list
    // from reaching the input method test below.
    if (const auto* combo = qobject_cast<const QComboBox*>(w))
        return combo->isEditable();
    return w->testAttribute(Qt::WA_InputMethodEnabled);
}

bool KivDropShelfKeyMonitor::belongsToShelf(const QWidget* window) const
{
    const auto* panel = qobject_cast<const KivDropPanel*>(window);
    return panel && (panel == m_shelf->window() || panel->shelf == m_shelf);
}

bool KivDropShelfKeyMonitor::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_shelf || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return false;
    // Qt also sends key events to the QWindow behind a widget window; that object is no QWidget,
    // so the cast drops it here.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    const QWidget* top = widget->window();
    auto* e = static_cast<QKeyEvent*>(event);
    const KivDropKey k = key(*e);

    if (event->type() == QEvent::KeyRelease) {
        if (belongsToShelf(top) && (k.code == KivDropKey::deleteKey || k.code == KivDropKey::forwardDelete))
            return m_shelf->deleteKeyUp();
        return false;
    }
    if (top == KivDropQuickLook::existing()) {
        // The range test needs left, right, down and up to stay contiguous in KivDropKey, with
        // left first and up last.
        const bool arrow = k.code >= KivDropKey::left && k.code <= KivDropKey::up;
        return arrow && m_shelf->quickLookIsOurs() && m_shelf->moveSelection(k.code);
    }
    if (!belongsToShelf(top))
        return false;
    // Typing into a field of a shelf panel goes to the field.
    if (isTextInput(QApplication::focusWidget()) || isTextInput(widget))
        return false;
    const auto* panel = qobject_cast<const KivDropPanel*>(top);
    const bool inList = panel && panel != m_shelf->window() && panel->objectName() == QLatin1String("KivDropItemList");
    return m_shelf->handleKey(k, inList);
}

} // namespace quavelin
