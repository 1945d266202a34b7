// The composition of the main view: layers on the 680-point design canvas,
// drawn with plain painting until the kit's controls take their places.
#include "mainwindow/QuavelinView.h"

#include "shelf/views/KivDropSymbols.h"
#include "system/KeepAwakeController.h"
#include "ui/KivTheme.h"
#include "ui/QuavelinBrand.h"
#include "ui/UISoundFeedback.h"
#include "windows/KivWindowsController.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>

namespace quavelin {

namespace {

constexpr double pad = 22, spacing = 14, headerHeight = 68, railHeight = 45, crumbHeight = 34, lipHeight = 38;

struct Segment {
    const char* title;
    const char* icon;
};
constexpr std::array<Segment, 6> segments = {{{"System", "cpu"},
                                              {"Storage", "internaldrive.fill"},
                                              {"Volume", "slider.horizontal.3"},
                                              {"Network", "globe"},
                                              {"Settings", "gearshape.fill"},
                                              {"Tinkrels", "sparkles"}}};

QFont designFont(double px, QFont::Weight weight)
{
    QFont f(QStringLiteral("Inter"));
    f.setPixelSize(std::max(1, int(std::lround(px))));
    f.setWeight(weight);
    return f;
}

double pillWidth(const QString& title, double fontSize, double hPad, bool icon)
{
    const QFontMetricsF m(designFont(fontSize, QFont::DemiBold));
    return hPad * 2 + m.horizontalAdvance(title) + (icon ? fontSize + 6 : 0);
}

// A capsule with an optional symbol and a title; the kit's pill button belongs here.
void drawPill(QPainter& p, const QRectF& r, const QString& title, const QString& icon, const QColor& fill, const QColor& edge,
              double fontSize)
{
    QPainterPath path;
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(path, fill);
    p.setPen(QPen(edge, 1.2));
    p.drawPath(path);
    const QFont f = designFont(fontSize, QFont::DemiBold);
    const double textWidth = QFontMetricsF(f).horizontalAdvance(title);
    const double iconSize = icon.isEmpty() ? 0 : fontSize + 1;
    const double total = textWidth + (icon.isEmpty() ? 0 : iconSize + 6);
    double x = r.center().x() - total / 2;
    if (!icon.isEmpty()) {
        kivDrawSymbol(p, icon, QRectF(x, r.center().y() - iconSize / 2, iconSize, iconSize), Qt::white);
        x += iconSize + 6;
    }
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(x, r.top(), textWidth + 2, r.height()), Qt::AlignLeft | Qt::AlignVCenter, title);
}

QColor alpha(QColor c, double a)
{
    c.setAlphaF(float(a));
    return c;
}

QRectF headerButton(int index)
{
    // From the right: "Quit App", then "Close", 8 points apart.
    const double quitW = pillWidth(QStringLiteral("Quit App"), 11, 13, true);
    const double closeW = pillWidth(QStringLiteral("Close"), 11, 13, true);
    const double right = QuavelinView::designWidth - pad;
    const double y = pad + (headerHeight - 34) / 2;
    if (index == 1)
        return QRectF(right - quitW, y, quitW, 34);
    return QRectF(right - quitW - 8 - closeW, y, closeW, 34);
}

} // namespace

double QuavelinView::canvasScale() const { return std::clamp(width() / designWidth, 0.01, 1.0); }

double QuavelinView::designHeight() const { return std::max(height() / canvasScale(), minimumDesignHeight); }

QRectF QuavelinView::design(const QRectF& r) const
{
    const double s = canvasScale();
    return QRectF(r.x() * s, r.y() * s, r.width() * s, r.height() * s);
}

bool QuavelinView::hasBreadcrumb() const
{
    return (m_tab == TrellanTab::storage && m_appsPage != AppsWorkspacePage::hub)
        || (m_tab == TrellanTab::tinkrels && (m_showingAwakeTinkrel || m_tinkrelSettings));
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
        case AppsWorkspacePage::hub:
            break;
        }
        return {};
    }
    const QString word = m_tinkrelSettings.value_or(QString());
    const QString sub = m_tinkrelSubpage.value_or(QString());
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
    return {QStringLiteral("Prevent Sleep")};
}

QRectF QuavelinView::closeButtonRect() const { return design(headerButton(0)); }
QRectF QuavelinView::quitButtonRect() const { return design(headerButton(1)); }

QRectF QuavelinView::railSegmentRect(TrellanTab tab) const
{
    const double w = (designWidth - 2 * pad) / 6.0;
    return design(QRectF(pad + int(tab) * w, pad + headerHeight + spacing, w, railHeight));
}

QRectF QuavelinView::breadcrumbBackRect() const
{
    const QString back = m_tab == TrellanTab::storage ? QStringLiteral("Back to Storage") : QStringLiteral("Back to Tinkrels");
    return design(QRectF(pad, pad + headerHeight + spacing + railHeight + spacing, pillWidth(back, 11, 13, true), crumbHeight));
}

QRectF QuavelinView::pageCanvasRect() const
{
    const double top = pad + headerHeight + spacing + railHeight + spacing + (hasBreadcrumb() ? crumbHeight + spacing : 0);
    const double bottom = designHeight() - pad - lipHeight - 4 - spacing;
    const double inset = tinkrelsListPage() ? -7 : 2;
    return design(QRectF(inset, top, designWidth - 2 * inset, bottom - top));
}

QRectF QuavelinView::privacyButtonRect() const
{
    const double faq = pillWidth(QStringLiteral("FAQs"), 12, 15, true);
    return design(QRectF(pad + faq + 10, designHeight() - pad - lipHeight, pillWidth(QStringLiteral("Privacy"), 12, 15, true), lipHeight));
}

QRectF QuavelinView::quitCardButtonRect(int index) const
{
    const QRectF card(designWidth / 2 - 200, 300, 400, 250);
    if (index == 2)
        return design(QRectF(card.right() - 46, card.top() + 18, 28, 28));
    return design(QRectF(card.left() + 24, card.top() + 140 + index * 50, card.width() - 48, 40));
}

void QuavelinView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = canvasScale();
    p.scale(s, s);
    const double H = designHeight();
    const QRectF canvas(0, 0, designWidth, H);

    // 1: the window's base and border.
    QPainterPath shape;
    shape.addRoundedRect(canvas.adjusted(1, 1, -1, -1), 46, 46);
    p.setClipPath(shape);
    p.fillRect(canvas, KivTheme::bg1);
    p.fillRect(canvas, alpha(Qt::black, 0.62));

    // 3: the main column.
    const bool modal = showingModal();
    // Header: logo in the middle, wordmark left, buttons right.
    const QRectF logo(designWidth / 2 - 32, pad + 2, 64, 64);
    QPainterPath circle;
    circle.addEllipse(logo);
    p.fillPath(circle, alpha(Qt::black, 0.4));
    p.setPen(QPen(alpha(Qt::white, 0.22), 2));
    p.drawPath(circle);
    if (const auto& image = quavelinBrandLogo(); image && !image->isNull())
        p.drawImage(logo.adjusted(7, 7, -7, -7), *image);
    const QFont mark = designFont(24, QFont::Black);
    p.setFont(mark);
    p.setPen(Qt::white);
    const double kivW = QFontMetricsF(mark).horizontalAdvance(QStringLiteral("Kiv"));
    p.drawText(QRectF(pad, pad + 10, 200, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Kiv"));
    p.setPen(KivTheme::blue);
    p.drawText(QRectF(pad + kivW, pad + 10, 200, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Trellan"));
    p.setFont(designFont(11, QFont::DemiBold));
    p.setPen(alpha(Qt::white, 0.7));
    p.drawText(QRectF(pad, pad + 40, 200, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("by Glimmerfold"));
    drawPill(p, headerButton(0), QStringLiteral("Close"), QStringLiteral("xmark"), alpha(Qt::white, 0.09), KivTheme::gold, 11);
    drawPill(p, headerButton(1), QStringLiteral("Quit App"), QStringLiteral("xmark"), alpha(KivTheme::red, 0.2), KivTheme::red, 11);

    // Rail: one segment per section; the kit's segmented pill belongs here.
    const QRectF rail(pad, pad + headerHeight + spacing, designWidth - 2 * pad, railHeight);
    QPainterPath railPath;
    railPath.addRoundedRect(rail, railHeight / 2, railHeight / 2);
    p.fillPath(railPath, alpha(Qt::white, 0.05));
    p.setPen(QPen(alpha(KivTheme::blueEdge, 0.55), 2));
    p.drawPath(railPath);
    for (TrellanTab t : allTrellanTabs) {
        const double w = rail.width() / 6;
        const QRectF seg(rail.left() + int(t) * w, rail.top(), w, railHeight);
        if (t == m_tab) {
            QPainterPath sel;
            sel.addRoundedRect(seg.adjusted(3, 3, -3, -3), (railHeight - 6) / 2, (railHeight - 6) / 2);
            p.fillPath(sel, KivTheme::blue);
            p.setPen(QPen(KivTheme::blueEdge, 1.2));
            p.drawPath(sel);
        }
        const Segment& g = segments[size_t(t)];
        const QFont f = designFont(12, QFont::DemiBold);
        const QString title = QString::fromLatin1(g.title);
        const double tw = QFontMetricsF(f).horizontalAdvance(title);
        const double x = seg.center().x() - (tw + 19) / 2;
        kivDrawSymbol(p, QString::fromLatin1(g.icon), QRectF(x, seg.center().y() - 7, 14, 14),
                      t == m_tab ? Qt::white : alpha(Qt::white, 0.72));
        p.setFont(f);
        p.setPen(t == m_tab ? Qt::white : alpha(Qt::white, 0.72));
        p.drawText(QRectF(x + 19, seg.top(), tw + 2, seg.height()), Qt::AlignLeft | Qt::AlignVCenter, title);
    }

    // Breadcrumb, drawn at the page's opacity; the kit's path bar belongs here.
    p.setOpacity(m_tabOpacity);
    if (hasBreadcrumb()) {
        const QRectF back = breadcrumbBackRect();
        const QRectF backDesign(back.x() / s, back.y() / s, back.width() / s, back.height() / s);
        drawPill(p, backDesign,
                 m_tab == TrellanTab::storage ? QStringLiteral("Back to Storage") : QStringLiteral("Back to Tinkrels"),
                 QStringLiteral("arrow.uturn.backward"), alpha(Qt::white, 0.09), alpha(Qt::white, 0.26), 11);
        double x = backDesign.right() + 14;
        p.setFont(designFont(12, QFont::DemiBold));
        for (const QString& level : breadcrumbLevels()) {
            p.setPen(alpha(Qt::white, 0.5));
            p.drawText(QRectF(x, backDesign.top(), 12, crumbHeight), Qt::AlignCenter, QStringLiteral("›"));
            x += 16;
            p.setPen(Qt::white);
            const double w = QFontMetricsF(p.font()).horizontalAdvance(level) + 2;
            p.drawText(QRectF(x, backDesign.top(), w, crumbHeight), Qt::AlignLeft | Qt::AlignVCenter, level);
            x += w + 4;
        }
    }
    // The page canvas: its pages arrive with their subsystems.
    const QRectF page = pageCanvasRect();
    const QRectF pageDesign(page.x() / s, page.y() / s, page.width() / s, page.height() / s);
    QPainterPath pagePath;
    pagePath.addRoundedRect(pageDesign.adjusted(20, 0, -20, 0), 24, 24);
    p.fillPath(pagePath, alpha(Qt::white, 0.03));
    p.setPen(QPen(alpha(Qt::white, 0.06), 1));
    p.drawPath(pagePath);
    p.setOpacity(1);

    // Bottom lip.
    const double lipY = H - pad - lipHeight;
    const double faqW = pillWidth(QStringLiteral("FAQs"), 12, 15, true);
    const double privW = pillWidth(QStringLiteral("Privacy"), 12, 15, true);
    const double contactW = pillWidth(QStringLiteral("Contact"), 12, 15, true);
    drawPill(p, QRectF(pad, lipY, faqW, lipHeight), QStringLiteral("FAQs"), QStringLiteral("questionmark.circle.fill"),
             alpha(Qt::white, 0.09), alpha(Qt::white, 0.26), 12);
    drawPill(p, QRectF(pad + faqW + 10, lipY, privW, lipHeight), QStringLiteral("Privacy"), QStringLiteral("hand.raised.fill"),
             alpha(Qt::white, 0.09), alpha(Qt::white, 0.26), 12);
    drawPill(p, QRectF(designWidth - pad - contactW, lipY, contactW, lipHeight), QStringLiteral("Contact"),
             QStringLiteral("envelope.fill"), alpha(Qt::white, 0.09), alpha(Qt::white, 0.26), 12);

    // 5: the modal layer; each dialog's own face arrives with its Part.
    if (modal && currentDialog()) {
        if (!guidedScreen())
            p.fillRect(canvas, alpha(Qt::black, 0.38));
        const QRectF card(designWidth / 2 - 220, 260, 440, 300);
        QPainterPath c;
        c.addRoundedRect(card, 28, 28);
        p.fillPath(c, KivTheme::bg2);
        p.setPen(QPen(alpha(Qt::white, 0.12), 1.5));
        p.drawPath(c);
    }
    // 7: the quit confirmation, above everything.
    if (m_showingQuit) {
        p.fillRect(canvas, alpha(Qt::black, 0.38));
        const QRectF card(designWidth / 2 - 200, 300, 400, 250);
        QPainterPath c;
        c.addRoundedRect(card, 28, 28);
        p.fillPath(c, KivTheme::bg2);
        p.setPen(QPen(alpha(KivTheme::red, 0.6), 1.5));
        p.drawPath(c);
        kivDrawSymbol(p, QStringLiteral("power"), QRectF(card.left() + 24, card.top() + 22, 24, 24), KivTheme::red);
        p.setFont(designFont(18, QFont::Black));
        p.setPen(Qt::white);
        p.drawText(QRectF(card.left() + 58, card.top() + 18, 280, 32), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quit Quavelin?"));
        kivDrawSymbol(p, QStringLiteral("xmark"), QRectF(card.right() - 40, card.top() + 24, 16, 16), alpha(Qt::white, 0.75));
        p.setFont(designFont(13, QFont::Medium));
        p.setPen(alpha(Qt::white, 0.78));
        p.drawText(QRectF(card.left() + 24, card.top() + 60, card.width() - 48, 76), Qt::TextWordWrap,
                   QStringLiteral("Completely quitting stops Quavelin\u2019 app volume changes, Prevent Sleep, menu bar presence, and "
                                  "shortcuts until you open it again. Apps return to their normal volume. Closing this window lets "
                                  "Quavelin keep working."));
        drawPill(p, QRectF(card.left() + 24, card.top() + 140, card.width() - 48, 40), QStringLiteral("Close the app instead"),
                 QStringLiteral("xmark"), alpha(Qt::white, 0.1), KivTheme::blueEdge, 12);
        drawPill(p, QRectF(card.left() + 24, card.top() + 190, card.width() - 48, 40), QStringLiteral("Completely quit the app"),
                 QStringLiteral("power"), alpha(KivTheme::red, 0.85), KivTheme::red, 12);
    }
    p.setClipping(false);
    p.setPen(QPen(alpha(Qt::white, 0.12), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

void QuavelinView::mousePressEvent(QMouseEvent* e)
{
    const QPointF pos = e->position();
    if (e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    if (m_showingQuit) {
        if (quitCardButtonRect(0).contains(pos)) {
            closeModal();
            if (m_onClose)
                m_onClose();
        } else if (quitCardButtonRect(1).contains(pos)) {
            m_awake.stop(false, std::nullopt);
            if (m_onQuit)
                m_onQuit();
        } else {
            setShowingQuit(false);
        }
        return;
    }
    if (showingModal()) {
        if (!guidedScreen())
            tapDimmer();
        return;
    }
    if (closeButtonRect().contains(pos)) {
        if (m_onClose)
            m_onClose();
        return;
    }
    if (quitButtonRect().contains(pos)) {
        UISoundFeedback::shared().play(UISound::quitConfirmation);
        setShowingQuit(true);
        return;
    }
    for (TrellanTab t : allTrellanTabs)
        if (railSegmentRect(t).contains(pos)) {
            switchPage(t, AppsWorkspacePage::hub, false);
            return;
        }
    if (hasBreadcrumb() && breadcrumbBackRect().contains(pos)) {
        switchPage(m_tab, AppsWorkspacePage::hub, false);
        return;
    }
    if (privacyButtonRect().contains(pos)) {
        m_tooltip.reset();
        setPrivacyPresented(true);
        return;
    }
    QWidget::mousePressEvent(e);
}

void QuavelinView::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && (showingModal() || m_showingQuit)) {
        if (m_showingQuit)
            setShowingQuit(false);
        else
            closeModal();
        return;
    }
    QWidget::keyPressEvent(e);
}

} // namespace quavelin
