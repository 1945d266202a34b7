// The composition of the main view: layers on the 680-point design canvas,
// scaled into the panel, with the kit's controls drawn on it.
#include "mainwindow/QuavelinView.h"

#include "platform/Workspace.h"
#include "system/KeepAwakeController.h"
#include "ui/KivPillButton.h"
#include "ui/KivPlatterHeader.h"
#include "ui/KivSegmentedPill.h"
#include "ui/KivTheme.h"
#include "ui/KivVibrancyBackground.h"
#include "ui/QuavelinBrand.h"
#include "ui/SFSymbol.h"
#include "ui/UISoundFeedback.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace quavelin {

namespace {

// Design units. They stack downwards: the header spans 22 to 90, the rail 104 to 149, and the
// breadcrumb or the page starts at 163.
constexpr double pad = 22, spacing = 14, headerHeight = 68, railHeight = 45, lipHeight = 38;
// The text and both wide buttons of the quit card share this content width, so a change to the
// padding moves them together.
constexpr double quitCardWidth = 400, quitContentWidth = quitCardWidth - 2 * KivDialogFoundation::padding;

// Works on a copy, so passing a shared theme colour leaves that colour unchanged.
QColor alpha(QColor c, double a)
{
    c.setAlphaF(float(a));
    return c;
}

QPainterPath roundedRect(const QRectF& r, double radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

KivPillButtonOptions headerPill(const QString& title, const QColor& fill, const QColor& edge, const QString& help)
{
    KivPillButtonOptions o;
    o.title = title;
    o.icon = QStringLiteral("xmark");
    o.fill = fill;
    o.edge = edge;
    o.fontSize = 11;
    o.horizontalPadding = 13;
    o.height = 34;
    o.hoverScale = 1.035;
    o.explanation = help;
    return o;
}

KivPillButtonOptions closePill()
{
    return headerPill(QStringLiteral("Close"), alpha(Qt::white, 0.09), KivTheme::gold,
                      QStringLiteral("Hide the window. Prevent Sleep, KivDrop and monitoring keep running in the menu bar."));
}

KivPillButtonOptions quitPill()
{
    return headerPill(QStringLiteral("Quit App"), alpha(KivTheme::red, 0.2), KivTheme::red,
                      QStringLiteral("Close Quavelin completely. Prevent Sleep and every Tinkrel stop."));
}

KivPillButtonOptions lipPill(const QString& title, const QString& icon, const QString& help)
{
    KivPillButtonOptions o;
    o.title = title;
    o.icon = icon;
    o.fill = alpha(Qt::white, 0.09);
    o.edge = alpha(Qt::white, 0.26);
    o.fontSize = 12;
    o.horizontalPadding = 15;
    o.height = lipHeight;
    o.hoverScale = 1.035;
    o.explanation = help;
    return o;
}

// One builder for both wide buttons, so their height and width stay equal. The height of 46 is
// repeated in quitCardDesign() and quitControls() and must change there too.
KivPillButtonOptions quitChoice(bool quit)
{
    KivPillButtonOptions o;
    o.title = quit ? QStringLiteral("Completely quit the app") : QStringLiteral("Close the app instead");
    o.icon = quit ? QStringLiteral("power") : QStringLiteral("xmark");
    o.fill = quit ? KivTheme::red : alpha(Qt::white, 0.1);
    o.edge = quit ? KivTheme::red : KivTheme::blueEdge;
    o.fontSize = 12;
    o.horizontalPadding = 16;
    o.height = 46;
    o.width = 352;
    o.hoverScale = 1.035;
    o.explanation = quit ? QStringLiteral("Stop Quavelin and its background features until you launch it again.")
                         : QStringLiteral("Hide the window while Quavelin keeps app volumes, Prevent Sleep, and shortcuts running.");
    return o;
}

const QString& quitExplanation()
{
    static const QString text = QStringLiteral(
        "Completely quitting stops Quavelin\u2019 app volume changes, Prevent Sleep, menu bar presence, and shortcuts until "
        "you open it again. Apps return to their normal volume. Closing this window lets Quavelin keep working.");
    return text;
}

// Measuring and painting both take the font from here; a different font in one of them would make
// the text outgrow its reserved space.
QFont quitExplanationFont() { return KivTheme::font(13, QFont::Medium); }

// Fixed text in a fixed font: measured once, not on every paint and pointer event.
double quitExplanationHeight()
{
    // A local static is measured on the first call, when the application object that font metrics
    // need already exists. The huge rect height lets the text wrap at the content width without
    // being cut.
    static const double height = QFontMetricsF(quitExplanationFont())
                                     .boundingRect(QRectF(0, 0, quitContentWidth, 1e6), Qt::TextWordWrap, quitExplanation())
                                     .height();
    return height;
}

// The quit confirmation's header row: the dialog header, then the round close button.
double quitHeaderHeight()
{
    // Passing no painter makes this a pure measurement. The width leaves out the 28-unit round
    // button and an 8-unit gap, exactly as paintQuitCard() does, so a title that wraps does so in
    // both. The 28 minimum keeps room for the button when the text is lower.
    static const double height = std::max(28.0, KivDialogHeader::paintFace(nullptr, {}, quitContentWidth - 28 - 8,
                                                                           QStringLiteral("power"),
                                                                           QStringLiteral("Quit Quavelin?"), std::nullopt,
                                                                           KivTheme::red));
    return height;
}

// The link constants are plain ASCII and already percent-encoded, so a Latin-1 conversion keeps
// them intact.
void openURL(const char* url) { Workspace::shared().open(QUrl(QString::fromLatin1(url))); }

} // namespace

// Content shrinks to fit but is never enlarged: a width of 340 gives 0.5, while 1000 gives 1 and
// leaves the extra 320 to the right of the canvas. The 0.01 floor keeps designHeight() from
// dividing by zero while the widget has no width.
double QuavelinView::canvasScale() const { return std::clamp(width() / designWidth, 0.01, 1.0); }

// Converts the widget's height back to design units: 600 at scale 0.5 becomes 1200. A height of
// 500 would become 1000 and is raised to 1060, so the page canvas keeps at least 819 units when
// there is no breadcrumb.
double QuavelinView::designHeight() const { return std::max(height() / canvasScale(), minimumDesignHeight); }

QRectF QuavelinView::design(const QRectF& r) const
{
    const double s = canvasScale();
    return QRectF(r.x() * s, r.y() * s, r.width() * s, r.height() * s);
}

bool QuavelinView::hasBreadcrumb() const
{
    // The landing page of either tab has nowhere to go back to. The Tinkrels tab counts as a
    // sub-page when the awake page is shown or a settings word is set.
    return (m_tab == TrellanTab::storage && m_appsPage != AppsWorkspacePage::hub)
        || (m_tab == TrellanTab::tinkrels && (m_showingAwakeTinkrel || m_tinkrelSettings));
}

std::optional<KivPathBarFace> QuavelinView::breadcrumb() const
{
    if (!hasBreadcrumb())
        return std::nullopt;
    KivPathBarFace face;
    face.name = QStringLiteral("crumb");
    if (m_tab == TrellanTab::storage) {
        face.backTitle = QStringLiteral("Back to Storage");
        face.backHelp = QStringLiteral("Return to Storage & App Cleanup.");
        // The face is built in a const method, but its action runs later on a click and must
        // change the page, hence the cast. It is valid because the view itself is not a const
        // object.
        face.back = [this] { const_cast<QuavelinView*>(this)->switchPage(TrellanTab::storage, AppsWorkspacePage::hub, false); };
        for (const QString& level : breadcrumbLevels())
            face.levels.push_back({level, {}});
        return face;
    }
    face.backTitle = QStringLiteral("Back to Tinkrels");
    face.backHelp = QStringLiteral("Return to the Tinkrels list.");
    auto* self = const_cast<QuavelinView*>(this);
    face.back = [self] { self->switchPage(TrellanTab::tinkrels, AppsWorkspacePage::hub, false); };
    const QString word = m_tinkrelSettings.value_or(QString());
    const QString sub = m_tinkrelSubpage.value_or(QString());
    // Captures the word by value, since the returned action outlives this call. It opens the page
    // without a sub-page, so from the recent shelves it leads to the KivDrop settings.
    auto opens = [self](const QString& settings) {
        return [self, settings] { self->openTinkrelSettings(settings, std::nullopt); };
    };
    // Two pages lie two levels deep, and their first level gets an action. A level with an empty
    // action is just a title. The words and titles here must match those in breadcrumbLevels(),
    // which supplies the single-level pages.
    if (word == QLatin1String("drop") && sub == QLatin1String("recent"))
        face.levels = {{QStringLiteral("KivDrop Settings"), opens(QStringLiteral("drop"))}, {QStringLiteral("Recent Shelves"), {}}};
    else if (word == QLatin1String("archive-settings"))
        face.levels = {{QStringLiteral("KivArchive"), opens(QStringLiteral("archive"))}, {QStringLiteral("More Settings"), {}}};
    else
        for (const QString& level : breadcrumbLevels())
            face.levels.push_back({level, {}});
    return face;
}

QStringList QuavelinView::breadcrumbLevels() const
{
    if (m_tab == TrellanTab::storage) {
        switch (m_appsPage) {
        case AppsWorkspacePage::junk:
            return {QStringLiteral("Junk")};
        case AppsWorkspacePage::cleaner:
            return {QStringLiteral("Cleaner")};
        case AppsWorkspacePage::uninstaller:
            return {QStringLiteral("Uninstaller")};
        case AppsWorkspacePage::deepStorage:
            return {QStringLiteral("Deep Storage Preview")};
        // The hub leaves the switch and returns no levels. Without a default label, the compiler
        // can warn when a new page is added but not handled here.
        case AppsWorkspacePage::hub:
            break;
        }
        return {};
    }
    const QString word = m_tinkrelSettings.value_or(QString());
    const QString sub = m_tinkrelSubpage.value_or(QString());
    // The recent shelves are a sub-page of "drop", whereas the archive's further settings below
    // have a word of their own and ignore the sub-page.
    if (word == QLatin1String("drop"))
        return sub == QLatin1String("recent") ? QStringList{QStringLiteral("KivDrop Settings"), QStringLiteral("Recent Shelves")}
                                              : QStringList{QStringLiteral("KivDrop Settings")};
    if (word == QLatin1String("select"))
        return {QStringLiteral("KivSelect Settings")};
    if (word == QLatin1String("awake"))
        return {QStringLiteral("Prevent Sleep")};
    if (word == QLatin1String("archive"))
        return {QStringLiteral("KivArchive")};
    if (word == QLatin1String("archive-settings"))
        return {QStringLiteral("KivArchive"), QStringLiteral("More Settings")};
    if (word == QLatin1String("xdr"))
        return {QStringLiteral("KivXDR")};
    if (word == QLatin1String("windows"))
        return {QStringLiteral("KivWindows")};
    // Reached when the awake page is shown without a settings word, and also for a word not listed
    // above. A new tool needs its own branch, or its breadcrumb will read as Prevent Sleep.
    return {QStringLiteral("Prevent Sleep")};
}

// ---- Controls

QList<KivDrawnButton> QuavelinView::headerControls() const
{
    auto* self = const_cast<QuavelinView*>(this);
    QList<KivDrawnButton> out;
    // Centre line of the header at 22 + 34 = 56, on which both pills and the logo are centred.
    const double mid = pad + headerHeight / 2;
    const QSizeF quitSize = KivPillButton::naturalSize(quitPill());
    const QSizeF closeSize = KivPillButton::naturalSize(closePill());
    const double right = designWidth - pad;
    // Laid out from the right edge at 658: a quit pill 100 wide would start at 558, and a close
    // pill 90 wide would then start at 558 - 8 - 90 = 460. The close pill therefore moves whenever
    // the quit title changes width.
    out << KivPillButton::drawn(QStringLiteral("header/quit"), quitPill(),
                                QRectF(right - quitSize.width(), mid - quitSize.height() / 2, quitSize.width(), quitSize.height()),
                                [self] {
                                    UISoundFeedback::shared().play(UISound::quitConfirmation);
                                    self->setShowingQuit(true);
                                });
    out << KivPillButton::drawn(
        QStringLiteral("header/close"), closePill(),
        QRectF(right - quitSize.width() - 8 - closeSize.width(), mid - closeSize.height() / 2, closeSize.width(), closeSize.height()),
        [self] {
            if (self->m_onClose)
                self->m_onClose();
        });

    KivDrawnButton logo;
    logo.name = QStringLiteral("header/logo");
    // Centred on the canvas and not between its neighbours: 308 to 372 across and 24 to 88 down,
    // inside the header band.
    logo.rect = QRectF(designWidth / 2 - 32, mid - 32, 64, 64);
    logo.shape = KivDrawnButton::Shape::circle;
    logo.hover = KivDrawnHover::feedback(1.055, 2, KivHaptics::Level::click);
    logo.help = QStringLiteral("Visit Glimmerfold, the maker of Quavelin.");
    logo.action = [] { openURL(makerSiteURL); };
    logo.face = [](QPainter& p, const QRectF& r) {
        QPainterPath circle;
        circle.addEllipse(r);
        p.fillPath(circle, alpha(Qt::black, 0.4));
        p.strokePath(circle, QPen(alpha(Qt::white, 0.22), 2));
        // Without a loaded image only the disc and its ring are drawn, and the button still works.
        if (const auto& image = quavelinBrandLogo(); image && !image->isNull()) {
            const QRectF room = r.adjusted(7, 7, -7, -7);
            // Fits the image into a square of 64 - 14 = 50 units with its proportions kept; an
            // image of 200 by 100 becomes 50 by 25 and is then centred.
            QRectF fitted(QPointF(), QSizeF(image->size()).scaled(room.size(), Qt::KeepAspectRatio));
            fitted.moveCenter(room.center());
            p.drawImage(fitted, *image);
        }
    };
    out << logo;
    return out;
}

QList<KivDrawnButton> QuavelinView::lipControls() const
{
    auto* self = const_cast<QuavelinView*>(this);
    // Anchored to the bottom of the design canvas: at the minimum height of 1060 the pills start
    // at 1000.
    const double y = designHeight() - pad - lipHeight;
    const auto faq = lipPill(QStringLiteral("FAQs"), QStringLiteral("questionmark.circle.fill"),
                             QStringLiteral("Open answers to common Quavelin questions."));
    const auto privacy = lipPill(QStringLiteral("Privacy"), QStringLiteral("hand.raised.fill"),
                                 QStringLiteral("Read Quavelin' privacy and support information."));
    const auto contact = lipPill(QStringLiteral("Contact"), QStringLiteral("envelope.fill"),
                                 QStringLiteral("Compose an email to Glimmerfold support."));
    const double faqW = KivPillButton::naturalSize(faq).width();
    const double privacyW = KivPillButton::naturalSize(privacy).width();
    const double contactW = KivPillButton::naturalSize(contact).width();
    // The first two pills run from the left with a gap of 10, so an FAQ pill 80 wide puts Privacy
    // at 112. Contact is set from the right edge and does not depend on them.
    return {KivPillButton::drawn(QStringLiteral("lip/faq"), faq, QRectF(pad, y, faqW, lipHeight), [] { openURL(faqURL); }),
            KivPillButton::drawn(QStringLiteral("lip/privacy"), privacy, QRectF(pad + faqW + 10, y, privacyW, lipHeight),
                                 [self] {
                                     // Takes down the open tooltip first, so the pill's bubble
                                     // does not stay up over the dialog it opens.
                                     self->m_tooltips.store->setActive(std::nullopt);
                                     self->setPrivacyPresented(true);
                                 }),
            KivPillButton::drawn(QStringLiteral("lip/contact"), contact,
                                 QRectF(designWidth - pad - contactW, y, contactW, lipHeight), [] { openURL(supportMailURL); })};
}

QRectF QuavelinView::quitCardDesign() const
{
    // The sum follows the card from top to bottom: header, text, then two buttons of 46 with 9
    // between them. quitControls() and paintQuitCard() repeat these gaps, so change all three
    // together. The card is centred, so extra height grows it both ways.
    const double h = 2 * KivDialogFoundation::padding + quitHeaderHeight() + 18 + quitExplanationHeight() + 18 + 46 + 9 + 46;
    return QRectF(designWidth / 2 - quitCardWidth / 2, designHeight() / 2 - h / 2, quitCardWidth, h);
}

QList<KivDrawnButton> QuavelinView::quitControls() const
{
    auto* self = const_cast<QuavelinView*>(this);
    const QRectF card = quitCardDesign();
    const double left = card.left() + KivDialogFoundation::padding;
    const double top = card.top() + KivDialogFoundation::padding;
    // Same offsets as the text block in paintQuitCard(), plus the text's height and another 18,
    // which puts the buttons just under the explanation.
    const double buttonsTop = top + quitHeaderHeight() + 18 + quitExplanationHeight() + 18;

    KivDrawnButton keep;
    keep.name = QStringLiteral("quit/keep");
    // Sits in the top right corner of the content, in the strip that the header's width leaves
    // free.
    keep.rect = QRectF(left + quitContentWidth - 28, top, 28, 28);
    keep.shape = KivDrawnButton::Shape::circle;
    keep.silent = true; // a plain button: no press style, no cue
    keep.hover.curve = KivCurve::feedback(0);
    keep.help = QStringLiteral("Keep Quavelin open and return to where you were.");
    keep.action = [self] { self->setShowingQuit(false); };
    keep.face = [](QPainter& p, const QRectF& r) {
        QPainterPath circle;
        circle.addEllipse(r);
        p.fillPath(circle, alpha(Qt::white, 0.1));
        QRectF glyph(0, 0, 11, 11);
        glyph.moveCenter(r.center());
        SFSymbol::draw(p, QStringLiteral("xmark"), glyph, alpha(Qt::white, 0.75), QFont::Bold);
    };
    return {keep,
            KivPillButton::drawn(QStringLiteral("quit/close"), quitChoice(false), QRectF(left, buttonsTop, quitContentWidth, 46),
                                 [self] {
                                     self->closeModal();
                                     if (self->m_onClose)
                                         self->m_onClose();
                                 }),
            KivPillButton::drawn(QStringLiteral("quit/quit"), quitChoice(true), QRectF(left, buttonsTop + 46 + 9, quitContentWidth, 46),
                                 [self] {
                                     // Prevent Sleep is stopped before the quit callback, because
                                     // that callback may end the application and nothing after it
                                     // can be counted on to run.
                                     self->m_awake.stop(false, std::nullopt);
                                     if (self->m_onQuit)
                                         self->m_onQuit();
                                 })};
}

QList<KivDrawnButton> QuavelinView::controls() const
{
    // Only the top layer takes clicks: the quit confirmation, or no control
    // behind a dialog, or else the main column.
    if (m_showingQuit)
        return quitControls();
    // The column stays visible under the dimmer, but an empty list leaves it no control to press.
    if (showingModal())
        return {};
    QList<KivDrawnButton> out = headerControls();
    // Must equal the rail rect in paintEvent() and railSegmentRect(), or the clicks would miss the
    // drawn segments.
    const QRectF rail(pad, pad + headerHeight + spacing, designWidth - 2 * pad, railHeight);
    out << m_rail->controls(rail);
    KivDrawnButton railHelp;
    railHelp.name = QStringLiteral("rail");
    railHelp.rect = rail;
    // Spans the whole rail just to carry its help text; the segments themselves take the presses.
    railHelp.pressable = false;
    railHelp.help = QStringLiteral("Choose one of Quavelin's core menu bar sections.");
    out << railHelp;
    if (const auto crumb = breadcrumb())
        out << crumb->controls(QRectF(pad, rail.bottom() + spacing, designWidth - 2 * pad, KivPathBarFace::height));
    out << lipControls();
    return out;
}

QRectF QuavelinView::controlRect(const QString& name) const { return m_controls->hostRect(name); }

// Picks by position, not by name, so it depends on the order in which headerControls() adds its
// buttons. It works while a dialog is up too, when controls() no longer lists the header.
QRectF QuavelinView::closeButtonRect() const { return design(headerControls()[1].rect); }
QRectF QuavelinView::quitButtonRect() const { return design(headerControls()[0].rect); }
QRectF QuavelinView::logoButtonRect() const { return design(headerControls()[2].rect); }
QRectF QuavelinView::faqButtonRect() const { return design(lipControls()[0].rect); }
QRectF QuavelinView::privacyButtonRect() const { return design(lipControls()[1].rect); }
QRectF QuavelinView::contactButtonRect() const { return design(lipControls()[2].rect); }

QRectF QuavelinView::railSegmentRect(TrellanTab tab) const
{
    const QRectF rail(pad, pad + headerHeight + spacing, designWidth - 2 * pad, railHeight);
    // The tab's enum value serves as the segment index, so the enum must keep the order of
    // allTrellanTabs. The rect is extended by 4 units above and below, 53 high if the segment
    // fills the rail.
    return design(KivSegmentedPill::segmentRect(rail, allTrellanTabs.size(), size_t(tab), railHeight).adjusted(0, -4, 0, 4));
}

QRectF QuavelinView::breadcrumbBackRect() const
{
    const auto crumb = breadcrumb();
    // Without this check, first() below would run on a face that does not exist. An empty rect
    // tells the caller that no back button is shown.
    if (!crumb)
        return {};
    const double top = pad + headerHeight + spacing + railHeight + spacing;
    // Relies on the back button being the first control the path bar returns.
    return design(crumb->controls(QRectF(pad, top, designWidth - 2 * pad, KivPathBarFace::height)).first().rect);
}

QRectF QuavelinView::pageCanvasRect() const
{
    // A breadcrumb pushes the page down by its own height and one more gap; without it the page
    // starts at 163.
    const double top =
        pad + headerHeight + spacing + railHeight + spacing + (hasBreadcrumb() ? KivPathBarFace::height + spacing : 0);
    // At the minimum height this is 1060 - 22 - 38 - 4 - 14 = 982, just above the bottom lip.
    const double bottom = designHeight() - pad - lipHeight - 4 - spacing;
    // A negative inset makes the rect wider than the canvas: -7 gives x = -7 and a width of 694,
    // while 2 gives x = 2 and a width of 676.
    const double inset = tinkrelsListPage() ? -7 : 2;
    return design(QRectF(inset, top, designWidth - 2 * inset, bottom - top));
}

QRectF QuavelinView::quitCardRect() const { return design(quitCardDesign()); }

QRectF QuavelinView::quitCardButtonRect(int index) const
{
    const QList<KivDrawnButton> quit = quitControls();
    // Index 2 is the keep button, stored first; 0 and 1 shift up by one to the close and quit
    // buttons. Other values would leave the list's range.
    return design(quit[index == 2 ? 0 : index + 1].rect);
}

QRectF QuavelinView::dialogCardDesign() const
{
    // Used by the dialogs that have no case below. A 400-wide card runs from 140 to 540 on the
    // canvas.
    double width = 440;
    if (const auto dialog = currentDialog()) {
        switch (*dialog) {
        case Dialog::forceQuit:
        case Dialog::recovery:
            width = 400;
            break;
        case Dialog::resetAll:
            width = 420;
            break;
        case Dialog::updateCard:
            width = 460;
            break;
        default:
            break;
        }
    }
    // Each dialog's own content arrives with its feature; until then its sheet stands empty.
    const double height = 300;
    return QRectF(designWidth / 2 - width / 2, designHeight() / 2 - height / 2, width, height);
}

// dialogCardDesign() yields a card even when no dialog is open, so the check belongs here; the
// empty rect contains no point.
QRectF QuavelinView::dialogCardRect() const { return currentDialog() ? design(dialogCardDesign()) : QRectF(); }

// ---- Drawing

void QuavelinView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The scale follows the widget's width and the lip and cards follow its height, so controls
    // placed for the old size would no longer match what is drawn.
    m_controls->refresh();
}

// Called by paintEvent() only while m_showingQuit is set, the state in which controls() lists the
// three quit buttons.
void QuavelinView::paintQuitCard(QPainter& p)
{
    const QRectF card = quitCardDesign();
    KivDialogFoundation::paintSheet(p, card, KivTheme::red, m_quitShadow);
    const double left = card.left() + KivDialogFoundation::padding;
    const double top = card.top() + KivDialogFoundation::padding;
    // The same width as in quitHeaderHeight(), so the measured height holds for what is painted
    // here.
    KivDialogHeader::paintFace(&p, QPointF(left, top), quitContentWidth - 28 - 8, QStringLiteral("power"),
                               QStringLiteral("Quit Quavelin?"), std::nullopt, KivTheme::red);
    p.setFont(quitExplanationFont());
    p.setPen(alpha(Qt::white, 0.78));
    p.drawText(QRectF(left, top + quitHeaderHeight() + 18, quitContentWidth, quitExplanationHeight()),
               Qt::TextWordWrap | Qt::AlignLeft, quitExplanation());
    m_controls->paint(p);
}

void QuavelinView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double s = canvasScale();
    // From here on coordinates are design units. Rects from the public getters are already scaled
    // and must be divided by s before use.
    p.scale(s, s);
    const double H = designHeight();
    const QRectF canvas(0, 0, designWidth, H);

    // 1: the window's base.
    QPainterPath shape;
    shape.addRoundedRect(canvas.adjusted(1, 1, -1, -1), 46, 46);
    // Keeps the background, the column and both dimmers inside the rounded corners.
    p.setClipPath(shape);
    KivVibrancyBackground::paint(p, shape);
    p.fillRect(canvas, alpha(Qt::black, 0.62));

    // 3: the main column; its controls take clicks only while no dialog is up.
    const bool modal = showingModal();
    KivDrawnControls& drawn = *m_controls;
    // Paints single controls from a freshly built list, so the column still shows under a dialog,
    // when controls() leaves it out.
    const auto paintControl = [&](const QList<KivDrawnButton>& list, int index) { drawn.paint(p, list[index]); };
    const QList<KivDrawnButton> header = headerControls();
    paintControl(header, 2); // the logo lies under the row
    const QFont mark = KivTheme::font(24, QFont::Black);
    QFont tracked = mark;
    tracked.setLetterSpacing(QFont::AbsoluteSpacing, -0.6);
    p.setFont(tracked);
    p.setPen(Qt::white);
    // Measured with the tightened letter spacing, so the second half of the wordmark begins
    // exactly where the first one ends.
    const double kivW = QFontMetricsF(tracked).horizontalAdvance(QStringLiteral("Kiv"));
    const double markTop = pad + headerHeight / 2 - 24;
    p.drawText(QRectF(pad, markTop, 200, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Kiv"));
    p.setPen(KivTheme::blue);
    p.drawText(QRectF(pad + kivW, markTop, 200, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Trellan"));
    p.setFont(KivTheme::font(11, QFont::DemiBold));
    p.setPen(alpha(Qt::white, 0.7));
    p.drawText(QRectF(pad, markTop + 32, 200, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("by Glimmerfold"));
    paintControl(header, 1);
    paintControl(header, 0);

    // Rail.
    const QRectF rail(pad, pad + headerHeight + spacing, designWidth - 2 * pad, railHeight);
    m_rail->paint(p, rail, drawn);

    // Breadcrumb, drawn at the page's opacity.
    p.setOpacity(m_tabOpacity);
    if (const auto crumb = breadcrumb())
        crumb->paint(p, QRectF(pad, rail.bottom() + spacing, designWidth - 2 * pad, KivPathBarFace::height), drawn);
    // The page canvas: its pages arrive with their subsystems.
    const QRectF page = pageCanvasRect();
    // Undoes the scaling of pageCanvasRect(), since the painter applies it again.
    const QRectF pageDesign(page.x() / s, page.y() / s, page.width() / s, page.height() / s);
    // Trims 20 units from each side: the usual canvas from 2 to 678 is drawn from 22 to 658, flush
    // with the rail, and the tool list's wider one from 13 to 667.
    const QPainterPath pagePath = roundedRect(pageDesign.adjusted(20, 0, -20, 0), 24);
    p.fillPath(pagePath, alpha(Qt::white, 0.03));
    p.strokePath(pagePath, QPen(alpha(Qt::white, 0.06), 1));
    p.setOpacity(1);

    // Bottom lip.
    const QList<KivDrawnButton> lip = lipControls();
    for (int i = 0; i < lip.size(); ++i)
        paintControl(lip, i);

    // 5: the modal layer; each dialog's own content arrives with its feature.
    if (modal && currentDialog()) {
        // The first-run setup gets no dimmer of its own here; the sheet is still drawn.
        if (!guidedScreen())
            p.fillRect(canvas, alpha(Qt::black, 0.38));
        QColor accent = KivTheme::blueEdge;
        switch (*currentDialog()) {
        case Dialog::forceQuit:
            accent = KivTheme::red;
            break;
        case Dialog::recovery:
            accent = KivTheme::gold;
            break;
        case Dialog::resetAll:
            accent = KivTheme::orange;
            break;
        default:
            break;
        }
        KivDialogFoundation::paintSheet(p, dialogCardDesign(), accent, m_dialogShadow);
    }
    // 7: the quit confirmation, above everything.
    if (m_showingQuit) {
        // Lies over an open dialog as well, which is then dimmed along with the column.
        p.fillRect(canvas, alpha(Qt::black, 0.38));
        paintQuitCard(p);
    }
    // The border is 2 wide and centred on the clip path, so with the clip still on its outer half
    // would be cut off. The path is inset by 1, which leaves that half just inside the canvas.
    p.setClipping(false);
    p.setPen(QPen(alpha(Qt::white, 0.12), 2));
    // drawPath() fills with the current brush, and a leftover one would cover the finished
    // picture.
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

void QuavelinView::mousePressEvent(QMouseEvent* e)
{
    // Presses on drawn controls never arrive here: they are the controls'.
    if (e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    const QPointF pos = e->position();
    // Tested before the dialogs because the confirmation is drawn above them: with both open, a
    // click outside the card closes only the confirmation.
    if (m_showingQuit) {
        // The dimmer closes the confirmation; the card itself holds still.
        if (!quitCardRect().contains(pos))
            setShowingQuit(false);
        return;
    }
    if (showingModal()) {
        // During the first-run setup a click beside the card does nothing. The return below still
        // consumes it, so it does not reach the base class.
        if (!guidedScreen() && !dialogCardRect().contains(pos))
            tapDimmer();
        return;
    }
    QWidget::mousePressEvent(e);
}

void QuavelinView::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && (showingModal() || m_showingQuit)) {
        // Escape takes off one layer at a time, the quit confirmation first; a dialog beneath it
        // needs a second press. Without either, the key goes on to the base class.
        if (m_showingQuit)
            setShowingQuit(false);
        else
            closeModal();
        return;
    }
    QWidget::keyPressEvent(e);
}

} // namespace quavelin
