/*
 * Paints the outcome of a finished job with a card as wide as its content. layout() is the one
 * source of geometry: cardSize(), layoutControls() and paintRow() each call it afresh, so the
 * card's width, the buttons and the painted text agree. It places badge, text column and buttons
 * from left to right with a running x, and takes the column's size from textWidth() and
 * columnHeight(). The content is fixed at construction, and the button, hover and first-show
 * callbacks in it are the way back to the owner.
 */
#include "ui/views/KivDropResultToastRoot.h"

#include "ui/KivTheme.h"
#include "ui/SFSymbol.h"
#include "ui/views/KivToastPieces.h"
#include "ui/KivPillButton.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quavelin {

namespace {

constexpr double padding = 20;
constexpr double spacing = 14;
const QColor pillFill(52, 56, 62);

QColor withAlpha(QColor c, double a)
{
    // Scales the alpha the colour already has: a tint at 0.5 with 0.24 ends at 0.12.
    c.setAlphaF(float(c.alphaF() * a));
    return c;
}

} // namespace

KivDropResultToastRoot::KivDropResultToastRoot(Content content, QWidget* parent)
    : KivToastRootView(content.displayScale, true, parent), m_content(std::move(content))
{
    setObjectName(QStringLiteral("KivDropResultToastRoot"));
}

double KivDropResultToastRoot::textWidth(const QString& title, const QString& detail)
{
    const double t = QFontMetricsF(KivToastType::title()).horizontalAdvance(title);
    const double d = QFontMetricsF(KivToastType::detail()).horizontalAdvance(detail);
    // Rounding up and 4 spare pixels keep a text that just fits from being elided. A widest text
    // of 300.2 gives 305, one of 100 gives 220, and one of 600 gives 440 and is cut or wrapped
    // when painted.
    return std::clamp(std::ceil(std::max(t, d)) + 4, 220.0, 440.0);
}

QColor KivDropResultToastRoot::accent() const
{
    if (m_content.tint)
        return *m_content.tint;
    return m_content.success ? KivTheme::green : KivTheme::red;
}

QColor KivDropResultToastRoot::rimColor() const { return withAlpha(accent(), 0.75); }

// The detail gives way when both files done and files failed are listed, as two outcome lines
// already fill the column. With only one of the lists, or no outcome at all, it stays.
bool KivDropResultToastRoot::showsDetail() const
{
    if (m_content.detail.isEmpty())
        return false;
    if (!m_content.outcome)
        return true;
    return m_content.outcome->done.isEmpty() || m_content.outcome->failed.isEmpty();
}

// Must add up the same parts and gaps of 3 that paintRow() draws, or the column is no longer
// centred on the card. Without an outcome the detail may wrap to two lines; below outcome lines it
// gets a single one.
double KivDropResultToastRoot::columnHeight(double width) const
{
    double h = QFontMetricsF(KivToastType::title()).height();
    if (!m_content.outcome) {
        if (showsDetail())
            h += 3 + KivToastType::drawWrapped(nullptr, m_content.detail, KivToastType::detail(), {}, width, 2);
        return h;
    }
    h += 3 + KivDropOutcomeLines::height(*m_content.outcome);
    if (showsDetail())
        h += 3 + QFontMetricsF(KivToastType::detail()).height();
    return h;
}

KivDropResultToastRoot::Layout KivDropResultToastRoot::layout() const
{
    Layout l;
    const double mid = cardHeight / 2;
    double x = padding;
    // A picture gets a larger badge than a symbol, which moves the column: it starts at 20 + 22 +
    // 14 = 56 with a symbol and at 68 with a picture.
    const double badge = m_content.image.isNull() ? 22 : 34;
    l.badge = QRectF(x, mid - badge / 2, badge, badge);
    x += badge + spacing;

    const double cw = textWidth(m_content.title, m_content.detail);
    const double ch = columnHeight(cw);
    l.column = QRectF(x, mid - ch / 2, cw, ch);
    x += cw + spacing + 4; // the flexible space at its least

    // Appends one button at the running x and moves x past it, so the order of the calls is the
    // order on the card. The leading spacing comes on top of the gap after the column, which makes
    // 14 + 4 + 14 = 32 before the first button.
    auto addPill = [&](const QString& name, const QString& title, const QString& icon, const QColor& fill,
                       const QColor& edge, double fontSize, const QString& help, std::function<void()> action) {
        KivPillButtonOptions pill;
        pill.title = title;
        pill.icon = icon;
        pill.fill = fill;
        pill.edge = edge;
        pill.fontSize = fontSize;
        pill.horizontalPadding = 16;
        pill.height = 34;
        pill.hoverScale = 1.035;
        pill.explanation = help;
        pill.silent = true;
        const QSizeF size = KivPillButton::naturalSize(pill);
        x += spacing;
        l.controls.push_back(KivPillButton::drawn(name, pill, QRectF(x, mid - size.height() / 2, size.width(), size.height()),
                                                  std::move(action)));
        x += size.width();
    };

    if (m_content.receiptAction)
        addPill(QStringLiteral("Receipt"), QStringLiteral("Receipt"), QStringLiteral("doc.text.fill"), pillFill,
                KivTheme::white(0.35), 11, QStringLiteral("See what was done and where the results went."),
                m_content.receiptAction);
    // Needs both success and a place to show; a failed result gets no such button even if a URL
    // was given.
    if (m_content.success && !m_content.reveal.isEmpty())
        addPill(QStringLiteral("Show in Finder"), QStringLiteral("Show in Finder"), QStringLiteral("folder.fill"), pillFill,
                KivTheme::blueEdge, 11, QStringLiteral("Show the new file in Finder."), m_content.revealAction);
    if (m_content.canUndo) {
        const QString title = m_content.undoTitle.isEmpty() ? QStringLiteral("Undo") : m_content.undoTitle;
        const QString icon = m_content.undoIcon.isEmpty() ? QStringLiteral("arrow.uturn.backward") : m_content.undoIcon;
        const QColor fill = m_content.tint ? withAlpha(*m_content.tint, 0.24) : KivTheme::orange;
        const QColor edge = m_content.tint ? *m_content.tint : KivTheme::orangeLight;
        // The name stays "Undo" even when the content supplies another title for the button.
        addPill(QStringLiteral("Undo"), title, icon, fill, edge, 12, m_content.undoHelp, m_content.undoAction);

        x += spacing;
        // Close is built by hand because it is a circle with its own face, not a pill. It belongs
        // to the undo branch, so a result that can't be undone has no close button.
        KivDrawnButton close;
        close.name = QStringLiteral("Close");
        close.rect = QRectF(x, mid - 15, 30, 30);
        close.shape = KivDrawnButton::Shape::circle;
        close.playsClick = true;
        close.silent = true;
        close.hover = KivDrawnHover::feedback(1.08, 1, KivHaptics::Level::click);
        close.help = QStringLiteral("Hide this message. Nothing is undone.");
        close.action = m_content.closeAction;
        close.face = [](QPainter& p, const QRectF& r) {
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(KivTheme::white(0.1));
            p.drawEllipse(r);
            p.setPen(QPen(KivTheme::white(0.28), 1));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
            SFSymbol::draw(p, QStringLiteral("xmark"), QRectF(r.center().x() - 5.5, r.center().y() - 5.5, 11, 11),
                           Qt::white, QFont::Bold);
            p.restore();
        };
        l.controls.push_back(close);
        x += 30;
    }
    // x stands at the right edge of the last item. A symbol, a column of 305 and no buttons give
    // 56 + 305 + 18 + 20 = 399.
    l.width = x + padding;
    return l;
}

QSizeF KivDropResultToastRoot::cardSize() const { return {layout().width, cardHeight}; }

QList<KivToastRootView::Control> KivDropResultToastRoot::layoutControls() const { return layout().controls; }

void KivDropResultToastRoot::paintRow(QPainter& p)
{
    const Layout l = layout();
    // Badge.
    if (!m_content.image.isNull()) {
        // Fits the whole picture into the badge without distortion: 200 by 100 becomes 34 by 17,
        // centred by the lines below.
        const QSizeF fitted = QSizeF(m_content.image.size()).scaled(l.badge.size(), Qt::KeepAspectRatio);
        QRectF r(QPointF(0, 0), fitted);
        r.moveCenter(l.badge.center());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(r, m_content.image);
    } else {
        const QString symbol = !m_content.icon.isEmpty()
            ? m_content.icon
            : (m_content.success ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("exclamationmark.triangle.fill"));
        SFSymbol::draw(p, symbol, l.badge, accent(), QFont::Bold);
    }

    // Text column.
    const QRectF col = l.column;
    const QFont titleFont = KivToastType::title();
    const QFontMetricsF tm(titleFont);
    p.setFont(titleFont);
    p.setPen(Qt::white);
    p.drawText(QRectF(col.left(), col.top(), col.width(), tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               tm.elidedText(m_content.title, Qt::ElideRight, col.width()));
    double y = col.top() + tm.height();
    // drawWrapped() sets the font but no pen, so the detail's colour has to be set before it.
    p.setPen(KivToastType::detailColor());
    if (!m_content.outcome) {
        if (showsDetail())
            KivToastType::drawWrapped(&p, m_content.detail, KivToastType::detail(), QPointF(col.left(), y + 3),
                                      col.width(), 2);
        return;
    }
    y += 3;
    y += KivDropOutcomeLines::paint(&p, *m_content.outcome, QPointF(col.left(), y), col.width());
    if (showsDetail()) {
        const QFont df = KivToastType::detail();
        const QFontMetricsF dm(df);
        p.setFont(df);
        p.setPen(KivToastType::detailColor());
        p.drawText(QRectF(col.left(), y + 3, col.width(), dm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   dm.elidedText(m_content.detail, Qt::ElideMiddle, col.width()));
    }
}

void KivDropResultToastRoot::cardHoverChanged(bool hovering)
{
    if (m_content.hoverChanged)
        m_content.hoverChanged(hovering);
}

void KivDropResultToastRoot::showEvent(QShowEvent* event)
{
    if (!m_reported) {
        // Set before the callback runs, so that a show event caused by the callback itself can't
        // report a second time. Later shows after a hide don't report either.
        m_reported = true;
        if (m_content.firstShown)
            m_content.firstShown(cardSize().width(), displayScale());
    }
    KivToastRootView::showEvent(event);
}

} // namespace quavelin
