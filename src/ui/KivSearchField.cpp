/*
 * Implements a search capsule that can also catch keys typed elsewhere in its window. The line
 * edit holds the text, and its textChanged signal drives the clear button and the field's own
 * signal, whether the change came from typing, setText or a caught key. One event filter serves
 * two purposes: on the line edit it follows the focus, and on the application, while a
 * type-to-search field is shown, it looks for keys to catch. Focus changes animate m_focus, which
 * colours the magnifier and the border.
 */
#include "ui/KivSearchField.h"

#include "ui/KivTheme.h"
#include "ui/SFSymbol.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace quavelin {

class KivSearchField::ClearButton : public QAbstractButton {
public:
    explicit ClearButton(QWidget* parent) : QAbstractButton(parent)
    {
        // A click on the button leaves the focus where it is.
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(13, 13);
        setAccessibleName(QStringLiteral("Clear"));
        m_opacity.onChange = [this] {
            // Both value and target must be 0: a fade-in also starts at 0, and testing the value
            // alone could hide the button again at once.
            if (m_opacity.value() <= 0 && m_opacity.target() <= 0)
                hide();
            update();
        };
        hide();
    }
    // Fades in when the field has text, out when it is emptied.
    void setPresent(bool present)
    {
        if (present)
            show();
        m_opacity.animateTo(present ? 1 : 0, KivCurve::easeInOut(0.2));
    }
    double opacity() const { return m_opacity.value(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setOpacity(m_opacity.value());
        SFSymbol::draw(p, QStringLiteral("xmark.circle.fill"), QRectF(rect()), KivTheme::white(0.55));
    }

private:
    KivAnimatedValue m_opacity{0};
};

KivSearchField::KivSearchField(const QString& placeholder, const QString& text, bool typeToSearch, QWidget* parent)
    : QWidget(parent), m_typeToSearch(typeToSearch)
{
    setFixedHeight(38);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(9);
    m_magnifier = new KivSymbolView(QStringLiteral("magnifyingglass"), 13, QFont::Bold, this);
    m_magnifier->setColor(KivTheme::white(0.55));
    row->addWidget(m_magnifier, 0, Qt::AlignVCenter);

    m_edit = new QLineEdit(text, this);
    m_edit->setFrame(false);
    m_edit->setPlaceholderText(placeholder);
    m_edit->setFont(KivTheme::font(13, QFont::Medium));
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette pal = m_edit->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, Qt::white);
    pal.setColor(QPalette::PlaceholderText, KivTheme::white(0.4));
    pal.setColor(QPalette::Highlight, KivTheme::orange);
    pal.setColor(QPalette::HighlightedText, Qt::white);
    m_edit->setPalette(pal);
    m_edit->installEventFilter(this);
    row->addWidget(m_edit, 1, Qt::AlignVCenter);

    m_clear = new ClearButton(this);
    row->addWidget(m_clear, 0, Qt::AlignVCenter);
    connect(m_clear, &QAbstractButton::clicked, this, [this] { setText(QString()); });
    // The initial text was set before textChanged is connected, so the button has to be shown by
    // hand, and no signal is sent for that text.
    if (!text.isEmpty())
        m_clear->setPresent(true);

    connect(m_edit, &QLineEdit::textChanged, this, &KivSearchField::textEdited);
    m_focus.onChange = [this] {
        // Halfway through the change the white is at 0.725, midway between 0.55 and 0.9.
        m_magnifier->setColor(KivTheme::white(kivMix(0.55, 0.9, m_focus.value())));
        update();
    };
}

KivSearchField::~KivSearchField() { removeMonitor(); }

QString KivSearchField::text() const { return m_edit->text(); }

// QLineEdit emits textChanged only when the text differs, so setting the same text again has no
// effect on listeners.
void KivSearchField::setText(const QString& text) { m_edit->setText(text); }

QAbstractButton* KivSearchField::clearButton() const { return m_clear; }

void KivSearchField::textEdited(const QString& text)
{
    m_clear->setPresent(!text.isEmpty());
    // A search emptied by the button or by deleting every character leaves
    // the field ready for the next typed key.
    if (text.isEmpty() && m_typeToSearch)
        m_edit->clearFocus();
    emit textChanged(text);
}

void KivSearchField::focusChanged(bool focused)
{
    // The same change can be reported more than once, by the line edit's filter, the application's
    // filter and the key capture; only the first starts the animation.
    if (focused == m_focused)
        return;
    m_focused = focused;
    m_focus.animateTo(focused ? 1 : 0, KivCurve::easeInOut(0.2));
}

void KivSearchField::showEvent(QShowEvent*)
{
    // The application filter is held only while the field is shown, so a hidden field catches no
    // keys.
    if (m_typeToSearch)
        installMonitor();
}

void KivSearchField::hideEvent(QHideEvent*) { removeMonitor(); }

void KivSearchField::installMonitor()
{
    if (m_monitorInstalled || !qApp)
        return;
    qApp->installEventFilter(this);
    m_monitorInstalled = true;
}

void KivSearchField::removeMonitor()
{
    if (!m_monitorInstalled)
        return;
    // The application object may already be gone when the field is destroyed.
    if (qApp)
        qApp->removeEventFilter(this);
    m_monitorInstalled = false;
}

bool KivSearchField::isSearchCharacter(const QString& text)
{
    // Counting code points rather than QChars lets a character stored as a surrogate pair pass as
    // one. A letter followed by a separate combining accent counts as two and is refused, as is
    // the empty text of a key such as Shift.
    const QList<uint> scalars = text.toUcs4();
    if (scalars.size() != 1)
        return false;
    switch (QChar::category(char32_t(scalars.first()))) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
        return true;
    default:
        return false; // space, controls (Return, Tab, Escape, arrows), separators
    }
}

bool KivSearchField::capturesKey(QObject* receiver, const QKeyEvent* event) const
{
    // Once the line edit has the focus it receives keys by itself, and catching them here would
    // take them out of its normal editing.
    if (m_focused || m_edit->hasFocus())
        return false;
    auto* widget = qobject_cast<QWidget*>(receiver);
    // A receiver that is not a widget, such as a QWindow, has no window here, and its key passes.
    QWidget* win = widget ? widget->window() : nullptr;
    // Only keys typed in this field's own window, while it is the active one.
    if (!win || !win->isActiveWindow() || win != window())
        return false;
    if (QWidget* focus = win->focusWidget()) {
        // Another text input with the focus keeps its keys.
        if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus)
            || qobject_cast<QAbstractSpinBox*>(focus))
            return false;
    }
    // Shift is not in the mask, so capitals start a search while shortcuts pass through.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    return isSearchCharacter(event->text());
}

bool KivSearchField::eventFilter(QObject* watched, QEvent* event)
{
    // The line edit's events end here, so its own key presses never reach the capture below.
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusIn)
            focusChanged(true);
        else if (event->type() == QEvent::FocusOut)
            focusChanged(false);
        return false;
    }
    if (event->type() != QEvent::KeyPress || !m_monitorInstalled)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!capturesKey(watched, key))
        return false;
    // The key is added after any text already there: "ab" and a typed "c" give "abc". The change
    // runs through textChanged like ordinary typing.
    m_edit->setText(m_edit->text() + key->text());
    m_edit->end(false);
    // Focus given by Tab would make QLineEdit select all its text, and the next key would replace
    // it; this reason leaves the cursor at the end.
    m_edit->setFocus(Qt::OtherFocusReason);
    focusChanged(true);
    // Consumes the key, so the widget it was sent to does not act on it as well.
    return true;
}

void KivSearchField::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    QPainterPath cap;
    cap.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(cap, KivTheme::black(0.42));
    // Inset by half the 2-point pen so the border stays inside the widget; at a height of 38 the
    // radii are 19 for the fill and 18 for the border.
    const QRectF inner = r.adjusted(1, 1, -1, -1);
    QPainterPath edge;
    edge.addRoundedRect(inner, inner.height() / 2, inner.height() / 2);
    p.strokePath(edge, QPen(kivMix(KivTheme::white(0.32), KivTheme::orangeLight, m_focus.value()), 2));
}

} // namespace quavelin
