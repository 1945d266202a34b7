/*
 * Draws the quick menu's card and heading, and lays out one child button per entry below them.
 * Rows report hover and clicks to the view by index; the view tracks the lit row, tells the rows
 * to fade their light in or out, and on a click closes the menu before running the entry's action.
 * The same index serves m_entries and m_rows, which stay unchanged after construction. The
 * constructor and sizeHint add up the same heights, so a change to one needs the same change in
 * the other.
 */
#include "app/KivQuickMenuView.h"

#include "shelf/views/KivDropFrostedGlass.h"

#include "ui/KivEnvironment.h"
#include "ui/KivHaptics.h"
#include "ui/KivHoverTracker.h"
#include "ui/KivPressStyle.h"
#include "ui/KivSurfaceEffect.h"
#include "ui/KivTheme.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>

namespace quavelin {

namespace {

QPainterPath rounded(const QRectF& r, double radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

QFont titleFont() { return KivTheme::font(14, QFont::Bold); }
QFont subtitleFont() { return KivTheme::font(10.5, QFont::DemiBold); }
QFont rowTitleFont() { return KivTheme::font(12, QFont::DemiBold); }
QFont rowSubtitleFont() { return KivTheme::font(9.5, QFont::Normal); }

// The shelves' frosted glass, with the user's blur where a compositor gives one.
void paintGlass(QPainter& p, const QPainterPath& clip) { p.fillPath(clip, KivDropFrostedGlass::tint()); }

} // namespace

// One row: icon tile, title and subtitle on a rounded plate that lights up
// under the pointer. Pressing shrinks it silently.
class KivQuickMenuView::Row : public QAbstractButton {
public:
    // The row keeps its index and reads the entry through the view, so m_entries must be filled
    // before rows are made.
    Row(KivQuickMenuView* view, int index) : QAbstractButton(view), m_view(view), m_index(index)
    {
        const KivQuickMenuEntry& e = view->m_entries[index];
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(e.title);
        if (e.subtitle)
            setAccessibleDescription(*e.subtitle);
        KivPressStyle::apply(this, true, true);
        kivOnHover(this, [this](bool inside) {
            if (inside)
                m_view->entered(m_index);
            else
                m_view->left(m_index);
        });
        connect(this, &QAbstractButton::clicked, this, [this] { m_view->choose(m_index); });
        // The glow is the lit row's own shadow in its tint: strongest where
        // the row is opaque (its edge, tile and text).
        m_lit.onChange = [this] {
            KivSurfaceEffect::of(this)->setContentShadow(KivSurfaceSlot::glow, {tint(), 8, QPointF(), 0.4 * m_lit.value()});
            update();
        };
    }

    void setLit(bool on) { m_lit.animateTo(on ? 1 : 0, KivCurve::easeInOut(litSeconds)); }
    double litProgress() const { return m_lit.value(); }

protected:
    // The square corners outside the rounded plate don't count as a hit, so the clickable shape is
    // the painted one.
    bool hitButton(const QPoint& pos) const override { return rounded(QRectF(rect()), 14).contains(QPointF(pos)); }

    void paintEvent(QPaintEvent*) override
    {
        const KivQuickMenuEntry& e = m_view->m_entries[m_index];
        const double lit = m_lit.value();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QRectF r(rect());
        const QPainterPath plate = rounded(r, 14);
        p.fillPath(plate, KivTheme::white(kivMix(0.05, 0.11, lit)));
        // The resting outline fades out as the tinted edge below fades in. Insetting by half the
        // pen's width, here and below, keeps the whole stroke inside the widget.
        p.strokePath(rounded(r.adjusted(0.5, 0.5, -0.5, -0.5), 13.5), QPen(KivTheme::white(0.12 * (1 - lit)), 1));
        if (lit > 0) {
            const QColor tint = this->tint();
            QLinearGradient edge(r.topLeft(), r.bottomRight());
            edge.setColorAt(0, tint);
            edge.setColorAt(1, KivTheme::withOpacity(tint, 0.35));
            p.save();
            p.setOpacity(lit);
            p.strokePath(rounded(r.adjusted(0.7, 0.7, -0.7, -0.7), 13.3), QPen(QBrush(edge), 1.4));
            p.restore();
        }

        // Fully lit, the tile grows from 28 to 30.24 points about a fixed centre 22 points from
        // the left. It then ends near 37, still clear of the text at 46, which doesn't move.
        const double tile = 28 * kivMix(1, 1.08, lit);
        QRectF tileRect(0, 0, tile, tile);
        tileRect.moveCenter(QPointF(8 + 14, r.center().y()));
        KivDropIconTile::paint(p, tileRect, e.symbol, e.palette);

        const double textX = 8 + 28 + 10;
        // A 240 point row leaves 240 - 46 - 12 = 182 points for text; longer text is elided.
        const double textWidth = std::max(0.0, r.width() - textX - 8 - 4);
        const QFontMetricsF tm(rowTitleFont());
        double textHeight = tm.height();
        std::optional<QFontMetricsF> sm;
        if (e.subtitle) {
            sm.emplace(rowSubtitleFont());
            textHeight += 1 + sm->height();
        }
        // Title and subtitle are centred as one block, so a row without a subtitle has its title
        // in the middle.
        double y = r.center().y() - textHeight / 2;
        p.setFont(rowTitleFont());
        p.setPen(Qt::white);
        p.drawText(QRectF(textX, y, textWidth, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   tm.elidedText(e.title, Qt::ElideRight, textWidth));
        if (e.subtitle) {
            y += tm.height() + 1;
            p.setFont(rowSubtitleFont());
            p.setPen(KivTheme::white(0.55));
            p.drawText(QRectF(textX, y, textWidth, sm->height()), Qt::AlignLeft | Qt::AlignVCenter,
                       sm->elidedText(*e.subtitle, Qt::ElideRight, textWidth));
        }
    }

private:
    QColor tint() const { return m_view->m_entries[m_index].destructive ? KivTheme::red : KivTheme::blueEdge; }

    KivQuickMenuView* m_view;
    int m_index;
    KivAnimatedValue m_lit{0};
};

KivQuickMenuView::KivQuickMenuView(const QString& title, std::optional<QString> subtitle, const QColor& accent,
                                   QList<KivQuickMenuEntry> entries, std::function<void()> close, QWidget* parent)
    : QWidget(parent), m_title(title), m_subtitle(std::move(subtitle)), m_accent(accent), m_entries(std::move(entries)),
      m_close(std::move(close))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    // The panel never becomes the key window, yet its rows answer the pointer.
    KivEnvironment::setAlwaysHover(this, true);
    // Reads m_entries and m_subtitle, which the initialiser list has already set.
    const QSize size = sizeHint();
    setFixedSize(size);
    const double x = KivQuickMenu::margin + cardPadding;
    double y = KivQuickMenu::margin + cardPadding + headingHeight(m_subtitle.has_value()) + rowSpacing;
    for (int i = 0; i < m_entries.size(); ++i) {
        auto* row = new Row(this, i);
        // Rounds outwards to whole pixels: a top at 60.4 gives a row from 60 to 103. y itself
        // stays unrounded, so the error doesn't add up from row to row.
        row->setGeometry(QRectF(x, y, cardWidth - 2 * cardPadding, rowHeight).toAlignedRect());
        m_rows.push_back(row);
        y += rowHeight + rowSpacing;
    }
}

// Includes 4 points of room below the text. Heights come from the real font metrics, so the rows
// move down with a larger font.
double KivQuickMenuView::headingHeight(bool hasSubtitle)
{
    double h = QFontMetricsF(titleFont()).height();
    if (hasSubtitle)
        h += 1 + QFontMetricsF(subtitleFont()).height();
    return h + 4;
}

QSize KivQuickMenuView::sizeHint() const
{
    const double n = double(m_entries.size());
    // Each row counts one spacing because the gap lies above it, the first one's being below the
    // heading. Three rows take 3 * 48 = 144 points.
    const double card = 2 * cardPadding + headingHeight(m_subtitle.has_value()) + n * (rowHeight + rowSpacing);
    return {int(std::ceil(cardWidth + 2 * KivQuickMenu::margin)), int(std::ceil(card + 2 * KivQuickMenu::margin))};
}

QRectF KivQuickMenuView::cardRect() const
{
    // In the view's own coordinates; a caller working in screen coordinates must add the window's
    // position.
    return QRectF(rect()).adjusted(KivQuickMenu::margin, KivQuickMenu::margin, -KivQuickMenu::margin, -KivQuickMenu::margin);
}

QAbstractButton* KivQuickMenuView::row(int index) const
{
    return index >= 0 && size_t(index) < m_rows.size() ? m_rows[size_t(index)] : nullptr;
}

// Goes through the rows and unlights the others itself, so a previous row goes dark even if its
// leave report comes late or not at all.
void KivQuickMenuView::entered(int index)
{
    m_lit = index;
    KivHaptics::play(m_entries[index].destructive ? KivHaptics::Level::click : KivHaptics::Level::tick);
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setLit(int(i) == index);
}

void KivQuickMenuView::left(int index)
{
    // Only while it still names this row: the next row may have reported its entry first.
    if (m_lit != index)
        return;
    m_lit.reset();
    m_rows[size_t(index)]->setLit(false);
}

// The action is copied out first because closing schedules this view for deletion. After m_close
// the code uses that local copy and no member. An entry without an action just closes the menu.
void KivQuickMenuView::choose(int index)
{
    // Closing first lets the row's action open a fresh menu.
    const auto run = m_entries[index].run;
    if (m_close)
        m_close();
    if (run)
        run();
}

void KivQuickMenuView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF card = cardRect();
    const QPainterPath shape = rounded(card, cornerRadius);
    // The blur is asked for in window coordinates, and again only when the card's place changes,
    // not on every repaint.
    const QRect inWindow = card.toAlignedRect().translated(mapTo(window(), QPoint(0, 0)));
    if (inWindow != m_blurredRegion) {
        m_blurredRegion = inWindow;
        KivDropFrostedGlass::requestBlur(window(), inWindow, KivDropFrostedGlass::blurRadius());
    }
    paintGlass(p, shape);
    // Painted over the glass tint and under the border, so the black darkens the glass but not the
    // accent colour.
    p.fillPath(shape, KivTheme::black(0.48));
    p.strokePath(rounded(card.adjusted(0.8, 0.8, -0.8, -0.8), cornerRadius - 0.8), QPen(KivTheme::withOpacity(m_accent, 0.75), 1.6));

    const double x = card.left() + cardPadding + 6;
    const double width = card.width() - 2 * cardPadding - 12;
    double y = card.top() + cardPadding;
    const QFontMetricsF tm(titleFont());
    p.setFont(titleFont());
    p.setPen(Qt::white);
    p.drawText(QRectF(x, y, width, tm.height()), Qt::AlignLeft | Qt::AlignVCenter, tm.elidedText(m_title, Qt::ElideRight, width));
    if (m_subtitle) {
        // The same 1 point gap that headingHeight counts; the two must agree or the subtitle runs
        // into the first row.
        y += tm.height() + 1;
        const QFontMetricsF sm(subtitleFont());
        p.setFont(subtitleFont());
        p.setPen(KivTheme::white(0.6));
        p.drawText(QRectF(x, y, width, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   sm.elidedText(*m_subtitle, Qt::ElideRight, width));
    }
}

} // namespace quavelin
