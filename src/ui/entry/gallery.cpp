// The interface kit's gallery: every control on the dark background, for
// looking at them as a user would. With --snapshot <file.png> it renders
// itself offscreen to that file and exits.

#include "platform/MainQueue.h"
#include "ui/BorderGlow.h"
#include "ui/KivDropProgressToastModel.h"
#include "ui/KivCard.h"
#include "ui/KivEnvironment.h"
#include "ui/KivExpandingBody.h"
#include "ui/KivHoverFeedback.h"
#include "ui/KivLabel.h"
#include "ui/KivNotePill.h"
#include "ui/KivPathBar.h"
#include "ui/KivPillButton.h"
#include "ui/KivPlatterHeader.h"
#include "ui/KivProgressRing.h"
#include "ui/KivScrollingTrail.h"
#include "ui/KivSearchField.h"
#include "ui/KivSegmentedPill.h"
#include "ui/KivSlider.h"
#include "ui/KivTheme.h"
#include "ui/KivTooltipHost.h"
#include "ui/NativeWindowDragArea.h"
#include "ui/SFSymbol.h"
#include "ui/views/KivDropHoldToastRoot.h"
#include "ui/views/KivDropProgressToastRoot.h"
#include "ui/views/KivDropResultToastRoot.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>

using namespace quavelin;

namespace {

// The window's root widget. It fills its whole area with the theme's darkest-layer constant bg0 on
// each paint, so the gaps between the controls show that colour and not the platform's default.
class Page : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), KivTheme::bg0); }
};

KivLabel* heading(const QString& text)
{
    return new KivLabel(text, KivTheme::font(11, QFont::Bold), KivTheme::white(0.55));
}

// Common starting point for the sample buttons. Options not set here keep their defaults, and
// callers change the returned copy (icon, width, pulse and so on) before handing it to a
// KivPillButton.
KivPillButtonOptions pill(const QString& title, const QColor& fill, const QColor& edge)
{
    KivPillButtonOptions s;
    s.title = title;
    s.fill = fill;
    s.edge = edge;
    s.fontSize = 12;
    s.horizontalPadding = 14;
    s.height = 30;
    s.hoverScale = 1.035;
    return s;
}

// Lays the items out from the left at their own widths. The items may be created without a parent:
// adding them to a layout that is installed on w makes them children of w, which then deletes
// them.
QWidget* row(std::initializer_list<QWidget*> items, int spacing = 10)
{
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    // Room for glows and hover shadows, which never reach past their parent.
    l->setContentsMargins(0, 6, 0, 6);
    l->setSpacing(spacing);
    for (QWidget* i : items)
        l->addWidget(i, 0, Qt::AlignVCenter);
    // Takes the spare width. Without it the items would be spread or widened to fill the row.
    l->addStretch(1);
    return w;
}

// The vertical counterpart of row(), with the same handover of ownership. It adds no margins of
// its own, so nested columns line up at the left edge.
QWidget* column(std::initializer_list<QWidget*> items, int spacing = 12)
{
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    for (QWidget* i : items)
        l->addWidget(i);
    // Collects the spare height at the bottom, which keeps the items packed at the top when a
    // neighbouring column is taller.
    l->addStretch(1);
    return w;
}

// One button for each variation of the options: plain, with an icon, without a title, with the
// switch glyph, pulsing, of fixed width and stretching. The empty second constructor argument
// means that nothing in the gallery is attached to them.
QWidget* buttons()
{
    auto* primary = new KivPillButton(pill(QStringLiteral("Save Draft"), KivTheme::orange, KivTheme::orangeLight), {});
    auto danger = pill(QStringLiteral("Delete"), KivTheme::red, lighter(KivTheme::red, 0.3));
    danger.icon = QStringLiteral("trash.fill");
    auto quiet = pill(QStringLiteral("Show in Finder"), KivTheme::white(0.08), KivTheme::white(0.3));
    quiet.icon = QStringLiteral("folder.fill");
    auto* quietButton = new KivPillButton(quiet, {});
    auto circle = pill(QString(), KivTheme::white(0.08), KivTheme::white(0.3));
    circle.icon = QStringLiteral("xmark");
    auto glyph = pill(QStringLiteral("Launch at Login"), KivTheme::white(0.08), KivTheme::white(0.3));
    glyph.switchGlyph = true;
    auto pulse = pill(QStringLiteral("Allow Access"), KivTheme::orange, KivTheme::orangeLight);
    pulse.pulse = KivTheme::orangeLight;
    pulse.icon = QStringLiteral("hand.raised.fill");
    auto wide = pill(QStringLiteral("Continue"), KivTheme::blue, KivTheme::blueEdge);
    wide.width = 300;
    auto stretch = pill(QStringLiteral("Open Settings"), KivTheme::withOpacity(KivTheme::blue, 0.24), KivTheme::blueEdge);
    stretch.stretches = true;
    stretch.icon = QStringLiteral("gearshape.fill");
    // The stretching button goes straight into the column. Inside a row() the trailing stretch
    // would take the spare width that it is meant to fill.
    return column({row({primary, new KivPillButton(danger, {}), quietButton, new KivPillButton(circle, {})}),
                   row({new KivPillButton(glyph, {}), new KivPillButton(pulse, {})}, 18), row({new KivPillButton(wide, {})}),
                   new KivPillButton(stretch, {})},
                  14);
}

QWidget* switches()
{
    // The three entries differ on purpose in their optional parts: the first has both a symbol and
    // a help text, the second lacks the help text, and the third lacks both.
    std::vector<KivPillSegment> segments = {
        {QStringLiteral("grid"), QStringLiteral("Grid"), QStringLiteral("square.grid.2x2.fill"), KivTheme::orange, KivTheme::orangeLight,
         QStringLiteral("Show Tinkrels in a two-column grid.")},
        {QStringLiteral("list"), QStringLiteral("List"), QStringLiteral("list.bullet"), KivTheme::orange, KivTheme::orangeLight, std::nullopt},
        {QStringLiteral("big"), QStringLiteral("Large"), std::nullopt, KivTheme::blue, KivTheme::blueEdge, std::nullopt},
    };
    auto* seg = new KivSegmentedPill(segments, QStringLiteral("grid"), 34, KivTheme::white(0.25), 2, {}, UISound::appClick, {});
    // Set after construction because the lambda captures the control's own pointer, which has no
    // value before that. It hands the chosen id straight back as the selection, standing in for
    // the state an application would keep.
    seg->setAction([seg](const QString& id) { seg->setSelectedID(id); });
    seg->setFixedWidth(330);
    return column({seg,
                   row({new KivMiniSwitch(true, true, QStringLiteral("Sounds")), new KivMiniSwitch(false, true, QStringLiteral("Haptics")),
                        new KivMiniSwitch(true, false, QStringLiteral("Toasts")), new KivToggle(false, QStringLiteral("Block it."))}),
                   row({new KivEnableRail(true, QStringLiteral("Prevent Sleep"), QStringLiteral("Keeps the computer awake.")),
                        new KivEnableRail(false, QStringLiteral("KivXDR"), QStringLiteral("Extra brightness."))})},
                  12);
}

QWidget* pathBar()
{
    // A callback that does nothing, so the entries can be given an action without leading
    // anywhere. The last entry, the end of the path, gets an empty callback instead.
    auto go = [] {};
    auto* trailing = new KivProgressRing(KivTheme::orangeLight, std::nullopt, 14);
    return new KivPathBar(QStringLiteral("Drives"), QStringLiteral("Back to all drives."), go,
                          {{QStringLiteral("Macintosh HD"), go}, {QStringLiteral("Users"), go}, {QStringLiteral("Downloads"), {}}}, trailing);
}

QWidget* indicators()
{
    // Two sliders on different scales, 0.62 within 0 to 1 and 35 within 0 to 100, to show that the
    // control isn't tied to fractions.
    auto* slider = new KivSlider(0.62, 0, 1, 6, 20, KivTheme::orange, 0.8);
    auto* volume = new KivSlider(35, 0, 100, 8, 22, KivTheme::blue, std::nullopt);
    auto* rings = row({new KivProgressRing(KivTheme::orangeLight, std::nullopt, 10), new KivProgressRing(KivTheme::blueEdge, std::nullopt, 24),
                       new KivProgressRing(KivTheme::green, QStringLiteral("checkmark"), 40),
                       new KivWorkingLabel(QStringLiteral("Scanning Downloads…"), KivTheme::orangeLight)},
                      18);
    return column({slider, volume,
                   new KivNotePill(QStringLiteral("Files stay on this computer. Nothing is uploaded."), QStringLiteral("info.circle.fill")),
                   rings},
                  14);
}

// Cards with different option sets. The designated initializers name just what differs, and the
// rest keeps its defaults; they must follow the order in which the options are declared, or the
// code doesn't compile.
QWidget* cards()
{
    auto* headerCard = new KivCard({.tint = KivTheme::blue});
    headerCard->setContent(new KivPlatterHeader(QStringLiteral("speaker.wave.2.fill"), QStringLiteral("Volume Mixer"),
                                                QStringLiteral("Each app keeps its own level and output."), KivTheme::blue, 14,
                                                new KivMiniSwitch(true, true, QStringLiteral("Mixer"))));
    auto* pulsing = new KivCard({.tint = KivTheme::orange, .interactive = true, .pulseColor = KivTheme::orangeLight, .cornerRadius = 22});
    pulsing->setContent(new KivPlatterHeader(QStringLiteral("hand.raised.fill"), QStringLiteral("Accessibility"),
                                             QStringLiteral("Needed to move other apps' windows."), KivTheme::orange, 13));
    auto* small = new KivCard({.tint = KivTheme::green, .padding = 12, .cornerRadius = 18, .smallShadow = true});
    small->setContent(row({new KivPlatterIcon(QStringLiteral("checkmark.seal.fill"), KivTheme::green, std::nullopt, 28),
                           new KivLabel(QStringLiteral("Everything is up to date"), KivTheme::font(12, QFont::DemiBold), Qt::white)}));
    // A draggable icon as the accessibility guide rings it: a dashed beacon.
    auto* icon = new KivPlatterIcon(QStringLiteral("puzzlepiece.extension.fill"), KivTheme::gold, std::nullopt, 44);
    BorderGlow dashed;
    dashed.color = KivTheme::gold;
    dashed.cornerRadius = 16;
    dashed.beacon = true;
    dashed.dash = QList<double>{6, 5};
    dashed.outset = 3;
    dashed.attach(icon);
    auto* glows = row({icon, new KivLabel(QStringLiteral("Drag the icon into the list"), KivTheme::font(12, QFont::Medium), KivTheme::white(0.75))}, 16);
    // Replaces the margins that row() set. Those are 0 at the left, where the icon stands, and its
    // glow is drawn 3 outside the icon's edge, so it needs room on that side too.
    glows->layout()->setContentsMargins(8, 8, 8, 8);
    return column({headerCard, pulsing, small, heading(QStringLiteral("BORDER GLOW")), glows}, 18);
}

// Builds the sample dialog and also passes its Cancel button out through explained, because main()
// later sends that button a pointer event. The pointer must not be null; it is written without a
// check.
QWidget* dialog(KivPillButton** explained)
{
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    col->addWidget(new KivDialogHeader(QStringLiteral("archivebox.fill"), QStringLiteral("Make Archive"),
                                       QStringLiteral("3 items · 24.1 MB"), KivTheme::orange));
    col->addWidget(new KivSearchField(QStringLiteral("Search files"), QString(), false));
    auto* ok = new KivPillButton(pill(QStringLiteral("Create"), KivTheme::orange, KivTheme::orangeLight), {});
    auto cancel = pill(QStringLiteral("Cancel"), KivTheme::white(0.08), KivTheme::white(0.3));
    // Gives this button an explanation, which makes it the one main() rests the pointer on.
    cancel.explanation = QStringLiteral("Closes the dialog without making an archive.");
    *explained = new KivPillButton(cancel, {});
    col->addWidget(row({*explained, ok}));
    return new KivDialogFoundation(380, std::nullopt, KivTheme::orange, body);
}

QWidget* section()
{
    auto* header = new QWidget;
    auto* hl = new QHBoxLayout(header);
    hl->setContentsMargins(6, 4, 6, 4);
    // The chevron and the body below are both given true. Nothing here links the two, so the
    // values have to be kept equal by hand for the header to match what is shown.
    auto* chevron = new KivExpandChevron(true, KivTheme::white(0.7), 11);
    hl->addWidget(new KivLabel(QStringLiteral("Advanced"), KivTheme::font(12, QFont::Bold), Qt::white));
    hl->addStretch(1);
    hl->addWidget(chevron);
    // The body takes a function that builds its content rather than a finished widget. The lambda
    // captures nothing, so it doesn't depend on this function's locals whenever it is called.
    auto* body = new KivExpandingBody(true, [] {
        auto* content = new QWidget;
        auto* l = new QVBoxLayout(content);
        l->setContentsMargins(6, 6, 6, 6);
        l->setSpacing(6);
        for (const char* t : {"Keep original files", "Verify after writing", "Split into volumes"}) {
            auto* r = new QWidget;
            auto* rl = new QHBoxLayout(r);
            rl->setContentsMargins(10, 6, 10, 6);
            rl->addWidget(new KivLabel(QString::fromUtf8(t), KivTheme::font(11.5, QFont::Medium), KivTheme::white(0.85)));
            rl->addStretch(1);
            rl->addWidget(new KivMiniSwitch(true, true, QString::fromUtf8(t)));
            // Applied to the row's widget, not to the switch, so the highlight covers the label
            // and the space between as well.
            KivRowHighlight::apply(r, 12);
            l->addWidget(r);
        }
        return content;
    });
    auto* card = new KivCard({.tint = KivTheme::purple, .padding = 10, .cornerRadius = 20});
    card->setContent(column({header, body}, 4));
    return card;
}

// The band of a toast's panel area that holds its card and shadow; the
// tooltip room above the card is left out.
QWidget* toastBand(KivToastRootView* root)
{
    auto* band = new QWidget;
    const QRectF card = root->cardRect();
    // Leaves 70 beyond the card's width, 35 on each side for the shadow. A card 299.5 wide is
    // rounded up to 300 and gets a band of 370.
    const int w = int(std::ceil(card.width())) + 70;
    band->setFixedSize(w, 132);
    // Must come before move(), since setParent() puts the widget at (0, 0) of its new parent.
    root->setParent(band);
    // Shifts the full-size panel so that the band acts as a window onto it. Horizontally half of
    // the excess is cut from each side: a panel 520 wide in a band of 370 moves to x = -75.
    // Vertically the card's top lands 22 below the band's top, and what lies above is clipped by
    // the band.
    root->move(-int(KivToastRootView::panelWidth - w) / 2, -int(card.top()) + 22);
    return band;
}

// Shows the result, progress and hold toasts side by side with the gallery's other controls
// instead of in their own panels. The progress model comes from the caller, because the view is
// built on a pointer to it and goes on existing after this function returns.
QWidget* toasts(KivDropProgressToastModel* progress)
{
    constexpr double scale = 0.91; // a built-in screen of full height
    KivDropResultToastRoot::Content result;
    result.title = QStringLiteral("Converted 3 photos");
    result.detail = QStringLiteral("Saved as JPEG beside the originals.");
    result.reveal = QUrl::fromLocalFile(QStringLiteral("/home/you/Pictures/beach.jpg"));
    result.canUndo = true;
    result.displayScale = scale;
    // The actions do nothing, so a click in the gallery neither undoes, closes nor reveals
    // anything.
    result.undoAction = [] {};
    result.closeAction = [] {};
    result.revealAction = [] {};

    progress->setTitle(QStringLiteral("Making ZIP\u2026"));
    progress->setDetail(QStringLiteral("holiday-photos.zip \u00b7 24 of 57 files"));
    // Written by hand to agree with the detail text: 24 of 57 is about 0.42. The model is given
    // both separately, so a change to one needs the other changed too.
    progress->setFraction(0.42);
    progress->setCancel([] {});
    progress->setCancelHelp(QStringLiteral("Stop making the archive. Nothing is kept."));

    // Part way through its countdown when the snapshot is taken.
    const double start = MainQueue::shared().now() + 1.6 - 0.9;
    // The start lies 0.7 s ahead (1.6 - 0.9). When the snapshot timer in main() fires after 1600
    // ms, about 0.9 s have passed since that start. The 1.6 has to follow the timer if its delay
    // changes.
    auto* hold = new KivDropHoldToastRoot(QStringLiteral("Hold to delete"),
                                          QStringLiteral("Keep holding to move 3 items to the Trash."), start, 2, scale);
    return column({row({toastBand(new KivDropResultToastRoot(result)), toastBand(new KivDropProgressToastRoot(progress, scale))}, 0),
                   row({toastBand(hold)}, 0)},
                  0);
}

} // namespace

int main(int argc, char** argv)
{
    QString snapshot;
    // Read by hand before QApplication exists, since the platform has to be settled before its
    // constructor runs. The loop ends one short of argc so that argv[i + 1] is a real argument; a
    // final --snapshot without a file name is therefore ignored and the window opens normally. If
    // the option is repeated, the last file counts.
    for (int i = 1; i + 1 < argc; ++i)
        if (QString::fromLocal8Bit(argv[i]) == QLatin1String("--snapshot"))
            snapshot = QString::fromLocal8Bit(argv[i + 1]);
    // Lets a snapshot be made without a display. A platform already chosen in the environment is
    // left alone.
    if (!snapshot.isEmpty() && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quavelin-gallery"));

    // Lives on the stack after app, so it and its child widgets are destroyed before the
    // application object, as Qt requires of widgets.
    Page page;
    page.setWindowTitle(QStringLiteral("Quavelin interface kit"));
    KivTooltips::install(&page);
    auto* outer = new QVBoxLayout(&page);
    outer->setContentsMargins(30, 24, 30, 24);
    outer->setSpacing(10);
    auto* grid = new QHBoxLayout;
    grid->setSpacing(34);
    outer->addLayout(grid);

    KivPillButton* explained = nullptr;
    // Placed by hand and not through the layout, as a strip across the page's starting width of
    // 1440. Its height of 18 stays within the top margin of 24, so it doesn't cover the controls.
    auto* drag = new NativeWindowDragArea(&page);
    drag->setGeometry(0, 0, 1440, 18);

    // The columns share the width 5 : 4 : 4. At 1440, less 60 of margins and 68 of spacing, 1312
    // remain, so about 505 for this one and 404 for each of the others, unless a column's minimum
    // width asks for more.
    grid->addWidget(column({heading(QStringLiteral("PILL BUTTONS")), buttons(), heading(QStringLiteral("SEGMENTED PILL AND SWITCHES")),
                            switches(), heading(QStringLiteral("PATH BAR")), pathBar()},
                           14),
                    5);
    grid->addWidget(column({heading(QStringLiteral("SLIDERS, NOTE, PROGRESS")), indicators(), heading(QStringLiteral("CARDS")), cards()}, 14), 4);
    // dialog() fills explained here, so this has to run before the timer below copies the pointer.
    grid->addWidget(column({heading(QStringLiteral("DIALOG")), dialog(&explained), heading(QStringLiteral("SEARCH FIELD")),
                            new KivSearchField(QStringLiteral("Search apps"), QStringLiteral("invoice"), true),
                            heading(QStringLiteral("EXPANDING SECTION")), section()},
                           14),
                    4);

    KivDropProgressToastModel progress;
    outer->addWidget(heading(QStringLiteral("TOASTS")));
    outer->addWidget(toasts(&progress));
    outer->addStretch(1);

    page.resize(1440, 960);
    page.show();
    // The columns and toasts were added after the strip and so are stacked above it. Raising it
    // puts it back on top, where it receives the mouse.
    drag->raise();

    // Rest the pointer on an explained control so its bubble shows.
    QTimer::singleShot(200, &page, [explained] {
        // Makes up an enter event at the button's centre, since offscreen there is no real
        // pointer. sendEvent() delivers it before returning, so the event can live on the stack.
        const QPointF local(explained->width() / 2.0, explained->height() / 2.0);
        QEnterEvent enter(local, local, explained->mapToGlobal(local));
        QApplication::sendEvent(explained, &enter);
    });

    if (!snapshot.isEmpty()) {
        // Waits until 1.4 s after the made-up enter event, which gives the bubble and the
        // animations time to show. The toast countdown in toasts() is timed to this delay.
        QTimer::singleShot(1600, &page, [&page, snapshot] {
            const bool saved = page.grab().save(snapshot);
            // Ends exec() below with this code, so a calling script sees 1 when the image could
            // not be saved, for instance because the folder doesn't exist.
            QApplication::exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}
