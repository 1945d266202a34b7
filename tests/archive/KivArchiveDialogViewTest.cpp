/*
 * Drives the password prompt and the archive-making dialog as a user would, with typed text,
 * clicks and keys, and checks what reaches their callbacks. Both dialogs hold back their main
 * action until the needed input is there, and the button's explanation text gives the reason. The
 * tests try the button state, the key and the direct method call, since each is a separate way to
 * start the action. Results are collected in local lists and counters that the callbacks capture
 * by reference.
 */
#include "support/TestHome.h"

#include "archive/views/KivArchiveDialogView.h"
#include "platform/MainQueue.h"
#include "platform/Platform.h"
#include "platform/fakes/ManualMainQueue.h"
#include "ui/KivLabel.h"
#include "ui/KivPillButton.h"
#include "ui/KivPlatterHeader.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace quavelin;

namespace {

class ArchiveDialogs : public test::TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        Platform::current().installNew<MainQueue, ManualMainQueue>();
    }
    // Keys reach a window's shortcuts only while it is the active one.
    static void press(QWidget& view, Qt::Key key)
    {
        view.show();
        QApplication::setActiveWindow(&view);
        // The key goes to the focused widget, as real typing would, and to the view itself when
        // nothing has focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &view, key);
    }
};

} // namespace

TEST_F(ArchiveDialogs, thePasswordPromptNamesTheArchivesAndOpensOnlyWithAPassword)
{
    EXPECT_EQ(KivArchivePasswordView::subtitle(QStringLiteral("/in/Photos.zip"), 1), QStringLiteral("Photos.zip needs its password to open."));
    // The count includes the named archive, so 3 reads as Photos.zip and 2 more.
    EXPECT_EQ(KivArchivePasswordView::subtitle(QStringLiteral("/in/Photos.zip"), 3),
              QStringLiteral("Photos.zip and 2 more need a password. The same one is tried for each."));

    QStringList opened;
    int cancelled = 0;
    KivArchivePasswordView view(QStringLiteral("/in/Photos.zip"), 1, [&] { ++cancelled; }, [&](const QString& p) { opened << p; });
    EXPECT_FALSE(view.openButton()->isEnabled());
    EXPECT_EQ(view.openButton()->options().explanation, QStringLiteral("Type the password first."));
    // Calling open() directly goes around the disabled button, so the method needs its own check
    // for an empty password.
    view.open();
    EXPECT_TRUE(opened.isEmpty());

    // A password of one space is a password, passed on exactly.
    view.passwordField()->setText(QStringLiteral(" "));
    EXPECT_TRUE(view.openButton()->isEnabled());
    EXPECT_EQ(view.openButton()->options().explanation, QStringLiteral("Unpack it into a new folder beside it."));
    QTest::mouseClick(view.openButton(), Qt::LeftButton, Qt::NoModifier, view.openButton()->rect().center());
    EXPECT_EQ(opened, QStringList{QStringLiteral(" ")});

    view.passwordField()->setText(QStringLiteral("pässwörd"));
    press(view, Qt::Key_Return);
    // Return passes on the text field's current content, with the non-ASCII letters unchanged.
    EXPECT_EQ(opened.last(), QStringLiteral("pässwörd"));
    press(view, Qt::Key_Escape);
    EXPECT_EQ(cancelled, 1);
    // Pictures are saved only when the variable is set. Its value is a path prefix to which each
    // test adds its own ending.
    if (auto out = qEnvironmentVariable("QUAVELIN_DIALOG_SNAPSHOT"); !out.isEmpty())
        view.grab().save(out + QStringLiteral("-password.png"));
}

TEST_F(ArchiveDialogs, makeWaitsForWhatTheOptionsLackAndHandsOverTheFinalOptions)
{
    KivArchiveDialogModel model({home() + QStringLiteral("/Report.pdf")}, true, false);
    QList<KivArchiveOptions> made;
    KivArchiveDialogView view(&model, [] {}, [&](const KivArchiveOptions& o) { made << o; });
    EXPECT_EQ(view.header()->titleLabel()->text(), QStringLiteral("Make an archive"));
    EXPECT_EQ(view.header()->subtitleLabel()->text(),
              QStringLiteral("Report.pdf. It's saved next to the originals. Your files stay as they are."));

    // Locked without a password: Make waits and says why.
    EXPECT_FALSE(view.makeButton()->isEnabled());
    EXPECT_EQ(view.makeButton()->options().explanation, QStringLiteral("Type a password to lock the archive."));
    EXPECT_EQ(view.makeButton()->options().title, QStringLiteral("Make ZIP"));
    // Neither the direct call nor Return may get past the missing password, even though both go
    // around the button.
    view.make();
    press(view, Qt::Key_Return);
    EXPECT_TRUE(made.isEmpty());

    view.passwordField()->setText(QStringLiteral("secret"));
    // Changing the switch has to refresh the header too: its last sentence goes from the files
    // staying to the originals going to the Trash.
    view.trashSwitch()->setChecked(true);
    EXPECT_TRUE(view.makeButton()->isEnabled());
    EXPECT_EQ(view.makeButton()->options().explanation, QStringLiteral("Make the archive now. Return does the same."));
    EXPECT_EQ(view.header()->subtitleLabel()->text(),
              QStringLiteral("Report.pdf. It's saved next to the originals. The originals then go to the Trash."));
    if (auto out = qEnvironmentVariable("QUAVELIN_DIALOG_SNAPSHOT"); !out.isEmpty())
        view.grab().save(out + QStringLiteral("-make.png"));
    QTest::mouseClick(view.makeButton(), Qt::LeftButton, Qt::NoModifier, view.makeButton()->rect().center());
    // An assertion that stops the test, because made[0] below would be out of range if the click
    // had produced nothing.
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made[0].password, QStringLiteral("secret"));
    EXPECT_TRUE(made[0].trashOriginals);

    // Unlocked, the typed password stays out of the archive.
    view.lockSwitch()->setChecked(false);
    // The field still holds the text typed earlier. The lock switch alone decides whether it is
    // part of the options handed over, so the second result has an empty password while the first
    // had one.
    view.make();
    ASSERT_EQ(made.size(), 2);
    EXPECT_TRUE(made[1].password.isEmpty());
}
