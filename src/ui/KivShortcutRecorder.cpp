/*
 * Lets the user record a keyboard shortcut as a macOS key code and modifier mask, and shows the
 * stored one as text. A left click on the field starts recording; event() then hands each key
 * press to keyPressEvent(), which translates it, passes code and mask to onRecord and ends. Escape
 * or a loss of focus ends without a result and emits recordingEnded(), on which the outer recorder
 * puts the stored text back. The recording flag holds back that refresh, so it must be cleared
 * before the signal goes out.
 */
#include "ui/KivShortcutRecorder.h"

#include "platform/MacKeyCodes.h"
#include "platform/UserDefaults.h"
#include "ui/KeyNames.h"
#include "ui/KivTheme.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <limits>

namespace quavelin {

namespace {

const QString recordTitle = QStringLiteral("Record shortcut");
const QString pressTitle = QStringLiteral("Press shortcut\u2026");

QFont fieldFont(const QFont& base)
{
    QFont f = base;
    f.setFamily(QStringLiteral("Inter"));
    f.setPixelSize(11);
    f.setWeight(QFont::DemiBold);
    return f;
}

bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}

// Qt's key as an X keysym, for the platforms that give no native key.
std::optional<quint32> keysymForQtKey(int key)
{
    if (key >= 0x20 && key <= 0x7e)
        return quint32(key); // Latin-1 keys share their codes with keysyms
    // Both numberings run on without gaps here, so F5 becomes 0xffbe + 4 = 0xffc2.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F20)
        return quint32(0xffbe + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Escape: return 0xff1b;
    case Qt::Key_Tab: return 0xff09;
    case Qt::Key_Backtab: return 0xfe20;
    case Qt::Key_Backspace: return 0xff08;
    case Qt::Key_Return: return 0xff0d;
    case Qt::Key_Enter: return 0xff8d;
    case Qt::Key_Insert: return 0xff63;
    case Qt::Key_Delete: return 0xffff;
    case Qt::Key_Home: return 0xff50;
    case Qt::Key_End: return 0xff57;
    case Qt::Key_Left: return 0xff51;
    case Qt::Key_Up: return 0xff52;
    case Qt::Key_Right: return 0xff53;
    case Qt::Key_Down: return 0xff54;
    case Qt::Key_PageUp: return 0xff55;
    case Qt::Key_PageDown: return 0xff56;
    case Qt::Key_VolumeUp: return 0x1008ff13;
    case Qt::Key_VolumeDown: return 0x1008ff11;
    case Qt::Key_VolumeMute: return 0x1008ff12;
    default: return std::nullopt;
    }
}

// Digits need a table because the codes skip 90: keypad 7 gives 89 and keypad 8 gives 91. Keys
// such as Home, which the keypad sends without Num Lock, give nothing here and are left to
// keysymForQtKey().
std::optional<qint64> keypadCode(int key)
{
    static constexpr int digits[] = {82, 83, 84, 85, 86, 87, 88, 89, 91, 92};
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return digits[key - Qt::Key_0];
    switch (key) {
    case Qt::Key_Period:
    case Qt::Key_Comma: return 65;
    case Qt::Key_Asterisk: return 67;
    case Qt::Key_Plus: return 69;
    case Qt::Key_Slash: return 75;
    case Qt::Key_Enter: return 76;
    case Qt::Key_Minus: return 78;
    case Qt::Key_Equal: return 81;
    default: return std::nullopt;
    }
}

} // namespace

ShortcutRecorderField::ShortcutRecorderField(QWidget* parent) : QWidget(parent), m_title(recordTitle)
{
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFont(fieldFont(font()));
    setAccessibleName(m_title);
}

// Key code 0 is a real key, so it counts as no shortcut just when the modifiers are 0 too. The
// signs come in the fixed order command, option, control, shift.
QString ShortcutRecorderField::displayForm(qint64 keyCode, qint64 modifiers)
{
    // A negative or oversized stored value is no shortcut at all.
    if ((keyCode == 0 && modifiers == 0) || modifiers < 0 || keyCode < 0 || keyCode > qint64(std::numeric_limits<quint32>::max()))
        return recordTitle;
    QString s;
    if (modifiers & MacKeyCodes::commandMask)
        s += QStringLiteral("\u2318");
    if (modifiers & MacKeyCodes::optionMask)
        s += QStringLiteral("\u2325");
    if (modifiers & MacKeyCodes::controlMask)
        s += QStringLiteral("\u2303");
    if (modifiers & MacKeyCodes::shiftMask)
        s += QStringLiteral("\u21e7");
    return s + KeyNames::name(keyCode);
}

// Tries the platform's own key first, then the keypad, then Qt's key. The keypad test has to
// precede the last step because Qt gives both 5 keys the same key value: with the keypad flag it
// becomes 87, without it the main row's code is looked up.
std::optional<qint64> ShortcutRecorderField::macKeyCode(const QKeyEvent& event)
{
    const int key = event.key();
    if (isModifierKey(key))
        return std::nullopt;
    if (event.nativeVirtualKey() != 0)
        if (auto code = MacKeyCodes::fromKeysym(event.nativeVirtualKey()))
            return qint64(*code);
    if (event.modifiers() & Qt::KeypadModifier)
        if (auto code = keypadCode(key))
            return code;
    if (key == Qt::Key_Help)
        return 114;
    if (auto sym = keysymForQtKey(key))
        if (auto code = MacKeyCodes::fromKeysym(*sym))
            return qint64(*code);
    return std::nullopt;
}

// Flags without a branch here, such as the keypad flag, do not reach the mask.
quint64 ShortcutRecorderField::macModifiers(Qt::KeyboardModifiers m)
{
    // The Super key stands in for Command, Alt for Option.
    quint64 mask = 0;
    if (m & Qt::ShiftModifier)
        mask |= MacKeyCodes::shiftMask;
    if (m & Qt::ControlModifier)
        mask |= MacKeyCodes::controlMask;
    if (m & Qt::AltModifier)
        mask |= MacKeyCodes::optionMask;
    if (m & Qt::MetaModifier)
        mask |= MacKeyCodes::commandMask;
    return mask;
}

void ShortcutRecorderField::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    setAccessibleName(title);
    // The size hint depends on the title, so the layout has to ask again.
    updateGeometry();
    update();
}

// The flag goes up before the focus is taken; from then on a key press is taken as the shortcut
// and a loss of focus ends the recording.
void ShortcutRecorderField::beginRecording()
{
    m_recording = true;
    setTitle(pressTitle);
    if (window())
        setFocus(Qt::MouseFocusReason);
    update();
}

void ShortcutRecorderField::updateLabel(qint64 keyCode, qint64 modifiers) { setTitle(displayForm(keyCode, modifiers)); }

// The flag is cleared before clearFocus(), whose focusOutEvent() would otherwise emit
// recordingEnded(): a second time on Escape, and needlessly after a recorded shortcut.
void ShortcutRecorderField::endRecording()
{
    m_recording = false;
    clearFocus();
    update();
}

bool ShortcutRecorderField::event(QEvent* e)
{
    if (m_recording) {
        // While recording every key belongs to the field: Tab does not move
        // the focus and no window shortcut fires.
        if (e->type() == QEvent::ShortcutOverride) {
            // Accepting the override makes Qt deliver the key as an ordinary press instead of
            // firing a shortcut.
            e->accept();
            return true;
        }
        // Called directly because QWidget::event() would use Tab and Backtab to move the focus
        // first.
        if (e->type() == QEvent::KeyPress) {
            keyPressEvent(static_cast<QKeyEvent*>(e));
            return true;
        }
    }
    return QWidget::event(e);
}

void ShortcutRecorderField::keyPressEvent(QKeyEvent* e)
{
    if (!m_recording) {
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
    const std::optional<qint64> code = macKeyCode(*e);
    // Modifier presses and keys no stored shortcut can name keep recording.
    if (!code)
        return;
    // Checked without regard to modifiers, so no combination with Escape can be recorded.
    if (*code == 53) { // Escape
        endRecording();
        emit recordingEnded();
        return;
    }
    const quint64 mask = macModifiers(e->modifiers()) & quint64(MacKeyCodes::deviceIndependentMask);
    // Called while the flag is still up, so a refresh() set off by storing the code is skipped and
    // no half-stored shortcut shows. updateLabel() then sets the full text.
    if (onRecord)
        onRecord(*code, mask);
    updateLabel(*code, qint64(mask));
    endRecording();
}

void ShortcutRecorderField::focusOutEvent(QFocusEvent* e)
{
    QWidget::focusOutEvent(e);
    if (m_recording) {
        // Cleared before the signal, because the recorder's refresh() returns early while
        // recording.
        m_recording = false;
        update();
        emit recordingEnded();
    }
}

void ShortcutRecorderField::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    m_pressed = true;
    update();
}

void ShortcutRecorderField::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(e);
    // Qt sends the release to the widget that got the press, even when the pointer has left it, so
    // the position is tested. Releasing outside the field cancels the click.
    const bool clicked = m_pressed && rect().contains(e->position().toPoint());
    m_pressed = false;
    update();
    if (clicked)
        beginRecording();
}

void ShortcutRecorderField::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void ShortcutRecorderField::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

// At least as wide as the record title needs, so short shortcuts do not shrink the field: texts of
// 40 and 90 give 90 + 24 = 114.
QSize ShortcutRecorderField::sizeHint() const
{
    const QFontMetrics fm(font());
    const int text = std::max(fm.horizontalAdvance(m_title), fm.horizontalAdvance(recordTitle));
    return {text + 24, 24};
}

void ShortcutRecorderField::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so the 1-wide outline falls on whole pixels instead of being blurred over
    // two.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(r, 6, 6);

    QColor fill = KivTheme::bg2;
    QColor edge = KivTheme::white(0.10);
    // Recording wins over pressed, and pressed over hovered. The recording fill is translucent, so
    // bg1 goes underneath first.
    if (m_recording) {
        fill = KivTheme::blue;
        fill.setAlphaF(0.28);
        p.fillPath(shape, KivTheme::bg1);
        edge = KivTheme::blueEdge;
    } else if (m_pressed) {
        fill = KivTheme::bg1;
    } else if (m_hovered) {
        fill = KivTheme::bg2.lighter(125);
    }
    p.fillPath(shape, fill);
    p.setPen(QPen(edge, 1));
    p.drawPath(shape);

    p.setPen(m_recording ? KivTheme::white(0.9) : KivTheme::white());
    p.setFont(font());
    p.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignCenter, m_title);
}

// ---- The bound control

KivShortcutRecorder::KivShortcutRecorder(Binding keyCode, Binding modifiers, QWidget* parent)
    : QWidget(parent), m_keyCode(std::move(keyCode)), m_modifiers(std::move(modifiers))
{
    m_field = new ShortcutRecorderField(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_field);
    m_field->onRecord = [this](qint64 code, quint64 mask) {
        // The key code first, then the mask: owners re-register on the mask.
        m_keyCode.set(code);
        m_modifiers.set(qint64(mask));
    };
    // Ending without a recording shows the stored shortcut again.
    connect(m_field, &ShortcutRecorderField::recordingEnded, this, &KivShortcutRecorder::refresh);
    refresh();
}

// Absent keys read as 0, and two zeros show the record title. The recorder is the connection's
// context, so Qt drops the connection when it is destroyed.
KivShortcutRecorder* KivShortcutRecorder::forDefaults(const QString& keyCodeKey, const QString& modifiersKey, QWidget* parent)
{
    auto binding = [](const QString& key) {
        return Binding{[key] { return UserDefaults::standard().integerOr(key, 0); },
                       [key](qint64 v) { UserDefaults::standard().set(key, v); }};
    };
    auto* recorder = new KivShortcutRecorder(binding(keyCodeKey), binding(modifiersKey), parent);
    connect(&UserDefaults::standard(), &UserDefaults::changed, recorder, [recorder, keyCodeKey, modifiersKey](const QString& key) {
        if ((key == keyCodeKey || key == modifiersKey) && !recorder->field()->isRecording())
            recorder->refresh();
    });
    return recorder;
}

// Leaves the prompt alone during recording. A missing getter counts as 0.
void KivShortcutRecorder::refresh()
{
    if (m_field->isRecording())
        return;
    m_field->updateLabel(m_keyCode.get ? m_keyCode.get() : 0, m_modifiers.get ? m_modifiers.get() : 0);
}

QSize KivShortcutRecorder::sizeHint() const { return m_field->sizeHint(); }

} // namespace quavelin
