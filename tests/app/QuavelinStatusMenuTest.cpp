/*
 * Builds the status menu from a plain state value, turns it into lines of text to compare, then
 * triggers entries and reads back which tool calls came out. The first fixture gives the menu a
 * recording set of tools and keeps a raw pointer to it, so a test fills the state before build()
 * and reads the calls afterwards. Choices travel through a hand-driven main queue, so an entry's
 * call shows up once runPending() has run. The second fixture creates the app delegate instead and
 * checks the state it reads from in-memory settings and the menu it opens from a fake tray icon.
 */
#include "app/QuavelinAppDelegate.h"
#include "app/QuavelinStatusMenu.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/fakes/FakeScreens.h"
#include "platform/fakes/FakeStatusItemHost.h"
#include "platform/fakes/ManualMainQueue.h"
#include "support/TestHome.h"
#include "ui/KivDropActionToast.h"
#include "ui/KivTheme.h"

#include <QMenu>

#include <gtest/gtest.h>

// Readable failure messages for lists of texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace quavelin;
using Mode = KivXDRController::Mode;

namespace {

// Records every call the menu makes, as text, and answers from fields.
class RecordingTools final : public QuavelinStatusMenuTools {
public:
    // Filled by note() in call order. Tests compare the whole list, so an extra or reordered call
    // fails just as a missing one does.
    QStringList calls;
    // What build() is given. The lists below answer questions asked while a choice runs, so a test
    // that needs an entry and its effect fills both, as with current.outputs and outputs.
    QuavelinStatusMenuState current;
    // Answers preventSleepActive() when a choice runs. It is separate from current.awakeActive,
    // which shapes the entries when the menu is built.
    bool awakeActive = false;
    bool drop = true;
    QList<KivDropTrustedMac> macs;
    QList<AudioDeviceInfo> outputs;
    QList<MapDrive> driveList;
    // Holds no value until a test sets one, which stands for a file chooser closed without a
    // choice.
    std::optional<QList<QUrl>> chosen;
    // Kept apart from calls, so a toast leaves no trace in that list and its fields can be checked
    // one by one.
    std::vector<KivToastResult> toasts;

    void note(const QString& s) { calls << s; }

    QuavelinStatusMenuState state() override { return current; }
    void showPanel() override { note(QStringLiteral("showPanel")); }
    void openPage(const QString& page) override { note(QStringLiteral("open ") + page); }
    void quit() override { note(QStringLiteral("quit")); }
    void checkForUpdates() override { note(QStringLiteral("checkForUpdates")); }
    void forceQuitHungApp() override { note(QStringLiteral("forceQuit")); }
    bool preventSleepActive() override { return awakeActive; }
    void startPreventSleep(std::optional<int> minutes) override
    {
        // No minutes means no end. The entry "Until I Stop It" carries 0 but arrives here without
        // a value, giving "awake forever", while 180 gives "awake 180".
        note(minutes ? QStringLiteral("awake %1").arg(*minutes) : QStringLiteral("awake forever"));
    }
    void stopPreventSleep() override { note(QStringLiteral("stopAwake")); }
    bool dropEnabled() override { return drop; }
    void openEmptyShelf() override { note(QStringLiteral("emptyShelf")); }
    void recordUsage(const QString& e, const QString& f) override { note(QStringLiteral("usage %1 %2").arg(e, f)); }
    void reopenLastShelf() override { note(QStringLiteral("reopenShelf")); }
    void toggleBrightness(Mode m) override { note(m == Mode::bright ? QStringLiteral("toggle bright") : QStringLiteral("toggle dim")); }
    // A bool passed to arg() is written as a number, so switching off reads "drop 0" and switching
    // on "drop 1". The other switches below follow the same pattern.
    void setDropEnabled(bool on) override { note(QStringLiteral("drop %1").arg(on)); }
    void setBrightnessOn(bool on) override { note(QStringLiteral("xdr %1").arg(on)); }
    void setWindowsEnabled(bool on) override { note(QStringLiteral("windows %1").arg(on)); }
    void setSelectEnabled(bool on) override { note(QStringLiteral("select %1").arg(on)); }
    void recordTinkrelChoices() override { note(QStringLiteral("recordChoices")); }
    QList<KivDropTrustedMac> trustedMacs() override { return macs; }
    void setTrustedMacs(const QList<KivDropTrustedMac>& m) override
    {
        // Stores the list so that a test can see who is left. The note carries just the new size.
        macs = m;
        note(QStringLiteral("saveMacs %1").arg(m.size()));
    }
    void performWindowsAction(KivWindowsAction a) override { note(QStringLiteral("window ") + rawValue(a)); }
    std::optional<QList<QUrl>> chooseFiles(bool forZip) override
    {
        // Noted before returning, so the question comes ahead of the work it leads to: "choose
        // zip", then "compress 2". Both kinds of question get the same answer.
        note(forZip ? QStringLiteral("choose zip") : QStringLiteral("choose open"));
        return chosen;
    }
    void compressWithOptions(const QList<QUrl>& f) override { note(QStringLiteral("compress %1").arg(f.size())); }
    void extract(const QList<QUrl>& f) override { note(QStringLiteral("extract %1").arg(f.size())); }
    QList<MapDrive> drives() override { return driveList; }
    void chooseDrive(const MapDrive& d) override { note(QStringLiteral("drive ") + d.path); }
    QList<AudioDeviceInfo> outputDevices() override { return outputs; }
    void selectOutput(quint32 id) override { note(QStringLiteral("output %1").arg(id)); }
    void showToast(const KivToastResult& t) override { toasts.push_back(t); }
};

// One line per entry: "---", "# header", "> submenu [status] (disabled)", or
// "title | action | represented" with "(disabled)" and "[x]"/"[ ]" for check marks.
QStringList dump(const QMenu* menu)
{
    QStringList out;
    // Covers one level. A submenu takes up a single line here and is dumped on its own after a
    // lookup with submenu().
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) {
            out << QStringLiteral("---");
            continue;
        }
        // A header is an ordinary action marked by a property, so it has to be caught before the
        // title branches, which would print it as an entry with an empty action.
        if (a->property(QuavelinStatusMenu::headerProperty).toBool()) {
            out << QStringLiteral("# ") + a->text();
            continue;
        }
        QString line;
        // Qt menus show what follows a tab in an action's text as the shortcut column, so the
        // title is the part before it.
        const QString title = a->text().section(QLatin1Char('\t'), 0, 0);
        if (a->menu()) {
            line = QStringLiteral("> ") + title;
            // The status lives in a property, not in the title. That is why submenu() finds
            // "Storage Tools" even when its line reads "> Storage Tools [245.11 GB free]".
            const QVariant status = a->property(QuavelinStatusMenu::statusProperty);
            if (status.isValid())
                line += QStringLiteral(" [") + status.toString() + QLatin1Char(']');
        } else {
            line = title + QStringLiteral(" | ") + a->property(QuavelinStatusMenu::actionProperty).toString();
            // Numbers are turned into text, so an entry carrying 15 ends in " | 15". Entries that
            // carry nothing get no third column.
            if (a->data().isValid())
                line += QStringLiteral(" | ") + a->data().toString();
            if (a->isCheckable())
                line += a->isChecked() ? QStringLiteral(" [x]") : QStringLiteral(" [ ]");
        }
        // Applies to submenus as well as entries and comes last, after a status or check mark.
        if (!a->isEnabled())
            line += QStringLiteral(" (disabled)");
        out << line;
    }
    return out;
}

// Searches one level and returns the first match, or null. The result is used without a check by
// dump(), entry() and submenu() itself, so the title passed in has to exist in that menu.
QMenu* submenu(const QMenu* menu, const QString& title)
{
    for (QAction* a : menu->actions())
        if (a->menu() && a->text().section(QLatin1Char('\t'), 0, 0) == title)
            return a->menu();
    return nullptr;
}

// Passes over actions that open a submenu, so a title shared by both kinds yields the plain entry.
// A null result is caught by choose().
QAction* entry(const QMenu* menu, const QString& title)
{
    for (QAction* a : menu->actions())
        if (!a->menu() && a->text().section(QLatin1Char('\t'), 0, 0) == title)
            return a;
    return nullptr;
}

// Owns the menu under test and the last QMenu built from it. Services are installed in SetUp()
// before the menu is created, and TearDown() releases things in the opposite order.
class QuavelinStatusMenuTest : public test::TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        Platform& p = Platform::current();
        queue = &p.installNew<MainQueue, ManualMainQueue>();
        // Made afresh for each test, so a switch stored by one test can't change the defaults
        // another one reads.
        p.install<UserDefaults>(UserDefaults::inMemory(QStringLiteral("com.glimmerfold.quavelin")));
        auto t = std::make_unique<RecordingTools>();
        // The pointer has to be taken before the move below, which hands the tools to the menu and
        // leaves t empty.
        tools = t.get();
        // Access is granted by default, as without it the window and selection entries are
        // disabled.
        tools->current.trusted = true;
        menu = std::make_unique<QuavelinStatusMenu>(std::move(t));
    }
    void TearDown() override
    {
        // The built QMenu goes before the object that made it, and both go before the base class
        // cleans up.
        built.reset();
        menu.reset();
        TestHome::TearDown();
    }
    QMenu* build()
    {
        // The state is read at this moment, so a later change needs another build(). Replacing the
        // old menu deletes it, and pointers to its submenus and entries go with it.
        built.reset(menu->build(tools->current));
        return built.get();
    }
    // Chooses an entry as the user would and lets the main queue deliver it.
    void choose(QAction* a)
    {
        // A failed ASSERT leaves choose() but not the test that called it, so the checks after the
        // call still run.
        ASSERT_NE(a, nullptr);
        // A checkable entry flips its mark before it reports the choice. One shown as "[x]"
        // therefore arrives as off, which is how "Turned On" switches a tool off.
        a->trigger();
        queue->runPending();
    }

    ManualMainQueue* queue = nullptr;
    // Owned by menu, so it is valid until menu is reset in TearDown().
    RecordingTools* tools = nullptr;
    std::unique_ptr<QuavelinStatusMenu> menu;
    std::unique_ptr<QMenu> built;
};

} // namespace

TEST_F(QuavelinStatusMenuTest, setupMenuHasOnlyItsFourEntries)
{
    tools->current.setupFrozen = true;
    // A hung app and two outputs would each add something to the full menu. Setting them here
    // shows that the setup menu leaves them out.
    tools->current.hungApp = QStringLiteral("Stuck");
    tools->current.outputs = {{1, {}, QStringLiteral("A"), {}}, {2, {}, QStringLiteral("B"), {}}};
    QMenu* m = build();
    EXPECT_EQ(dump(m), (QStringList{"Finish Setting Up Quavelin | openFromQuickMenu", "Check for Updates\u2026 | checkForUpdatesFromQuickMenu",
                                    "---", "Quit Quavelin | quitFromQuickMenu"}));
    // dump() doesn't show shortcuts or symbols, so these are checked on the actions themselves.
    EXPECT_EQ(m->actions().last()->shortcut(), QKeySequence(QKeySequence::Quit));
    EXPECT_EQ(m->actions().first()->property(QuavelinStatusMenu::symbolProperty).toString(), QStringLiteral("checkmark.shield.fill"));
}

TEST_F(QuavelinStatusMenuTest, fullMenuListsItsSectionsInOrder)
{
    // Sizes count in thousands: 245,107,195,904 bytes are 245.107 GB, shown rounded as 245.11 GB.
    tools->current.startupFreeBytes = 245'107'195'904;
    QMenu* m = build();
    // Apart from access and free space the state keeps its defaults, so the Force Quit, Selected
    // Drive and Sound Output lines that a fuller state brings up are absent.
    EXPECT_EQ(dump(m), (QStringList{
                           "# Quick actions",
                           "Keep My Mac Awake for 1 Hour | toggleQuickAwake (disabled)",
                           "Open a Drop Shelf | openQuickDrop",
                           "Find Junk to Clean | goTo: | junk",
                           "What's Slowing My Mac? | goTo: | system",
                           "---",
                           "# Tinkrels",
                           "> KivDrop",
                           "> KivWindows",
                           "> KivSelect",
                           "> KivArchive",
                           "> KivXDR (needs an XDR screen) (disabled)",
                           "> Prevent Sleep",
                           "---",
                           "# Clean up and explore",
                           "> Storage Tools [245.11 GB free]",
                           "> Go to a Page",
                           "---",
                           "Open Quavelin | openFromQuickMenu",
                           "All Settings | goTo: | settings",
                           "Check for Updates\u2026 | checkForUpdatesFromQuickMenu",
                           "---",
                           "Quit Quavelin | quitFromQuickMenu",
                       }));
    EXPECT_EQ(dump(submenu(m, "KivDrop")), (QStringList{"Turned On | toggleTinkrel: | drop [x]", "---", "Open a Shelf | openQuickDrop",
                                                        "Reopen Last Shelf | reopenLastShelf (disabled)", "---",
                                                        "KivDrop Settings | goTo: | drop"}));
    EXPECT_EQ(dump(submenu(m, "KivArchive")),
              (QStringList{"Turned On | toggleTinkrel: | archive [x]", "---", "Zip Some Files\u2026 | makeZip", "Unzip a File\u2026 | openZip", "---",
                           "Open KivArchive | goTo: | archive"}));
    // The remark about the screen is part of the title, unlike a status, so the lookup must
    // include it. The submenu's own action is disabled, but the entries inside are not.
    EXPECT_EQ(dump(submenu(m, "KivXDR (needs an XDR screen)")),
              (QStringList{"Turned On | toggleTinkrel: | xdr [ ]", "---", "Extra Brightness | toggleQuickBright [ ]", "Extra Dim | toggleQuickDim [ ]",
                           "---", "Open KivXDR | goTo: | xdr"}));
    // The third column is a length in minutes, with 0 for no end. With the switch off the lengths
    // are disabled, while the switch itself and the settings page stay usable.
    EXPECT_EQ(dump(submenu(m, "Prevent Sleep")),
              (QStringList{"Turned On | toggleTinkrel: | keepawake [ ]", "---", "For 15 Minutes | startAwake: | 15 (disabled)",
                           "For 1 Hour | startAwake: | 60 (disabled)", "For 3 Hours | startAwake: | 180 (disabled)",
                           "Until I Stop It | startAwake: | 0 (disabled)", "---", "Prevent Sleep Settings | goTo: | keepawake"}));
    EXPECT_EQ(dump(submenu(m, "Storage Tools")),
              (QStringList{"Junk File Cleaner | goTo: | junk", "Clutter Cleaner | goTo: | clutter", "App Uninstaller | goTo: | uninstaller",
                           "Deep Storage Preview | goTo: | deep", "Advanced View | goTo: | advanced"}));
    EXPECT_EQ(dump(submenu(m, "Go to a Page")),
              (QStringList{"System | goTo: | system", "Storage | goTo: | storage", "Volume | goTo: | volume", "Network | goTo: | network",
                           "All Settings | goTo: | settings", "Tinkrels | goTo: | tinkrels"}));
}

TEST_F(QuavelinStatusMenuTest, withoutAccessWindowAndSelectionEntriesAreOff)
{
    tools->current.trusted = false;
    tools->current.windowsOn = true;
    tools->current.selectOn = true;
    QMenu* m = build();
    const QStringList top = dump(m);
    EXPECT_TRUE(top.contains("> KivWindows [Needs access]"));
    EXPECT_TRUE(top.contains("> KivSelect [Needs access]"));
    // Missing access disables the window moves but leaves the switch and the page usable. For
    // KivSelect below, every entry is disabled, the switch included.
    EXPECT_EQ(dump(submenu(m, "KivWindows")),
              (QStringList{"Turned On | toggleTinkrel: | windows [x]", "---", "Left half | performWindowsAction: | left (disabled)",
                           "Right half | performWindowsAction: | right (disabled)", "Fill the screen | performWindowsAction: | maximize (disabled)",
                           "Center window | performWindowsAction: | center (disabled)",
                           "Undo last arrangement | performWindowsAction: | restore (disabled)",
                           "Move to next display | performWindowsAction: | nextDisplay (disabled)", "---",
                           "Open KivWindows | goTo: | windows"}));
    EXPECT_EQ(dump(submenu(m, "KivSelect")),
              (QStringList{"Turned On | toggleTinkrel: | select [x] (disabled)", "---", "KivSelect Settings | goTo: | select (disabled)",
                           "Extensions | showSelectExtensionsFromMenu (disabled)"}));

    tools->current.trusted = true;
    m = build();
    // contains() compares whole lines, so this also proves that the "[Needs access]" status is
    // gone.
    EXPECT_TRUE(dump(m).contains("> KivWindows"));
    EXPECT_TRUE(entry(submenu(m, "KivWindows"), "Left half")->isEnabled());
    EXPECT_TRUE(entry(submenu(m, "KivSelect"), "Extensions")->isEnabled());
}

TEST_F(QuavelinStatusMenuTest, liveStateOfTheToolsShapesTheEntries)
{
    // A reference, so the changes made further down reach the second build() as well.
    QuavelinStatusMenuState& s = tools->current;
    // Present but without a name, which the entry words as "the App". A real name takes its place
    // later in the test.
    s.hungApp = QString();
    s.awakeOn = true;
    // awakeOn is the tool's switch and awakeActive says that it is keeping the Mac awake now. The
    // second one turns the quick entry into "Let My Mac Sleep Again" and replaces the list of
    // lengths with that entry.
    s.awakeActive = true;
    s.xdrAvailable = true;
    s.xdrMode = Mode::bright;
    s.shelfOpen = true;
    s.canReopenShelf = true;
    s.trustedMacs = {{QStringLiteral("k1"), QStringLiteral("Studio"), {}}};
    s.drives = {{QStringLiteral("/"), QStringLiteral("Startup Disk")}, {QStringLiteral("/media/usb"), QStringLiteral("USB")}};
    s.selectedDrive = s.drives[1];
    s.outputs = {{3, {}, QStringLiteral("Speakers"), {}}, {5, {}, QStringLiteral("Headphones"), {}}};
    // Matches the id of the second output, which gives Headphones both the status text and the
    // check mark.
    s.defaultOutputID = 5;
    QMenu* m = build();
    const QStringList top = dump(m);
    EXPECT_EQ(top.mid(0, 2), (QStringList{"Force Quit the App (Not Responding) | forceQuitFrozenFromMenu", "---"}));
    EXPECT_TRUE(top.contains("Let My Mac Sleep Again | toggleQuickAwake"));
    EXPECT_TRUE(top.contains("Turn Off Extra Brightness | toggleQuickBright"));
    EXPECT_TRUE(top.contains("> KivDrop [Shelf open]"));
    EXPECT_TRUE(top.contains("> KivXDR [Brighter]"));
    EXPECT_TRUE(top.contains("> Prevent Sleep [On]"));
    EXPECT_TRUE(top.contains("> Selected Drive [USB]"));
    EXPECT_TRUE(top.contains("> Sound Output [Headphones]"));
    EXPECT_TRUE(top.contains("> Storage Tools")); // no free space known

    EXPECT_EQ(dump(submenu(m, "Prevent Sleep")), (QStringList{"Turned On | toggleTinkrel: | keepawake [x]", "---",
                                                              "Let My Mac Sleep Again | toggleQuickAwake", "---",
                                                              "Prevent Sleep Settings | goTo: | keepawake"}));
    QMenu* drop = submenu(m, "KivDrop");
    EXPECT_TRUE(entry(drop, "Reopen Last Shelf")->isEnabled());
    // Nested one level deeper, inside KivDrop. The name is for display, while the entry carries
    // the key "k1" to identify the Mac.
    EXPECT_EQ(dump(submenu(drop, "Trusted Macs")), (QStringList{"# Click one to stop trusting it", "Remove Studio | removeTrustedMac: | k1"}));
    EXPECT_EQ(dump(submenu(m, "Selected Drive")), (QStringList{"Startup Disk | selectDriveFromMenu: | / [ ]",
                                                               "USB | selectDriveFromMenu: | /media/usb [x]"}));
    EXPECT_EQ(dump(submenu(m, "Sound Output")), (QStringList{"Speakers | selectOutputFromMenu: | 3 [ ]",
                                                             "Headphones | selectOutputFromMenu: | 5 [x]", "---",
                                                             "Volume Mixer | goTo: | volume"}));
    EXPECT_EQ(dump(submenu(m, "KivXDR")).mid(0, 4), (QStringList{"Turned On | toggleTinkrel: | xdr [x]", "---",
                                                                  "Extra Brightness | toggleQuickBright [x]", "Extra Dim | toggleQuickDim [ ]"}));

    // The quick brightness entry follows its own switch; one drive or output hides its submenu.
    s.xdrQuickMenu = false;
    // selectedDrive is left as it was, so it is the list, now down to one drive, that makes the
    // submenu go away.
    s.drives.removeLast();
    s.outputs.removeLast();
    s.hungApp = QStringLiteral("Numbers");
    s.defaultOutputID = 99;
    const QStringList again = dump(build());
    EXPECT_EQ(again.first(), "Force Quit Numbers (Not Responding) | forceQuitFrozenFromMenu");
    EXPECT_FALSE(again.contains("Turn Off Extra Brightness | toggleQuickBright"));
    EXPECT_FALSE(again.contains("> Selected Drive [USB]"));
    // filter() looks for the text inside each line, so it would find the submenu with or without a
    // status.
    EXPECT_EQ(again.filter("Sound Output").size(), 0);
}

TEST_F(QuavelinStatusMenuTest, soundOutputWithoutAMatchingDeviceHasNoStatus)
{
    tools->current.outputs = {{3, {}, QStringLiteral("Speakers"), {}}, {5, {}, QStringLiteral("Headphones"), {}}};
    // Neither 3 nor 5, so no output counts as current. The submenu still appears, just without
    // brackets.
    tools->current.defaultOutputID = 77;
    EXPECT_TRUE(dump(build()).contains("> Sound Output"));
}

TEST_F(QuavelinStatusMenuTest, preventSleepDurations)
{
    // The lengths can be chosen only while the switch is on.
    tools->current.awakeOn = true;
    QMenu* sleep = submenu(build(), "Prevent Sleep");
    choose(entry(sleep, "Until I Stop It"));
    choose(entry(sleep, "For 3 Hours"));
    choose(entry(sleep, "For 15 Minutes"));
    // Text that isn't a number, no value at all, and 42, which the menu doesn't offer, each fall
    // back to 60 minutes. These are the last three "awake 60" calls expected below.
    menu->perform(QStringLiteral("startAwake:"), QStringLiteral("soon"), false);
    menu->perform(QStringLiteral("startAwake:"), QVariant(), false);
    menu->perform(QStringLiteral("startAwake:"), 42, false);
    EXPECT_EQ(tools->calls, (QStringList{"awake forever", "awake 180", "awake 15", "awake 60", "awake 60", "awake 60"}));

    tools->calls.clear();
    menu->perform(QStringLiteral("toggleQuickAwake"), {}, false);
    // The quick entry asks the tools when it runs and doesn't rely on the state the menu was built
    // from. Changing this one field is enough to turn the next call from a start into a stop.
    tools->awakeActive = true;
    menu->perform(QStringLiteral("toggleQuickAwake"), {}, false);
    EXPECT_EQ(tools->calls, (QStringList{"awake 60", "stopAwake"}));
}

TEST_F(QuavelinStatusMenuTest, turningToolsOnAndOff)
{
    UserDefaults& d = UserDefaults::standard();
    QMenu* m = build();
    // Archive and Prevent Sleep store their own switch and record the choices.
    choose(entry(submenu(m, "KivArchive"), "Turned On"));
    // KivArchive starts out on, so choosing its switch stores false.
    EXPECT_EQ(d.boolValue(QStringLiteral("quavelinKivArchiveEnabled")), false);
    EXPECT_EQ(tools->calls, (QStringList{"recordChoices"}));

    tools->calls.clear();
    choose(entry(submenu(m, "KivDrop"), "Turned On"));
    choose(entry(submenu(m, "KivWindows"), "Turned On"));
    choose(entry(submenu(m, "KivSelect"), "Turned On"));
    choose(entry(submenu(m, "KivXDR (needs an XDR screen)"), "Turned On"));
    // KivDrop starts on and the other three off, hence one 0 and three 1s. Unlike KivArchive and
    // Prevent Sleep, none of the four leads to a "recordChoices" call from the menu.
    EXPECT_EQ(tools->calls, (QStringList{"drop 0", "windows 1", "select 1", "xdr 1"}));

    tools->calls.clear();
    choose(entry(submenu(m, "Prevent Sleep"), "Turned On"));
    EXPECT_EQ(d.boolValue(QStringLiteral("quavelinKeepAwakeTinkrelEnabled")), true);
    tools->current.awakeOn = true;
    // Built again so that the switch starts out checked and choosing it turns the tool off. That
    // also stops a running session before the choices are recorded, as the order below shows.
    choose(entry(submenu(build(), "Prevent Sleep"), "Turned On"));
    EXPECT_EQ(d.boolValue(QStringLiteral("quavelinKeepAwakeTinkrelEnabled")), false);
    EXPECT_EQ(tools->calls, (QStringList{"recordChoices", "stopAwake", "recordChoices"}));

    tools->calls.clear();
    // An unknown tool name and a value that isn't text are both dropped without a call.
    menu->perform(QStringLiteral("toggleTinkrel:"), QStringLiteral("mixer"), true);
    menu->perform(QStringLiteral("toggleTinkrel:"), 3, true);
    EXPECT_TRUE(tools->calls.isEmpty());
}

TEST_F(QuavelinStatusMenuTest, removingATrustedMacStoredTwiceRemovesBothWithOneToast)
{
    const KivDropTrustedMac studio{QStringLiteral("key-1"), QStringLiteral("Studio"), {}};
    const KivDropTrustedMac laptop{QStringLiteral("key-2"), QStringLiteral("Laptop"), {}};
    tools->macs = {studio, laptop, studio};
    // The entries come from the state, while the removal reads the list from the tools, so both
    // have to hold the same Macs.
    tools->current.trustedMacs = tools->macs;
    choose(entry(submenu(submenu(build(), "KivDrop"), "Trusted Macs"), "Remove Studio"));
    // Removal goes by key, so both copies of "key-1" leave in one pass. One save with one Mac left
    // and one toast follow.
    EXPECT_EQ(tools->macs, (QList<KivDropTrustedMac>{laptop}));
    EXPECT_EQ(tools->calls, (QStringList{"saveMacs 1"}));
    ASSERT_EQ(tools->toasts.size(), 1u);
    const KivToastResult& t = tools->toasts[0];
    EXPECT_EQ(t.title, QStringLiteral("Studio isn't trusted anymore"));
    EXPECT_EQ(t.detail, QStringLiteral("Sending between these Macs asks for a code again."));
    EXPECT_EQ(t.icon, QStringLiteral("checkmark.seal"));
    EXPECT_EQ(t.tint, KivTheme::gold);
    EXPECT_EQ(t.kind, KivToastKind::app);
    EXPECT_FALSE(t.undo);

    // A key that no stored Mac has brings up no second toast.
    menu->perform(QStringLiteral("removeTrustedMac:"), QStringLiteral("key-9"), false);
    EXPECT_EQ(tools->toasts.size(), 1u);
}

TEST_F(QuavelinStatusMenuTest, choosingASoundOutput)
{
    tools->outputs = {{3, {}, QStringLiteral("Speakers"), {}}, {5, {}, QStringLiteral("Headphones"), {}}};
    // The state supplies the entries. The tools' own list supplies the device name for the toast
    // once the choice runs.
    tools->current.outputs = tools->outputs;
    choose(entry(submenu(build(), "Sound Output"), "Headphones"));
    EXPECT_EQ(tools->calls, (QStringList{"output 5"}));
    ASSERT_EQ(tools->toasts.size(), 1u);
    EXPECT_EQ(tools->toasts[0].title, QStringLiteral("Sound plays through Headphones"));
    EXPECT_EQ(tools->toasts[0].detail, QStringLiteral("Change it any time here or in the Volume Mixer."));
    EXPECT_EQ(tools->toasts[0].kind, KivToastKind::volume);
    EXPECT_FALSE(tools->toasts[0].tint);

    // A device the mixer no longer lists is still asked for, but not announced.
    menu->perform(QStringLiteral("selectOutputFromMenu:"), QStringLiteral("9"), false);
    // The id must be a whole number that fits 32 unsigned bits. 4294967296 is one more than the
    // largest such value, 4294967295, so it is refused like "-1" and "x7" and reaches no tool.
    for (const char* bad : {"", "-1", "x7", "4294967296"})
        menu->perform(QStringLiteral("selectOutputFromMenu:"), QString::fromLatin1(bad), false);
    EXPECT_EQ(tools->calls, (QStringList{"output 5", "output 9"}));
    EXPECT_EQ(tools->toasts.size(), 1u);
}

TEST_F(QuavelinStatusMenuTest, otherChoicesReachTheirTools)
{
    tools->current.windowsOn = true;
    tools->current.canReopenShelf = true;
    // The entry carries just a path. The drive is looked up again in this list when the choice
    // runs, which is why "/gone" leads nowhere at the end of the test.
    tools->driveList = {{QStringLiteral("/"), QStringLiteral("Startup Disk")}, {QStringLiteral("/media/usb"), QStringLiteral("USB")}};
    tools->current.drives = tools->driveList;
    QMenu* m = build();
    choose(entry(submenu(m, "KivWindows"), "Fill the screen"));
    choose(entry(submenu(m, "Selected Drive"), "USB"));
    choose(entry(m, "Find Junk to Clean"));
    choose(entry(submenu(m, "Storage Tools"), "Advanced View"));
    choose(entry(m, "Open Quavelin"));
    choose(entry(m, "Check for Updates\u2026"));
    choose(entry(submenu(m, "KivDrop"), "Reopen Last Shelf"));
    choose(entry(m, "Quit Quavelin"));
    EXPECT_EQ(tools->calls, (QStringList{"window maximize", "drive /media/usb", "open junk", "open advanced", "showPanel", "checkForUpdates",
                                         "reopenShelf", "quit"}));

    // Unknown names and missing or non-text parameters do nothing.
    tools->calls.clear();
    menu->perform(QStringLiteral("performWindowsAction:"), QStringLiteral("sideways"), false);
    menu->perform(QStringLiteral("performWindowsAction:"), QVariant(), false);
    menu->perform(QStringLiteral("goTo:"), 5, false);
    menu->perform(QStringLiteral("selectDriveFromMenu:"), QStringLiteral("/gone"), false);
    EXPECT_TRUE(tools->calls.isEmpty());
}

TEST_F(QuavelinStatusMenuTest, quickShelfOnlyWhileTheFeatureIsOn)
{
    QMenu* m = build();
    choose(entry(m, "Open a Drop Shelf"));
    EXPECT_EQ(tools->calls, (QStringList{"emptyShelf", "usage shelf_created kivdrop"}));
    tools->calls.clear();
    // The menu isn't rebuilt, so the entry is still there and enabled. The feature is checked
    // again when the choice runs, and neither a shelf nor a usage record follows.
    tools->drop = false;
    choose(entry(m, "Open a Drop Shelf"));
    EXPECT_TRUE(tools->calls.isEmpty());
}

TEST_F(QuavelinStatusMenuTest, zipAndUnzipAskForFilesFirst)
{
    QMenu* archive = submenu(build(), "KivArchive");
    // No files are set yet, so this round ends after the question. It accounts for the first
    // "choose zip", which has no "compress" after it.
    choose(entry(archive, "Zip Some Files\u2026"));
    tools->chosen = QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/a")), QUrl::fromLocalFile(QStringLiteral("/tmp/b"))};
    choose(entry(archive, "Zip Some Files\u2026"));
    choose(entry(archive, "Unzip a File\u2026"));
    EXPECT_EQ(tools->calls, (QStringList{"choose zip", "choose zip", "compress 2", "choose open", "extract 2"}));
}

TEST_F(QuavelinStatusMenuTest, extensionsOpenTheSelectionPageThenTheList)
{
    tools->current.selectOn = true;
    int shown = 0;
    // The page needs time to open before its list can be shown, so the notification follows later.
    // The two steps below put the delay between 0.79 and 0.81 seconds after the choice.
    NotificationCenter::defaultCenter().observe(QStringLiteral("kivSelectShowExtensions"), nullptr, [&](const Notification&) { ++shown; });
    choose(entry(submenu(build(), "KivSelect"), "Extensions"));
    EXPECT_EQ(tools->calls, (QStringList{"open select"}));
    queue->advance(0.79);
    EXPECT_EQ(shown, 0);
    queue->advance(0.02);
    EXPECT_EQ(shown, 1);
}

TEST_F(QuavelinStatusMenuTest, choicesRunAfterTheMenuCloses)
{
    // Triggered directly, not through choose(), because that would run the queue at once and hide
    // the delay.
    entry(build(), "Open Quavelin")->trigger();
    EXPECT_TRUE(tools->calls.isEmpty());
    // The menu may be gone by the time the choice runs.
    built.reset();
    // The QAction went away with the menu, so the queued choice has to carry its own name and
    // value.
    queue->runPending();
    EXPECT_EQ(tools->calls, (QStringList{"showPanel"}));
}

TEST(QuavelinStatusMenuText, byteCounts)
{
    // Units grow by 1000. KB are shown whole (1499 gives 1 KB), MB with up to one decimal, GB and
    // TB with up to two, and trailing zeros are dropped. Rounding can move up a unit: 999,999,999
    // becomes 1 GB, not 1000 MB.
    const std::pair<qint64, const char*> cases[] = {
        {0, "Zero KB"}, {1, "1 byte"}, {999, "999 bytes"}, {1000, "1 KB"}, {1499, "1 KB"}, {12'345, "12 KB"},
        {1'500'000, "1.5 MB"}, {2'000'000, "2 MB"}, {999'999'999, "1 GB"}, {245'107'195'904, "245.11 GB"}, {3'200'000'000'000, "3.2 TB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(QuavelinStatusMenu::byteCountText(bytes), QString::fromLatin1(text)) << bytes;
}

// The live state as the delegate's tools read it from the settings.
class QuavelinStatusMenuLiveTest : public test::TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        Platform& p = Platform::current();
        queue = &p.installNew<MainQueue, ManualMainQueue>();
        p.install<UserDefaults>(UserDefaults::inMemory(QStringLiteral("com.glimmerfold.quavelin")));
        // One screen 800 high, the height needed to turn the icon's bottom-left coordinates into a
        // menu position.
        p.installNew<Screens, FakeScreens>(QList<ScreenInfo>{FakeScreens::make(QStringLiteral("main"), QRectF(0, 0, 800, 800))});
        tray = &p.installNew<StatusItemHost, FakeStatusItemHost>();
        // Created last, so that the delegate finds the fake services already in place.
        delegate = std::make_unique<QuavelinAppDelegate>();
    }
    void TearDown() override
    {
        delegate.reset();
        TestHome::TearDown();
    }
    ManualMainQueue* queue = nullptr;
    FakeStatusItemHost* tray = nullptr;
    std::unique_ptr<QuavelinAppDelegate> delegate;
};

TEST_F(QuavelinStatusMenuLiveTest, missingOrMistypedSwitchesReadAsTheirDefaults)
{
    UserDefaults& d = UserDefaults::standard();
    // Each state() call reads the settings anew, so the test can change a value and simply ask
    // again.
    QuavelinStatusMenuTools& live = delegate->statusMenu().tools();
    QuavelinStatusMenuState s = live.state();
    EXPECT_FALSE(s.awakeOn);
    EXPECT_TRUE(s.archiveOn);
    // Text and whole numbers don't count as switch values, not even "YES" or 0. Each switch keeps
    // its default, off for Prevent Sleep and on for KivArchive, until a real bool is stored.
    d.set(QStringLiteral("quavelinKeepAwakeTinkrelEnabled"), QStringLiteral("YES"));
    d.set(QStringLiteral("quavelinKivArchiveEnabled"), qint64(0));
    s = live.state();
    EXPECT_FALSE(s.awakeOn);
    EXPECT_TRUE(s.archiveOn);
    d.set(QStringLiteral("quavelinKeepAwakeTinkrelEnabled"), true);
    d.set(QStringLiteral("quavelinKivArchiveEnabled"), false);
    s = live.state();
    EXPECT_TRUE(s.awakeOn);
    EXPECT_FALSE(s.archiveOn);
}

TEST_F(QuavelinStatusMenuLiveTest, rightClickOpensTheMenuUnderTheIcon)
{
    delegate->statusItemClicked(true);
    EXPECT_EQ(delegate->statusMenu().currentMenu(), nullptr); // no status item, no menu

    delegate->setupStatusItemIfNeeded();
    tray->frame = QRectF(300, 770, 24, 30); // bottom-left coordinates: the icon's bottom edge is 30 px from the top
    // Goes through the tray icon, unlike the direct call above, so it also covers the connection
    // made by setupStatusItemIfNeeded().
    tray->click(true);
    QMenu* m = delegate->statusMenu().currentMenu();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->isVisible());
    EXPECT_EQ(m->geometry().left(), 300);
    EXPECT_FALSE(dump(m).isEmpty());

    // The next right click builds a new menu.
    tray->click(true);
    EXPECT_NE(delegate->statusMenu().currentMenu(), nullptr);
    // The old pointer is compared but not followed, since the second click may already have
    // deleted that menu.
    EXPECT_NE(delegate->statusMenu().currentMenu(), m);
}
