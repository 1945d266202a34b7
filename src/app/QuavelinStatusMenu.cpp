/*
 * Builds the status icon's menu from a snapshot of the application's state and carries out what
 * the user picks. `showQuickMenu` takes a fresh state from the tools object, and `build` turns it
 * into entries that hold an action name and an optional string. A triggered entry posts to the
 * main queue, where `perform` maps the name back to a call on the tools. Menu code and application
 * meet only in that interface and a few shared services; the live tools at the end forward it to
 * the controllers and the delegate.
 */
#include "app/QuavelinStatusMenu.h"

#include "app/QuavelinAppDelegate.h"
#include "archive/KivArchiveCenter.h"
#include "mainwindow/TinkrelChoices.h"
#include "notify/KivHangPopup.h"
#include "platform/ByteCount.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/QuavelinRuntime.h"
#include "platform/Screens.h"
#include "platform/StatusItemHost.h"
#include "platform/UserDefaults.h"
#include "platform/X11Connection.h"
#include "selection/KivSelectController.h"
#include "shelf/KivDropController.h"
#include "system/KeepAwakeController.h"
#include "ui/KivDropActionToast.h"
#include "ui/KivTheme.h"
#include "ui/SFSymbol.h"
#include "updates/QuavelinTelemetry.h"
#include "updates/QuavelinUpdater.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QStorageInfo>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <QTreeView>
#include <QWidgetAction>

#include <cmath>

namespace quavelin {

namespace {

// `state()` reads these two keys and `toggleTinkrel` writes them, so both ends have to use the
// same constant.
constexpr const char* keepAwakeEnabledKey = "quavelinKeepAwakeTinkrelEnabled";
constexpr const char* archiveEnabledKey = "quavelinKivArchiveEnabled";
constexpr const char* showExtensionsNotification = "kivSelectShowExtensions";

QString key(const char* k) { return QString::fromLatin1(k); }

// ---- Look

// Draws a submenu entry's status after its title in the secondary colour,
// the way the entry's title and status read as one line.
class StatusMenuStyle final : public QProxyStyle {
public:
    // Fusion draws from the palette, so `menuPalette` decides the colours whatever style the
    // desktop uses. The proxy takes ownership of the style it is given.
    StatusMenuStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    // Takes three paths: a separator becomes a painted line, an entry without a tab goes to the
    // base style untouched, and an entry with a tab is drawn in two passes, title first and status
    // over it.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element == CE_MenuItem && item && item->menuItemType == QStyleOptionMenuItem::Separator) {
            // A hairline that shows on the dark menu.
            const int y = item->rect.center().y();
            painter->fillRect(QRect(item->rect.left() + 8, y, item->rect.width() - 16, 1), KivTheme::white(0.12));
            return;
        }
        // The tab is how `parentEntry` joins a title and its status. Qt also puts a shortcut's
        // text after a tab, so an entry that opens no submenu can take the second path as well.
        if (element != CE_MenuItem || !item || !item->text.contains(QLatin1Char('\t'))) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        // The caller's option is const, so the text is cut on a copy. Left whole, it would make
        // the base style draw the status too, in the entry's own colour and size.
        QStyleOptionMenuItem plain(*item);
        // For "KivXDR", a tab and "Brighter", the status is "Brighter" and the title "KivXDR". A
        // further tab would stay in the status, because this section runs to the end of the text.
        const QString status = item->text.section(QLatin1Char('\t'), 1);
        plain.text = item->text.section(QLatin1Char('\t'), 0, 0);
        QProxyStyle::drawControl(element, &plain, painter, widget);

        // The same painter goes on to draw other entries, so the pen and font set below must not
        // leak out.
        painter->save();
        const bool selected = item->state & State_Selected;
        const bool enabled = item->state & State_Enabled;
        // Disabled is tested first: such an entry keeps its status at 0.25 even while selected.
        // Otherwise selection lifts it from 0.5 to 0.8, to stand out on the highlight.
        painter->setPen(KivTheme::white(!enabled ? 0.25 : selected ? 0.8 : 0.5));
        QFont f = item->font;
        f.setPixelSize(11);
        painter->setFont(f);
        // The base style has already drawn the submenu arrow at the right edge, so the status
        // stops 22 pixels short of it; other entries need only a margin of 10.
        const int arrow = item->menuItemType == QStyleOptionMenuItem::SubMenu ? 22 : 10;
        painter->drawText(item->rect.adjusted(0, 0, -arrow, 0), Qt::AlignRight | Qt::AlignVCenter, status);
        painter->restore();
    }
};

// One style object serves all menus made here and is never deleted. `QWidget::setStyle` takes no
// ownership, so a style destroyed before a menu that uses it would leave that menu with a dangling
// pointer.
QStyle* menuStyle()
{
    static StatusMenuStyle* style = new StatusMenuStyle();
    return style;
}

QPalette menuPalette()
{
    QPalette p;
    // Fills all three groups, since a group left out would keep the application's default colours.
    // Only the text roles depend on the group, fading to 0.3 white when disabled.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool off = g == QPalette::Disabled;
        p.setColor(g, QPalette::Window, KivTheme::bg1);
        p.setColor(g, QPalette::Base, KivTheme::bg1);
        p.setColor(g, QPalette::Button, KivTheme::bg2);
        p.setColor(g, QPalette::WindowText, off ? KivTheme::white(0.3) : Qt::white);
        p.setColor(g, QPalette::Text, off ? KivTheme::white(0.3) : Qt::white);
        p.setColor(g, QPalette::ButtonText, off ? KivTheme::white(0.3) : Qt::white);
        p.setColor(g, QPalette::Highlight, KivTheme::blue);
        p.setColor(g, QPalette::HighlightedText, Qt::white);
        p.setColor(g, QPalette::Light, KivTheme::bg2);
        p.setColor(g, QPalette::Midlight, KivTheme::bg2);
        p.setColor(g, QPalette::Mid, KivTheme::bg2);
        p.setColor(g, QPalette::Dark, KivTheme::bg0);
        p.setColor(g, QPalette::Shadow, Qt::black);
    }
    return p;
}

// Every menu and submenu has to come from here. Qt does not hand a widget's style down to its
// children, and a submenu is a window of its own, so it does not take over the parent's palette
// and font either.
QMenu* newMenu(QWidget* parent)
{
    auto* m = new QMenu(parent);
    m->setStyle(menuStyle());
    m->setPalette(menuPalette());
    QFont f(QStringLiteral("Inter"));
    f.setPixelSize(13);
    m->setFont(f);
    // Every entry's enabled state is set here, never derived.
    m->setSeparatorsCollapsible(false);
    return m;
}

// Adds a heading as a label inside a disabled action, so it can't be picked. The action carries
// the title and a marker property as well, which lets code that walks the menu tell a heading from
// an entry without looking into the widget.
void addHeader(QMenu* menu, const QString& title)
{
    auto* label = new QLabel(title);
    QFont f(QStringLiteral("Inter"));
    f.setPixelSize(11);
    f.setWeight(QFont::Bold);
    label->setFont(f);
    label->setContentsMargins(12, 6, 12, 2);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, KivTheme::white(0.5));
    label->setPalette(p);
    auto* action = new QWidgetAction(menu);
    // The action takes ownership of the label and the menu owns the action, so deleting the menu
    // frees both.
    action->setDefaultWidget(label);
    action->setText(title);
    action->setEnabled(false);
    action->setProperty(QuavelinStatusMenu::headerProperty, true);
    menu->addAction(action);
}

} // namespace

// ---- Building

QuavelinStatusMenu::QuavelinStatusMenu(std::unique_ptr<QuavelinStatusMenuTools> tools, QObject* parent)
    : QObject(parent), m_tools(std::move(tools))
{
}

// A widget can't be the child of a plain QObject, so the parent mechanism doesn't cover the menu
// and it is deleted by hand.
QuavelinStatusMenu::~QuavelinStatusMenu() { delete m_menu; }

QString QuavelinStatusMenu::byteCountText(qint64 bytes)
{
    // The qualified name selects the free function of the namespace. Unqualified, the name would
    // find this member first, which would then call itself without end.
    return quavelin::byteCountText(bytes);
}

// Makes a new menu tree for one state and returns its root. Submenus are children of the menu
// above them, so deleting the root frees the whole tree. Nothing in it follows later changes:
// titles, check marks and enabled entries stay as built, and a changed state needs a new menu.
QMenu* QuavelinStatusMenu::build(const QuavelinStatusMenuState& s, QWidget* parent)
{
    QMenu* root = newMenu(parent);
    QPointer<QuavelinStatusMenu> self(this);

    // One entry: the action's name, its represented string, and its check mark when it has one.
    auto item = [&](QMenu* menu, const QString& title, const QString& symbol, const char* action, const QVariant& represented = {},
                    bool enabled = true, std::optional<bool> checked = std::nullopt) {
        auto* a = new QAction(title, menu);
        // Entries for drives and sound outputs pass an empty symbol and get no icon. For the
        // others the name is also kept as a property, since it can't be read back from the icon.
        if (!symbol.isEmpty()) {
            a->setIcon(SFSymbol::icon(symbol, 16));
            a->setProperty(symbolProperty, symbol);
        }
        a->setProperty(actionProperty, QString::fromLatin1(action));
        a->setData(represented);
        a->setEnabled(enabled);
        if (checked) {
            a->setCheckable(true);
            a->setChecked(*checked);
        }
        // Takes the check mark as built instead of asking the action at the click. Qt flips a
        // checkable action before it emits `triggered`, so `isChecked()` would already give the
        // new value there. An entry without a check mark passes false.
        const bool wasOn = checked.value_or(false);
        const QString name = QString::fromLatin1(action);
        // The choice runs once the menu has closed, as a menu delivers it.
        QObject::connect(a, &QAction::triggered, this, [self, name, represented, wasOn] {
            MainQueue::shared().post(self, [self, name, represented, wasOn] { self->perform(name, represented, wasOn); });
        });
        menu->addAction(a);
        return a;
    };
    // A submenu entry; its status follows the title.
    auto parentEntry = [&](QMenu* menu, const QString& title, const QString& symbol, QMenu* sub, const std::optional<QString>& status) {
        // The entry is the submenu's own action, so disabling it shuts the whole submenu. The
        // status goes into the text for drawing and into a property for reading, which spares
        // others from splitting the text at the tab.
        QAction* a = sub->menuAction();
        a->setText(status ? title + QLatin1Char('\t') + *status : title);
        a->setIcon(SFSymbol::icon(symbol, 16));
        a->setProperty(symbolProperty, symbol);
        if (status)
            a->setProperty(statusProperty, *status);
        menu->addAction(a);
        return a;
    };
    // Puts the switch at the top of a tool's submenu. The tool's name travels as the represented
    // string and the check mark as `wasOn`, from which `toggleTinkrel` works out the new setting.
    // The switch is usable even when the tool is off, or it could not be turned on from here.
    auto turnedOn = [&](QMenu* sub, const char* tool, bool enabled, bool on) {
        item(sub, QStringLiteral("Turned On"), {}, "toggleTinkrel:", QString::fromLatin1(tool), enabled, on);
        sub->addSeparator();
    };

    // Until setup is finished the menu consists of these three entries, and the early return keeps
    // the tools out of it.
    if (s.setupFrozen) {
        item(root, QStringLiteral("Finish Setting Up Quavelin"), QStringLiteral("checkmark.shield.fill"), "openFromQuickMenu");
        item(root, QStringLiteral("Check for Updates\u2026"), QStringLiteral("arrow.down.circle.fill"), "checkForUpdatesFromQuickMenu");
        root->addSeparator();
        item(root, QStringLiteral("Quit Quavelin"), QStringLiteral("power"), "quitFromQuickMenu")->setShortcut(QKeySequence::Quit);
        return root;
    }

    // A: the application that stopped responding.
    if (s.hungApp) {
        // An empty name is not the same as no application: the entry still appears and reads
        // "Force Quit the App (Not Responding)".
        const QString name = s.hungApp->isEmpty() ? QStringLiteral("the App") : *s.hungApp;
        item(root, QStringLiteral("Force Quit ") + name + QStringLiteral(" (Not Responding)"), QStringLiteral("xmark.octagon.fill"),
             "forceQuitFrozenFromMenu");
        root->addSeparator();
    }

    // B: quick actions.
    addHeader(root, QStringLiteral("Quick actions"));
    // Two separate facts meet here: the title tells whether sleep is being held off now, while the
    // entry is enabled by the tool's own switch.
    item(root, s.awakeActive ? QStringLiteral("Let My Mac Sleep Again") : QStringLiteral("Keep My Mac Awake for 1 Hour"),
         QStringLiteral("moon.zzz.fill"), "toggleQuickAwake", {}, s.awakeOn);
    item(root, QStringLiteral("Open a Drop Shelf"), QStringLiteral("square.stack.3d.up.fill"), "openQuickDrop", {}, s.dropOn);
    // This shortcut needs a suitable screen and its setting turned on. The KivXDR submenu further
    // down is always added, but is disabled without such a screen.
    if (s.xdrAvailable && s.xdrQuickMenu)
        item(root,
             s.xdrMode == KivXDRController::Mode::bright ? QStringLiteral("Turn Off Extra Brightness") : QStringLiteral("Make My Screen Brighter"),
             QStringLiteral("sun.max.fill"), "toggleQuickBright");
    item(root, QStringLiteral("Find Junk to Clean"), QStringLiteral("trash.slash.fill"), "goTo:", QStringLiteral("junk"));
    item(root, QStringLiteral("What's Slowing My Mac?"), QStringLiteral("gauge.with.dots.needle.67percent"), "goTo:", QStringLiteral("system"));
    root->addSeparator();

    // C: the optional tools.
    addHeader(root, QStringLiteral("Tinkrels"));
    {
        QMenu* sub = newMenu(root);
        turnedOn(sub, "drop", true, s.dropOn);
        item(sub, QStringLiteral("Open a Shelf"), QStringLiteral("plus.rectangle.on.rectangle"), "openQuickDrop", {}, s.dropOn);
        // Reopening needs both the tool turned on and a closed shelf that can still be brought
        // back.
        item(sub, QStringLiteral("Reopen Last Shelf"), QStringLiteral("arrow.uturn.backward"), "reopenLastShelf", {}, s.dropOn && s.canReopenShelf);
        // With no trusted Mac the submenu would hold only its heading, so it is left out entirely
        // instead of being disabled.
        if (!s.trustedMacs.isEmpty()) {
            QMenu* macs = newMenu(sub);
            addHeader(macs, QStringLiteral("Click one to stop trusting it"));
            // The name is for reading only; the id is what `removeTrustedMac` uses to find the Mac
            // again.
            for (const KivDropTrustedMac& mac : s.trustedMacs)
                item(macs, QStringLiteral("Remove ") + mac.name, QStringLiteral("xmark.seal"), "removeTrustedMac:", mac.id);
            parentEntry(sub, QStringLiteral("Trusted Macs"), QStringLiteral("checkmark.seal.fill"), macs, std::nullopt);
        }
        sub->addSeparator();
        item(sub, QStringLiteral("KivDrop Settings"), QStringLiteral("gearshape.fill"), "goTo:", QStringLiteral("drop"));
        parentEntry(root, QStringLiteral("KivDrop"), QStringLiteral("square.stack.3d.up.fill"), sub,
                    s.shelfOpen ? std::optional(QStringLiteral("Shelf open")) : std::nullopt);
    }
    {
        QMenu* sub = newMenu(root);
        turnedOn(sub, "windows", true, s.windowsOn);
        struct WindowEntry {
            const char* title;
            const char* symbol;
            const char* action;
        };
        // The third column must hold strings that `kivWindowsActionFromRaw` accepts, because
        // `perform` drops one it can't convert without any message.
        static constexpr WindowEntry entries[] = {
            {"Left half", "rectangle.lefthalf.inset.filled", "left"},
            {"Right half", "rectangle.righthalf.inset.filled", "right"},
            {"Fill the screen", "arrow.up.left.and.arrow.down.right", "maximize"},
            {"Center window", "rectangle.center.inset.filled", "center"},
            {"Undo last arrangement", "arrow.uturn.backward", "restore"},
            {"Move to next display", "arrow.right.to.line.compact", "nextDisplay"},
        };
        // Moving windows takes both the tool's switch and access to other applications' windows.
        // The switch above stays usable without access, and the status "Needs access" then
        // explains the disabled entries.
        for (const WindowEntry& e : entries)
            item(sub, QString::fromLatin1(e.title), QString::fromLatin1(e.symbol), "performWindowsAction:", QString::fromLatin1(e.action),
                 s.windowsOn && s.trusted);
        sub->addSeparator();
        item(sub, QStringLiteral("Open KivWindows"), QStringLiteral("arrow.up.forward.app"), "goTo:", QStringLiteral("windows"));
        parentEntry(root, QStringLiteral("KivWindows"), QStringLiteral("rectangle.3.group.fill"), sub,
                    s.trusted ? std::nullopt : std::optional(QStringLiteral("Needs access")));
    }
    {
        QMenu* sub = newMenu(root);
        // Stricter than the other tools: without access even the switch is disabled, and the
        // settings entry below needs the tool turned on as well.
        turnedOn(sub, "select", s.trusted, s.selectOn);
        item(sub, QStringLiteral("KivSelect Settings"), QStringLiteral("gearshape.fill"), "goTo:", QStringLiteral("select"), s.trusted && s.selectOn);
        item(sub, QStringLiteral("Extensions"), QStringLiteral("puzzlepiece.extension.fill"), "showSelectExtensionsFromMenu", {},
             s.trusted && s.selectOn);
        parentEntry(root, QStringLiteral("KivSelect"), QStringLiteral("text.cursor"), sub,
                    s.trusted ? std::nullopt : std::optional(QStringLiteral("Needs access")));
    }
    {
        QMenu* sub = newMenu(root);
        turnedOn(sub, "archive", true, s.archiveOn);
        item(sub, QStringLiteral("Zip Some Files\u2026"), QStringLiteral("archivebox.fill"), "makeZip", {}, s.archiveOn);
        item(sub, QStringLiteral("Unzip a File\u2026"), QStringLiteral("shippingbox.and.arrow.backward.fill"), "openZip", {}, s.archiveOn);
        sub->addSeparator();
        item(sub, QStringLiteral("Open KivArchive"), QStringLiteral("arrow.up.forward.app"), "goTo:", QStringLiteral("archive"));
        parentEntry(root, QStringLiteral("KivArchive"), QStringLiteral("archivebox.fill"), sub, std::nullopt);
    }
    {
        using Mode = KivXDRController::Mode;
        QMenu* sub = newMenu(root);
        // This tool has no separate flag in the state; it counts as on in every mode but `off`.
        turnedOn(sub, "xdr", true, s.xdrMode != Mode::off);
        // The mode holds a single value, so at most one of these two entries carries a check mark.
        item(sub, QStringLiteral("Extra Brightness"), QStringLiteral("sun.max.fill"), "toggleQuickBright", {}, true, s.xdrMode == Mode::bright);
        item(sub, QStringLiteral("Extra Dim"), QStringLiteral("moon.stars.fill"), "toggleQuickDim", {}, true, s.xdrMode == Mode::dim);
        sub->addSeparator();
        item(sub, QStringLiteral("Open KivXDR"), QStringLiteral("arrow.up.forward.app"), "goTo:", QStringLiteral("xdr"));
        const std::optional<QString> status = s.xdrMode == Mode::bright ? std::optional(QStringLiteral("Brighter"))
            : s.xdrMode == Mode::dim                                     ? std::optional(QStringLiteral("Dimmed"))
                                                                         : std::nullopt;
        QAction* entry = parentEntry(root, s.xdrAvailable ? QStringLiteral("KivXDR") : QStringLiteral("KivXDR (needs an XDR screen)"),
                                     QStringLiteral("sun.max.fill"), sub, status);
        // Disabling the submenu's action is enough to make everything in it unreachable, so the
        // entries above don't test for the screen themselves.
        entry->setEnabled(s.xdrAvailable);
    }
    {
        QMenu* sub = newMenu(root);
        turnedOn(sub, "keepawake", true, s.awakeOn);
        // While sleep is held off, a single stop entry takes the place of the four durations. The
        // durations are minutes written as text, because `startAwake` reads a string.
        if (s.awakeActive) {
            item(sub, QStringLiteral("Let My Mac Sleep Again"), QStringLiteral("stop.fill"), "toggleQuickAwake", {}, s.awakeOn);
        } else {
            item(sub, QStringLiteral("For 15 Minutes"), QStringLiteral("timer"), "startAwake:", QStringLiteral("15"), s.awakeOn);
            item(sub, QStringLiteral("For 1 Hour"), QStringLiteral("timer"), "startAwake:", QStringLiteral("60"), s.awakeOn);
            item(sub, QStringLiteral("For 3 Hours"), QStringLiteral("timer"), "startAwake:", QStringLiteral("180"), s.awakeOn);
            // Zero stands for no time limit: `startAwake` turns "0" into an empty duration.
            item(sub, QStringLiteral("Until I Stop It"), QStringLiteral("infinity"), "startAwake:", QStringLiteral("0"), s.awakeOn);
        }
        sub->addSeparator();
        item(sub, QStringLiteral("Prevent Sleep Settings"), QStringLiteral("gearshape.fill"), "goTo:", QStringLiteral("keepawake"));
        parentEntry(root, QStringLiteral("Prevent Sleep"), QStringLiteral("moon.zzz.fill"), sub,
                    s.awakeActive ? std::optional(QStringLiteral("On")) : std::nullopt);
    }
    root->addSeparator();

    // D: storage, drives, sound and pages.
    addHeader(root, QStringLiteral("Clean up and explore"));
    {
        QMenu* sub = newMenu(root);
        // Each row is title, symbol and page name; `goTo:` hands the page name to `openPage` as it
        // stands.
        static constexpr std::array<std::array<const char*, 3>, 5> tools = {{
            {"Junk File Cleaner", "trash.slash.fill", "junk"},
            {"Clutter Cleaner", "square.stack.3d.up.fill", "clutter"},
            {"App Uninstaller", "trash.fill", "uninstaller"},
            {"Deep Storage Preview", "circle.hexagongrid.fill", "deep"},
            {"Advanced View", "circle.dashed.inset.filled", "advanced"},
        }};
        for (const auto& t : tools)
            item(sub, QString::fromLatin1(t[0]), QString::fromLatin1(t[1]), "goTo:", QString::fromLatin1(t[2]));
        // The status is the free space on the root volume, and is left out when that size could
        // not be read.
        parentEntry(root, QStringLiteral("Storage Tools"), QStringLiteral("internaldrive.fill"), sub,
                    s.startupFreeBytes ? std::optional(byteCountText(*s.startupFreeBytes) + QStringLiteral(" free")) : std::nullopt);
    }
    // A single drive leaves nothing to choose, so the entry appears from two drives on. The sound
    // outputs below follow the same rule.
    if (s.drives.size() >= 2) {
        QMenu* sub = newMenu(root);
        // Drives are compared by path, which `selectDrive` also uses to look the drive up again;
        // the name is only shown.
        for (const MapDrive& d : s.drives)
            item(sub, d.name, {}, "selectDriveFromMenu:", d.path, true, d.path == s.selectedDrive.path);
        parentEntry(root, QStringLiteral("Selected Drive"), QStringLiteral("externaldrive.fill"), sub, s.selectedDrive.name);
    }
    if (s.outputs.size() >= 2) {
        QMenu* sub = newMenu(root);
        std::optional<QString> current;
        for (const AudioDeviceInfo& d : s.outputs) {
            // Keeps the name of the first device that has the default id. If none has it,
            // `current` stays empty and the entry shows no status.
            if (!current && d.id == s.defaultOutputID)
                current = d.name;
            // The id is sent as decimal text because `perform` ignores this action when the
            // represented value isn't a string; `selectOutput` turns it back into a number.
            item(sub, d.name, {}, "selectOutputFromMenu:", QString::number(d.id), true, d.id == s.defaultOutputID);
        }
        sub->addSeparator();
        item(sub, QStringLiteral("Volume Mixer"), QStringLiteral("slider.horizontal.3"), "goTo:", QStringLiteral("volume"));
        parentEntry(root, QStringLiteral("Sound Output"), QStringLiteral("speaker.wave.2.fill"), sub, current);
    }
    {
        QMenu* sub = newMenu(root);
        static constexpr std::array<std::array<const char*, 3>, 6> pages = {{
            {"System", "cpu", "system"},
            {"Storage", "internaldrive.fill", "storage"},
            {"Volume", "slider.horizontal.3", "volume"},
            {"Network", "globe", "network"},
            {"All Settings", "gearshape.fill", "settings"},
            {"Tinkrels", "sparkles", "tinkrels"},
        }};
        for (const auto& p : pages)
            item(sub, QString::fromLatin1(p[0]), QString::fromLatin1(p[1]), "goTo:", QString::fromLatin1(p[2]));
        parentEntry(root, QStringLiteral("Go to a Page"), QStringLiteral("rectangle.stack.fill"), sub, std::nullopt);
    }

    // E, F
    root->addSeparator();
    item(root, QStringLiteral("Open Quavelin"), QStringLiteral("macwindow"), "openFromQuickMenu");
    item(root, QStringLiteral("All Settings"), QStringLiteral("gearshape.fill"), "goTo:", QStringLiteral("settings"));
    item(root, QStringLiteral("Check for Updates\u2026"), QStringLiteral("arrow.down.circle.fill"), "checkForUpdatesFromQuickMenu");
    root->addSeparator();
    item(root, QStringLiteral("Quit Quavelin"), QStringLiteral("power"), "quitFromQuickMenu")->setShortcut(QKeySequence::Quit);
    return root;
}

// Replaces a menu that is still there with one built from the state of this moment and opens it at
// the status icon. Without an icon there is no place for it, and nothing happens.
void QuavelinStatusMenu::showQuickMenu()
{
    StatusItemHost& host = StatusItemHost::shared();
    if (!host.exists())
        return;
    if (m_menu) {
        m_menu->close();
        // Deletion waits for the event loop, in case this call was reached from the old menu's own
        // event handling. The hide signal may have asked for it already; a repeated `deleteLater`
        // does no harm.
        m_menu->deleteLater();
    }
    m_menu = build(m_tools->state());
    QMenu* menu = m_menu;
    // A menu frees itself once hidden. Qt hides it before it triggers the chosen entry, so an
    // immediate delete would destroy the action before its signal; `deleteLater` lets the signal
    // go out first.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    // The menu's top-left corner at the icon's bottom-left corner.
    QPoint at = QCursor::pos();
    // The frame has y growing upward, so `top()` is the icon's lower edge, and `toQt` converts the
    // point to Qt's downward coordinates. If no frame is known, the menu opens at the pointer.
    if (const std::optional<QRectF> frame = host.buttonScreenFrame())
        at = Screens::shared().geometry().toQt(QPointF(frame->left(), frame->top())).toPoint();
    // `popup` returns at once, unlike `exec`, so the choice arrives later through `triggered`.
    menu->popup(at);
}

// ---- Actions

void QuavelinStatusMenu::perform(const QString& action, const QVariant& represented, bool wasOn)
{
    // The type is checked first because `toString` would also turn a number into text, and a value
    // that isn't a string has to count as missing.
    const bool isText = represented.typeId() == QMetaType::QString;
    const QString text = isText ? represented.toString() : QString();
    QuavelinStatusMenuTools& t = *m_tools;

    // The order of this chain matters. Names that work without a string come before the `!isText`
    // test and names that need one come after it. A new action that needs a string but is put
    // above the test could run with empty text, while one that needs none would be dropped below
    // it. An unknown name does nothing.
    if (action == QLatin1String("openFromQuickMenu"))
        t.showPanel();
    else if (action == QLatin1String("quitFromQuickMenu"))
        t.quit();
    else if (action == QLatin1String("checkForUpdatesFromQuickMenu"))
        t.checkForUpdates();
    else if (action == QLatin1String("forceQuitFrozenFromMenu"))
        t.forceQuitHungApp();
    else if (action == QLatin1String("toggleQuickAwake")) {
        // Asks for the live state at the click instead of relying on the state the title was built
        // from.
        if (t.preventSleepActive())
            t.stopPreventSleep();
        else
            t.startPreventSleep(60);
    } else if (action == QLatin1String("startAwake:"))
        startAwake(represented);
    else if (action == QLatin1String("openQuickDrop"))
        openQuickDrop();
    else if (action == QLatin1String("reopenLastShelf"))
        t.reopenLastShelf();
    else if (action == QLatin1String("toggleQuickBright"))
        t.toggleBrightness(KivXDRController::Mode::bright);
    else if (action == QLatin1String("toggleQuickDim"))
        t.toggleBrightness(KivXDRController::Mode::dim);
    else if (action == QLatin1String("makeZip")) {
        // No value means that the dialog was cancelled, and an empty list that none of the picked
        // paths could be used. Neither starts any archive work.
        if (auto files = t.chooseFiles(true); files && !files->isEmpty())
            t.compressWithOptions(*files);
    } else if (action == QLatin1String("openZip")) {
        if (auto files = t.chooseFiles(false); files && !files->isEmpty())
            t.extract(*files);
    } else if (action == QLatin1String("showSelectExtensionsFromMenu")) {
        t.openPage(QStringLiteral("select"));
        // The notification follows 0.8 seconds after the page was asked for, which gives the page
        // time to come up. The lambda captures nothing, so it stays valid even if this object is
        // gone by then.
        MainQueue::shared().after(0.8, [] { NotificationCenter::defaultCenter().post(key(showExtensionsNotification)); });
    } else if (!isText) {
        // Every other action needs its represented string.
        return;
    } else if (action == QLatin1String("goTo:"))
        t.openPage(text);
    else if (action == QLatin1String("toggleTinkrel:"))
        toggleTinkrel(text, wasOn);
    else if (action == QLatin1String("removeTrustedMac:"))
        removeTrustedMac(text);
    else if (action == QLatin1String("performWindowsAction:")) {
        if (const auto a = kivWindowsActionFromRaw(text))
            t.performWindowsAction(*a);
    } else if (action == QLatin1String("selectDriveFromMenu:"))
        selectDrive(text);
    else if (action == QLatin1String("selectOutputFromMenu:"))
        selectOutput(text);
}

void QuavelinStatusMenu::openQuickDrop()
{
    // Checked again here because the tool may have been turned off since the menu was built. Usage
    // is recorded only when a shelf was asked for.
    if (!m_tools->dropEnabled())
        return;
    m_tools->openEmptyShelf();
    m_tools->recordUsage(QStringLiteral("shelf_created"), QStringLiteral("kivdrop"));
}

// Reads a number of minutes and falls back to 60. "180" gives 180, while "abc", "-5" or a value
// that isn't a string give 60. "0" is valid and is passed on as no duration at all.
void QuavelinStatusMenu::startAwake(const QVariant& represented)
{
    int minutes = 60;
    if (represented.typeId() == QMetaType::QString) {
        bool ok = false;
        const int parsed = represented.toString().toInt(&ok, 10);
        // A negative duration is as unreadable as a word.
        if (ok && parsed >= 0)
            minutes = parsed;
    }
    m_tools->startPreventSleep(minutes == 0 ? std::nullopt : std::optional(minutes));
}

// Sets the tool to the opposite of what the entry showed, not of its present state. If the setting
// changed while the menu was open, the click still does what the user saw. An unknown tool name
// changes nothing.
void QuavelinStatusMenu::toggleTinkrel(const QString& tool, bool wasOn)
{
    UserDefaults& d = UserDefaults::standard();
    if (tool == QLatin1String("keepawake")) {
        // Keep-awake and archive are plain stored settings, so they are written here and the
        // choices recorded explicitly. The other tools are switched through a setter of the tools
        // object.
        d.set(key(keepAwakeEnabledKey), !wasOn);
        // Turning the tool off also ends a running session. Otherwise the session would go on
        // while the menu's entries for stopping it are disabled.
        if (wasOn)
            m_tools->stopPreventSleep();
        m_tools->recordTinkrelChoices();
    } else if (tool == QLatin1String("drop")) {
        m_tools->setDropEnabled(!wasOn);
    } else if (tool == QLatin1String("archive")) {
        d.set(key(archiveEnabledKey), !wasOn);
        m_tools->recordTinkrelChoices();
    } else if (tool == QLatin1String("xdr")) {
        m_tools->setBrightnessOn(!wasOn);
    } else if (tool == QLatin1String("windows")) {
        m_tools->setWindowsEnabled(!wasOn);
    } else if (tool == QLatin1String("select")) {
        m_tools->setSelectEnabled(!wasOn);
    }
}

// Edits a copy of the trust list and writes it back whole. An id that is no longer listed, say
// because it was removed while the menu was open, ends here with neither a write nor a toast.
void QuavelinStatusMenu::removeTrustedMac(const QString& id)
{
    QList<KivDropTrustedMac> macs = m_tools->trustedMacs();
    auto found = std::find_if(macs.begin(), macs.end(), [&](const KivDropTrustedMac& m) { return m.id == id; });
    if (found == macs.end())
        return;
    // The name is copied before the removal, because `found` points into the list and `removeIf`
    // destroys or moves that element. The removal itself drops each entry with this id, should
    // there be more than one.
    const QString name = found->name;
    macs.removeIf([&](const KivDropTrustedMac& m) { return m.id == id; });
    m_tools->setTrustedMacs(macs);

    KivToastResult toast;
    toast.success = true;
    toast.title = name + QStringLiteral(" isn't trusted anymore");
    toast.detail = QStringLiteral("Sending between these Macs asks for a code again.");
    toast.icon = QStringLiteral("checkmark.seal");
    toast.tint = KivTheme::gold;
    toast.kind = KivToastKind::app;
    toast.duration = 3;
    m_tools->showToast(toast);
}

// Searches the drives present now, not those the menu was built with, so a drive unplugged in
// between is ignored.
void QuavelinStatusMenu::selectDrive(const QString& path)
{
    for (const MapDrive& d : m_tools->drives())
        if (d.path == path) {
            m_tools->chooseDrive(d);
            return;
        }
}

void QuavelinStatusMenu::selectOutput(const QString& represented)
{
    bool ok = false;
    // Reports failure for empty text, words, negative numbers and values that don't fit the type,
    // and the check below then leaves the output as it is.
    const uint id = represented.toUInt(&ok, 10);
    if (!ok || represented.trimmed().isEmpty())
        return;
    // The output is requested before the device is looked up. The list serves only to find a name
    // for the toast, so an id that isn't in it gets no message.
    m_tools->selectOutput(quint32(id));
    for (const AudioDeviceInfo& d : m_tools->outputDevices())
        if (d.id == id) {
            KivToastResult toast;
            toast.success = true;
            toast.title = QStringLiteral("Sound plays through ") + d.name;
            toast.detail = QStringLiteral("Change it any time here or in the Volume Mixer.");
            toast.icon = QStringLiteral("speaker.wave.2.fill");
            toast.kind = KivToastKind::volume;
            toast.duration = 3;
            m_tools->showToast(toast);
            return;
        }
}

// ---- The live tools

namespace {

// Lets files and folders be chosen together: the stock dialog would open a
// selected folder instead of returning it.
class FilesAndFoldersDialog final : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    // Has to be set before the dialog runs. When false, `accept` keeps the stock behaviour.
    bool allowFolders = false;
    // The chosen paths, filled in by `accept` and read by `chooseFiles` once the dialog has
    // closed.
    QStringList picked;

    void accept() override
    {
        if (!allowFolders) {
            QFileDialog::accept();
            // The stock `accept` can also open a folder or refuse a missing file and leave the
            // dialog up. This line may therefore run several times, and the last run counts.
            picked = selectedFiles();
            return;
        }
        QAbstractItemView* view = nullptr;
        // The views are found by the object names that Qt's own dialog gives them. Only one of
        // them is visible, depending on list or detail mode, and that one holds the selection the
        // user sees.
        if (auto* list = findChild<QListView*>(QStringLiteral("listView")); list && list->isVisible())
            view = list;
        else if (auto* tree = findChild<QTreeView*>(QStringLiteral("treeView")); tree && tree->isVisible())
            view = tree;
        // `selectedRows` gives one index for each row, from the name column, so a file in the
        // detail view isn't listed once per column. With the dialog in /home/u, a row "a.txt"
        // becomes /home/u/a.txt.
        QStringList names;
        if (view && view->selectionModel())
            for (const QModelIndex& i : view->selectionModel()->selectedRows())
                names << directory().filePath(i.data().toString());
        // With nothing selected in a view, for instance after a typed name, the dialog's own
        // result is used.
        picked = names.isEmpty() ? selectedFiles() : names;
        // Goes past `QFileDialog::accept` straight to the plain dialog, which closes it. That also
        // skips the stock check for missing files, so `chooseFiles` tests the paths itself.
        QDialog::accept();
    }
};

class LiveStatusMenuTools final : public QuavelinStatusMenuTools {
public:
    explicit LiveStatusMenuTools(QuavelinAppDelegate& d) : delegate(d) {}

    // Gathers everything a menu shows in one pass. Values that can't be determined stay unset, and
    // `build` leaves out the matching entry or status.
    QuavelinStatusMenuState state() override
    {
        QuavelinStatusMenuState s;
        UserDefaults& d = UserDefaults::standard();
        s.setupFrozen = QuavelinRuntime::setupFrozen;
        // No value means that no application is hanging, and the force-quit entry is then not
        // built.
        if (const auto hung = KivHangPopup::shared().app())
            s.hungApp = hung->localizedName;
        // The fallbacks differ: with nothing stored, keep-awake counts as off and archive as on.
        s.awakeOn = d.boolValue(key(keepAwakeEnabledKey)).value_or(false);
        s.archiveOn = d.boolValue(key(archiveEnabledKey)).value_or(true);
        s.xdrQuickMenu = d.boolForKey(QString::fromLatin1(KivXDRController::quickMenuKey));
        KivDropController& drop = KivDropController::shared();
        s.dropOn = drop.enabled();
        s.shelfOpen = !drop.shelves().isEmpty();
        s.canReopenShelf = drop.lastClosed().has_value();
        s.windowsOn = KivWindowsController::shared().enabled();
        s.selectOn = KivSelectController::shared().enabled();
        // What an X11 session grants: other applications' windows and input.
        s.trusted = X11Connection::shared() != nullptr;
        KivXDRController& xdr = KivXDRController::shared();
        // When `previewSupported` holds a value it wins over the screen check, whether it is true
        // or false.
        s.xdrAvailable = xdr.previewSupported.value_or(xdr.hasXDRScreen());
        s.xdrMode = xdr.mode();
        s.awakeActive = delegate.awake().isActive();
        s.trustedMacs = KivDropTrustStore::shared().macs();
        const QStorageInfo root(QStringLiteral("/"));
        // `QStorageInfo` reports -1 for a volume it can't measure. Such a size is not passed on,
        // so the menu never shows a negative amount as free space.
        if (root.isValid() && root.isReady() && root.bytesAvailable() >= 0)
            s.startupFreeBytes = root.bytesAvailable();
        s.drives = KivSelectedDrive::shared().drives();
        s.selectedDrive = KivSelectedDrive::shared().drive();
        s.outputs = delegate.audio().outputDevices();
        s.defaultOutputID = delegate.audio().defaultOutputID();
        return s;
    }

    void showPanel() override { delegate.showPanel(false); }
    void openPage(const QString& page) override { delegate.open(page); }
    void quit() override { QCoreApplication::quit(); }
    void checkForUpdates() override { QuavelinUpdater::shared().checkForUpdates(); }
    void forceQuitHungApp() override { KivHangPopup::shared().forceQuit(); }
    bool preventSleepActive() override { return delegate.awake().isActive(); }
    void startPreventSleep(std::optional<int> minutes) override { delegate.awake().start(minutes, std::nullopt, true); }
    void stopPreventSleep() override { delegate.awake().stop(false, std::nullopt); }
    bool dropEnabled() override { return KivDropController::shared().enabled(); }
    // The controller's show() creates, lists, announces and presents the shelf.
    void openEmptyShelf() override { KivDropController::shared().show(std::nullopt, {}, std::nullopt, false); }
    void recordUsage(const QString& event, const QString& feature) override
    {
        QuavelinTelemetry::shared().record(event, feature, std::nullopt, std::nullopt, QString());
    }
    void reopenLastShelf() override { KivDropController::shared().restoreLastClosed(); }
    void toggleBrightness(KivXDRController::Mode mode) override { KivXDRController::shared().toggle(mode); }
    void setDropEnabled(bool on) override { KivDropController::shared().setEnabled(on); }
    void setBrightnessOn(bool on) override { KivXDRController::shared().setOn(on); }
    void setWindowsEnabled(bool on) override { KivWindowsController::shared().setEnabled(on); }
    void setSelectEnabled(bool on) override { KivSelectController::shared().setEnabled(on); }
    void recordTinkrelChoices() override { TinkrelChoices::record(); }
    QList<KivDropTrustedMac> trustedMacs() override { return KivDropTrustStore::shared().macs(); }
    void setTrustedMacs(const QList<KivDropTrustedMac>& macs) override { KivDropTrustStore::shared().setMacs(macs); }
    void performWindowsAction(KivWindowsAction action) override { KivWindowsController::shared().perform(action); }
    // Runs a modal dialog and returns the usable picks as file URLs. The call blocks in a nested
    // event loop until the dialog closes; since `perform` runs from the queue, this happens
    // outside the menu's own click handling.
    std::optional<QList<QUrl>> chooseFiles(bool forZip) override
    {
        FilesAndFoldersDialog dialog;
        // Needed for the lookups by name here and in `accept`: a native dialog has no Qt views to
        // find.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setWindowTitle(forZip ? QStringLiteral("Choose files and folders to put in a zip.") : QStringLiteral("Choose a zip to open."));
        dialog.setLabelText(QFileDialog::Accept, forZip ? QStringLiteral("Choose") : QStringLiteral("Open"));
        dialog.setDirectory(QDir::homePath());
        dialog.allowFolders = forZip;
        // Both views are set, because the user can switch between list and detail mode while the
        // dialog is open.
        if (auto* list = dialog.findChild<QListView*>(QStringLiteral("listView")))
            list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        if (auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView")))
            tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // The menu can be used while another application is in front, so the dialog is raised and
        // activated before its loop starts.
        dialog.show();
        dialog.raise();
        dialog.activateWindow();
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        QList<QUrl> urls;
        for (const QString& p : std::as_const(dialog.picked)) {
            // Paths that don't exist are dropped without a message, so the list can be shorter
            // than the selection or even empty.
            const QFileInfo info(p);
            // Only a zip wants files and folders alike; opening takes files.
            if (info.exists() && (forZip || info.isFile()))
                urls << QUrl::fromLocalFile(info.absoluteFilePath());
        }
        return urls;
    }
    void compressWithOptions(const QList<QUrl>& files) override { KivArchiveCenter::shared().compressWithOptions(files); }
    void extract(const QList<QUrl>& archives) override { KivArchiveCenter::shared().extract(archives); }
    QList<MapDrive> drives() override { return KivSelectedDrive::shared().drives(); }
    void chooseDrive(const MapDrive& drive) override { StorageMapModel::shared().choose(drive, false); }
    QList<AudioDeviceInfo> outputDevices() override { return delegate.audio().outputDevices(); }
    void selectOutput(quint32 id) override { delegate.audio().selectOutput(id); }
    void showToast(const KivToastResult& toast) override { KivDropActionToast::shared().show(toast); }

    // Held by reference and not owned: the delegate has to outlive this object, since nearly every
    // awake, audio and page call goes through it.
    QuavelinAppDelegate& delegate;
};

} // namespace

// The concrete class is local to this source, so callers get it only through the interface. They
// own the result and must release it before `delegate` is destroyed.
std::unique_ptr<QuavelinStatusMenuTools> makeLiveStatusMenuTools(QuavelinAppDelegate& delegate)
{
    return std::make_unique<LiveStatusMenuTools>(delegate);
}

} // namespace quavelin
