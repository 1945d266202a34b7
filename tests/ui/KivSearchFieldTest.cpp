/*
 * Checks the search field that picks up keys typed elsewhere in its window, the section that
 * slides open and shut, its chevron and the row hover outline. The search tests depend on real
 * focus, so a window is shown and activated before any widget in it is focused. The animation
 * tests change a state, advance the queue and read the progress: a reading at 0.1 s is midway, and
 * one at 0.6 s lies past the 0.55 s curve. The section builds its content through a callback, and
 * counting those calls shows when content is kept and when it is made anew.
 */
#include "KitFixture.h"

#include "ui/KivExpandingBody.h"
#include "ui/KivSearchField.h"
#include "ui/KivSurfaceEffect.h"
#include "ui/KivTheme.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace quavelin;
using namespace quavelin::test;

class KivSearchFieldTest : public KitTest {
protected:
    // Focus ends on the plain button, so each test begins with no text field being edited. That is
    // the state in which the search field may take over keys.
    void SetUp() override
    {
        KitTest::SetUp();
        window.resize(400, 200);
        auto* col = new QVBoxLayout(&window);
        field = new KivSearchField(QStringLiteral("Search"), QString(), true, &window);
        col->addWidget(field);
        other = new QLineEdit(&window);
        col->addWidget(other);
        button = new QPushButton(QStringLiteral("Plain"), &window);
        col->addWidget(button);
        window.show();
        QApplication::setActiveWindow(&window);
        button->setFocus();
    }
    // Sends a key press the way the window delivers it: to its focus widget.
    bool type(QWidget* win, int key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent e(QEvent::KeyPress, key, mods, text);
        QWidget* target = win->focusWidget() ? win->focusWidget() : win;
        QApplication::sendEvent(target, &e);
        return e.isAccepted();
    }

    // Owns the three widgets below as its children, so the plain pointers stay valid for the whole
    // test.
    QWidget window;
    KivSearchField* field = nullptr;
    QLineEdit* other = nullptr;
    QPushButton* button = nullptr;
};

TEST_F(KivSearchFieldTest, printableKeysTypedAnywhereInItsWindowStartASearch)
{
    ASSERT_TRUE(field->hasKeyMonitor());
    type(&window, Qt::Key_A, QStringLiteral("a"));
    EXPECT_EQ(field->text(), QStringLiteral("a"));
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(QApplication::focusWidget(), field->lineEdit());
    // Now focused, keys go to it normally.
    type(&window, Qt::Key_B, QStringLiteral("b"));
    // The first character must be left unselected with the caret after it; if taking focus
    // selected the text, "b" would replace "a".
    EXPECT_EQ(field->text(), QStringLiteral("ab"));
}

TEST_F(KivSearchFieldTest, onlyPlainPrintableCharactersAreCaptured)
{
    struct Case {
        int key;
        QString text;
        Qt::KeyboardModifiers mods;
        bool captured;
    };
    // The text decides and not the key code: "é" is taken although it is sent with Key_A, and the
    // two characters "ab" are refused. Shift is allowed because it is part of typing capitals and
    // signs. Space is refused; on a focused button that key is a press.
    const Case cases[] = {
        {Qt::Key_A, QStringLiteral("A"), Qt::ShiftModifier, true},
        {Qt::Key_5, QStringLiteral("5"), Qt::NoModifier, true},
        {Qt::Key_Exclam, QStringLiteral("!"), Qt::ShiftModifier, true},
        {Qt::Key_Plus, QStringLiteral("+"), Qt::NoModifier, true},
        {Qt::Key_A, QStringLiteral("é"), Qt::NoModifier, true},
        {Qt::Key_A, QStringLiteral("a"), Qt::ControlModifier, false},
        {Qt::Key_A, QStringLiteral("a"), Qt::AltModifier, false},
        {Qt::Key_A, QStringLiteral("a"), Qt::MetaModifier, false},
        {Qt::Key_Space, QStringLiteral(" "), Qt::NoModifier, false},
        {Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier, false},
        {Qt::Key_Tab, QStringLiteral("\t"), Qt::NoModifier, false},
        {Qt::Key_Escape, QStringLiteral("\x1b"), Qt::NoModifier, false},
        {Qt::Key_Left, QString(), Qt::NoModifier, false},
        {Qt::Key_A, QStringLiteral("ab"), Qt::NoModifier, false},
    };
    for (const Case& c : cases) {
        field->setText(QString());
        // Each case needs the same start, an empty field and focus outside any text field, because
        // focus is part of the decision.
        button->setFocus();
        QKeyEvent e(QEvent::KeyPress, c.key, c.mods, c.text);
        EXPECT_EQ(field->capturesKey(button, &e), c.captured) << c.text.toStdString() << " " << int(c.mods);
    }
}

TEST_F(KivSearchFieldTest, keysGoToAnotherTextFieldBeingEdited)
{
    other->setFocus();
    type(&window, Qt::Key_X, QStringLiteral("x"));
    // A text field that already has focus keeps its keys, so the search field must stay empty.
    EXPECT_EQ(other->text(), QStringLiteral("x"));
    EXPECT_EQ(field->text(), QString());
}

TEST_F(KivSearchFieldTest, keysTypedInAnotherWindowAreLeftAlone)
{
    QWidget second;
    auto* secondButton = new QPushButton(QStringLiteral("Other"), &second);
    second.show();
    QApplication::setActiveWindow(&second);
    secondButton->setFocus();
    // The search field's window is still open with its monitor in place; the key must be passed
    // over because it belongs to a different window.
    type(&second, Qt::Key_Q, QStringLiteral("q"));
    EXPECT_EQ(field->text(), QString());
    EXPECT_FALSE(field->isFocused());
}

TEST_F(KivSearchFieldTest, clearingLeavesTheFieldUnfocusedOnlyWithTypeToSearch)
{
    for (const bool typeToSearch : {true, false}) {
        QWidget win;
        auto* col = new QVBoxLayout(&win);
        auto* f = new KivSearchField(QStringLiteral("Find"), QString(), typeToSearch, &win);
        col->addWidget(f);
        win.show();
        QApplication::setActiveWindow(&win);
        f->lineEdit()->setFocus();
        f->setText(QStringLiteral("abc"));
        queue->advance(0.25);
        ASSERT_TRUE(f->clearButton()->isVisible());
        EXPECT_TRUE(f->isFocused());
        EXPECT_DOUBLE_EQ(f->focusProgress(), 1);
        f->clearButton()->click();
        EXPECT_EQ(f->text(), QString());
        // With type-to-search the next key brings focus back by itself, so the field can let go of
        // it. Without that, focus has to stay or the user could not simply type on.
        EXPECT_EQ(f->isFocused(), !typeToSearch);
        queue->advance(0.25);
        EXPECT_FALSE(f->clearButton()->isVisible()); // faded out
        EXPECT_EQ(f->hasKeyMonitor(), typeToSearch);
    }
}

TEST_F(KivSearchFieldTest, borderTurnsOrangeWhileFocused)
{
    // Renders the field anew on each call and samples the middle of its top row, where only the
    // border is drawn.
    auto edgeAt = [&] { return QColor(render(*field, Qt::black).pixel(field->width() / 2, 0)); };
    const QColor idle = edgeAt();
    field->lineEdit()->setFocus();
    queue->advance(0.25);
    const QColor focused = edgeAt();
    EXPECT_LE(colourDistance(focused, KivTheme::orangeLight), 40);
    EXPECT_LE(std::abs(idle.red() - idle.blue()), 3); // white at 32 %: grey
    field->hide();
    // A hidden field must not go on taking keys from its window.
    EXPECT_FALSE(field->hasKeyMonitor());
}

class KivExpandingBodyTest : public KitTest {
protected:
    // A content of a given natural height that counts how often it is made.
    QWidget* makeContent(int height)
    {
        ++made;
        auto* w = new QWidget;
        auto* col = new QVBoxLayout(w);
        col->setContentsMargins(0, 0, 0, 0);
        auto* b = new QPushButton(QStringLiteral("Inside"));
        b->setFixedHeight(height);
        col->addWidget(b);
        lastButton = b;
        return w;
    }
    int made = 0;
    QPushButton* lastButton = nullptr;
};

TEST_F(KivExpandingBodyTest, opensToItsMeasuredHeightAlongTheCurve)
{
    QWidget root;
    auto* col = new QVBoxLayout(&root);
    auto* body = new KivExpandingBody(false, [this] { return makeContent(120); }, &root);
    col->addWidget(body);
    root.resize(300, 400);
    root.show();
    EXPECT_FALSE(body->isMounted());
    // A closed section must not build its content at all; the callback first runs inside
    // setOpen(true).
    EXPECT_EQ(made, 0);

    body->setOpen(true);
    EXPECT_TRUE(body->isMounted());
    EXPECT_DOUBLE_EQ(body->measuredHeight(), 120);
    queue->advance(0.1);
    EXPECT_GT(body->frameHeight(), 0);
    EXPECT_LT(body->frameHeight(), 120);
    queue->advance(0.5);
    EXPECT_DOUBLE_EQ(body->frameHeight(), 120);
    EXPECT_EQ(body->height(), 120);

    // A new measurement of the same height changes nothing; 20 more grows along the curve.
    lastButton->setFixedHeight(120);
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(body->isAnimating());
    lastButton->setFixedHeight(140);
    // Handling one round of layout requests can post another one further up, so two rounds are
    // sent before the new height is expected to have reached the section.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(body->isAnimating());
    queue->advance(0.6);
    EXPECT_DOUBLE_EQ(body->frameHeight(), 140);
}

TEST_F(KivExpandingBodyTest, closingUnmountsAfterTheCollapseAndReopeningMeasuresAgain)
{
    QWidget root;
    auto* col = new QVBoxLayout(&root);
    auto* body = new KivExpandingBody(true, [this] { return makeContent(80); }, &root);
    col->addWidget(body);
    root.resize(300, 300);
    root.show();
    // Shown with open already true: slides open after its first measurement.
    EXPECT_TRUE(body->isMounted());
    EXPECT_LT(body->frameHeight(), 80);
    queue->advance(0.6);
    EXPECT_DOUBLE_EQ(body->frameHeight(), 80);

    body->setOpen(false);
    queue->advance(0.3);
    // Content has to stay mounted until the curve ends at 0.55 s, or the section would collapse
    // around an empty space.
    EXPECT_TRUE(body->isMounted()); // still collapsing
    queue->advance(0.3);
    EXPECT_DOUBLE_EQ(body->frameHeight(), 0);
    EXPECT_FALSE(body->isMounted());

    body->setOpen(true);
    // Unmounting gives the content up, so reopening calls the callback a second time and measures
    // the result afresh.
    EXPECT_EQ(made, 2);
    queue->advance(0.6);
    EXPECT_DOUBLE_EQ(body->frameHeight(), 80);
}

TEST_F(KivExpandingBodyTest, reopeningDuringTheCollapseKeepsTheContent)
{
    QWidget root;
    auto* col = new QVBoxLayout(&root);
    auto* body = new KivExpandingBody(true, [this] { return makeContent(80); }, &root);
    col->addWidget(body);
    root.resize(300, 300);
    root.show();
    queue->advance(0.6);
    body->setOpen(false);
    queue->advance(0.2);
    body->setOpen(true);
    // Runs past the moment at which the interrupted collapse would have ended. Its unmount must
    // not take effect any more, and the content made first has to be the one still shown.
    queue->advance(1);
    EXPECT_TRUE(body->isMounted());
    EXPECT_EQ(made, 1);
    EXPECT_DOUBLE_EQ(body->frameHeight(), 80);
    EXPECT_TRUE(body->content()->isVisible());
}

TEST_F(KivExpandingBodyTest, collapsedSectionTakesNoClicks)
{
    QWidget root;
    auto* col = new QVBoxLayout(&root);
    auto* body = new KivExpandingBody(true, [this] { return makeContent(80); }, &root);
    col->addWidget(body);
    root.resize(300, 300);
    root.show();
    queue->advance(0.6);
    QPushButton* inside = lastButton;
    EXPECT_EQ(root.childAt(body->mapTo(&root, QPoint(10, 10))), inside);
    body->setOpen(false);
    queue->advance(0.05); // collapsing, part of it still visible
    // Makes sure that the point 5 down is still in the visible part; otherwise the hit test would
    // pass merely because nothing is there.
    EXPECT_GT(body->frameHeight(), 10);
    QWidget* hit = root.childAt(body->mapTo(&root, QPoint(10, 5)));
    EXPECT_NE(hit, inside);
    // The section itself must not be hit either, so a click during the collapse goes to whatever
    // lies behind it.
    EXPECT_NE(hit, body);
}

TEST_F(KivExpandingBodyTest, chevronTurnsHalfWayRoundWhenOpen)
{
    KivExpandChevron chevron(false, Qt::white, 12);
    EXPECT_DOUBLE_EQ(chevron.rotation(), 0);
    chevron.setOpen(true);
    queue->advance(0.1);
    EXPECT_GT(chevron.rotation(), 0);
    // Together with the 0.1 s before it this makes 0.6 s, just past the end of the 0.55 s curve,
    // so the angle is exact and no longer in motion.
    queue->advance(0.5);
    EXPECT_DOUBLE_EQ(chevron.rotation(), 180);
    EXPECT_DOUBLE_EQ(KivExpand::curve().duration, 0.55);
}

class KivRowHighlightTest : public KitTest {};

TEST_F(KivRowHighlightTest, entryTicksOnceAndFadesTheOutlineIn)
{
    QWidget root;
    root.resize(300, 80);
    auto* row = new QWidget(&root);
    row->setGeometry(10, 10, 280, 40);
    root.show();
    auto* highlight = KivRowHighlight::apply(row, 10);
    sendEnter(row, {5, 5});
    queue->advance(0.2);
    EXPECT_NEAR(highlight->opacity(), 0.9, 1e-9);
    // Rendered while the pointer is still inside, since leaving fades the outline out again. The
    // row spans y = 10 to 50, so y = 30 is well away from its edge.
    const QImage img = render(root, Qt::black);
    const QColor edge(img.pixel(150, 10)); // the row's top edge
    EXPECT_GT(edge.blue(), 150);
    EXPECT_EQ(QColor(img.pixel(150, 30)), QColor(Qt::black)); // inside untouched
    sendLeave(row);
    queue->advance(0.2);
    EXPECT_DOUBLE_EQ(highlight->opacity(), 0);
    // Compared after the leave, so the single entry shows both that entering ticks once and that
    // leaving adds nothing.
    EXPECT_EQ(haptics->patterns(), std::vector<HapticPattern>{HapticPattern::alignment});
}
