/*
 * Lays out a breadcrumb row twice over: as live widgets placed by Qt layouts, and as a painted
 * face whose rectangles are computed by hand. Both forms build their pills from the same two
 * option helpers, so colours, heights and help texts agree, while the margins and gaps are
 * repeated as numbers in each. In the painted form, one placement pass yields the rectangles for
 * the clickable controls and for the painting, so a pill is clicked where it is drawn. That pass
 * starts from the back pill's natural width, which the controls and the clipping work out in the
 * same way.
 */
#include "ui/KivPathBar.h"

#include "ui/KivDrawnControls.h"
#include "ui/KivPillButton.h"
#include "ui/KivScrollingTrail.h"
#include "ui/KivTheme.h"
#include "ui/SFSymbol.h"

#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quavelin {

namespace {

// Also used for measuring: the painted bar takes the trail's start from the natural width of these
// options, so a change to font size or padding here moves the whole trail.
KivPillButtonOptions backPill(const QString& title, const QString& help)
{
    KivPillButtonOptions options;
    options.title = title;
    options.icon = QStringLiteral("arrow.left");
    options.fill = KivTheme::withOpacity(KivTheme::blue, 0.24);
    options.edge = KivTheme::blueEdge;
    options.fontSize = 10;
    options.horizontalPadding = 12;
    options.height = 29;
    options.hoverScale = 1.035;
    options.explanation = help;
    return options;
}

// The help text is made from the title: a level titled Docs explains itself as "Go back to Docs."
KivPillButtonOptions levelPill(const QString& title)
{
    KivPillButtonOptions options;
    options.title = title;
    options.fill = KivTheme::white(0.08);
    options.edge = KivTheme::white(0.3);
    options.fontSize = 10;
    options.horizontalPadding = 13;
    options.height = 29;
    options.hoverScale = 1.035;
    options.explanation = QStringLiteral("Go back to ") + title + QStringLiteral(".");
    return options;
}

// The symbol size in the widget trail and the side of the square a chevron is painted in.
constexpr double chevronSize = 9;

// The current level reads as a heading to assistive technology.
QAccessibleInterface* headingFactory(const QString& className, QObject* object)
{
    // Qt passes the meta-object's class name, which includes the namespace, so this text must
    // change with the class or its namespace. Returning null for other names lets Qt go on to its
    // other factories.
    if (className == QLatin1String("quavelin::KivPathCurrentLabel") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Heading);
    return nullptr;
}

} // namespace

KivPathCurrentLabel::KivPathCurrentLabel(const QString& title, QWidget* parent) : QWidget(parent), m_title(title)
{
    // A static local is initialised once, so the factory is installed with the first label and not
    // again for later ones.
    static const bool installed = [] {
        QAccessible::installFactory(headingFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setAccessibleName(title);
    // The title is already stored by the initialiser list, so the hint can measure it. The title
    // has no setter, so the size never needs working out again.
    setFixedSize(sizeHint());
}

QSizeF KivPathCurrentLabel::sizeFor(const QString& title)
{
    // The 26 is the 13 of side inset that the face leaves left and right of the text. Rounding up
    // keeps the title from being cut: a text 40.2 wide gives 66.2, so 67.
    const QFontMetricsF fm(KivTheme::font(10, QFont::Bold));
    return {std::ceil(fm.horizontalAdvance(title) + 26), 29};
}

QSize KivPathCurrentLabel::sizeHint() const { return sizeFor(m_title).toSize(); }

void KivPathCurrentLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintFace(p, m_title, QRectF(rect()));
}

void KivPathCurrentLabel::paintFace(QPainter& p, const QString& title, const QRectF& r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath cap;
    cap.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(cap, KivTheme::orange);
    QPainterPath edge;
    // Half of a stroke falls outside its path. Moving the path in by 1 keeps the whole 2-wide edge
    // inside the capsule.
    const QRectF inner = r.adjusted(1, 1, -1, -1);
    edge.addRoundedRect(inner, inner.height() / 2, inner.height() / 2);
    p.strokePath(edge, QPen(KivTheme::orangeLight, 2));
    p.setFont(KivTheme::font(10, QFont::Bold));
    p.setPen(Qt::white);
    p.drawText(r.adjusted(13, 0, -13, 0), Qt::AlignCenter, title);
    p.restore();
}

KivPathBar::KivPathBar(const QString& backTitle, const QString& backHelp, std::function<void()> back,
                       std::vector<KivPathLevel> levels, QWidget* trailing, QWidget* parent)
    : QWidget(parent)
{
    // This height, the side margins of 8 and the spacing of 8 are repeated in the painted face;
    // change them in both places or the two forms drift apart.
    setFixedHeight(36);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(8);
    m_back = new KivPillButton(backPill(backTitle, backHelp), std::move(back), this);
    row->addWidget(m_back, 0, Qt::AlignVCenter);
    m_trail = new KivScrollingTrail(false, 33, this);
    row->addWidget(m_trail, 1, Qt::AlignVCenter);
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    // Comes last because it fills the trail, which must exist by then.
    setLevels(std::move(levels));
}

// Rebuilds the whole trail from the list. An empty list hands the trail no items and an empty ID.
void KivPathBar::setLevels(std::vector<KivPathLevel> levels)
{
    m_levels = std::move(levels);
    QList<QWidget*> items;
    QStringList titles;
    for (size_t i = 0; i < m_levels.size(); ++i) {
        const KivPathLevel& level = m_levels[i];
        titles << level.title;
        auto* chevron = new KivSymbolView(QStringLiteral("chevron.right"), chevronSize, QFont::Bold);
        chevron->setColor(KivTheme::white(0.45));
        items << chevron;
        // The last level becomes a label even when it has an action. With A (action), B (no
        // action) and C (action), only A becomes a pill.
        const bool last = i + 1 == m_levels.size();
        if (level.action && !last) {
            items << new KivPillButton(levelPill(level.title), level.action);
        } else {
            items << new KivPathCurrentLabel(level.title);
        }
    }
    m_trail->setItems(items);
    // The ID joins all titles, not just the last, so A/C and B/C count as different ends although
    // both finish in C.
    m_trail->setLastID(titles.join(QLatin1Char('/')));
}

// Walks x from left to right and adds two items per level, a chevron and then its pill or label,
// each centred on the bar's middle line. With the bar at 0 and a back pill 80 wide, the first
// chevron starts at 8 + 80 + 8 = 96.
QList<KivPathBarFace::Item> KivPathBarFace::layout(const QRectF& bounds) const
{
    QList<Item> items;
    const double mid = bounds.center().y();
    const QSizeF backSize = KivPillButton::naturalSize(backPill(backTitle, backHelp));
    double x = bounds.left() + 8 + backSize.width() + 8;
    for (size_t i = 0; i < levels.size(); ++i) {
        // The first chevron needs no spacing, as the gap behind the back pill is already in x.
        if (i > 0)
            x += KivScrollingTrail::spacing;
        items.push_back({Item::Kind::chevron, QRectF(x, mid - chevronSize / 2, chevronSize, chevronSize), int(i)});
        x += chevronSize + KivScrollingTrail::spacing;
        const bool last = i + 1 == levels.size();
        // The same choice as in the widget's setLevels; the two must stay alike.
        if (levels[i].action && !last) {
            const QSizeF size = KivPillButton::naturalSize(levelPill(levels[i].title));
            items.push_back({Item::Kind::pill, QRectF(x, mid - size.height() / 2, size.width(), size.height()), int(i)});
            x += size.width();
        } else {
            const QSizeF size = KivPathCurrentLabel::sizeFor(levels[i].title);
            items.push_back({Item::Kind::label, QRectF(x, mid - size.height() / 2, size.width(), size.height()), int(i)});
            x += size.width();
        }
    }
    // The trail keeps its last level in view: a trail too long for the bar
    // lies with its end at the bar's end.
    const double right = bounds.right() - 8;
    // In a bar 400 wide the trail may reach 392. If its last item ends at 452, every item moves by
    // -60, so a chevron at 96 lands at 36, behind the back pill. The callers deal with such items.
    if (!items.isEmpty() && items.last().rect.right() > right) {
        const double shift = right - items.last().rect.right();
        for (Item& item : items)
            item.rect.translate(shift, 0);
    }
    return items;
}

// The back pill is put first, and paint relies on that. Level pills follow only if they start at
// or after the trail's left end, so one slid under the back pill takes no clicks meant for it.
QList<KivDrawnButton> KivPathBarFace::controls(const QRectF& bounds) const
{
    QList<KivDrawnButton> out;
    const KivPillButtonOptions back = backPill(backTitle, backHelp);
    const QSizeF size = KivPillButton::naturalSize(back);
    out.push_back(KivPillButton::drawn(name + QStringLiteral("/back"), back,
                                       QRectF(bounds.left() + 8, bounds.center().y() - size.height() / 2, size.width(), size.height()),
                                       this->back));
    const double trailLeft = out.first().rect.right() + 8;
    for (const Item& item : layout(bounds))
        if (item.kind == Item::Kind::pill && item.rect.left() >= trailLeft)
            out.push_back(KivPillButton::drawn(name + QLatin1Char('/') + QString::number(item.level),
                                               levelPill(levels[size_t(item.level)].title), item.rect,
                                               levels[size_t(item.level)].action));
    return out;
}

void KivPathBarFace::paint(QPainter& p, const QRectF& bounds, KivDrawnControls& drawn) const
{
    const QList<KivDrawnButton> buttons = controls(bounds);
    // Painted before the clip is set, since the back pill lies outside the trail's area.
    drawn.paint(p, buttons.first());
    const double left = bounds.left() + 8 + KivPillButton::naturalSize(backPill(backTitle, backHelp)).width() + 8;
    const double right = bounds.right() - 8;
    p.save();
    // A bar narrower than its back pill would give a negative width, so it stops at zero.
    // Intersecting keeps a clip the caller has already set.
    p.setClipRect(QRectF(left, bounds.top(), std::max(0.0, right - left), bounds.height()), Qt::IntersectClip);
    for (const Item& item : layout(bounds)) {
        switch (item.kind) {
        case Item::Kind::chevron:
            SFSymbol::draw(p, QStringLiteral("chevron.right"), item.rect, KivTheme::white(0.45), QFont::Bold);
            break;
        case Item::Kind::label:
            KivPathCurrentLabel::paintFace(p, levels[size_t(item.level)].title, item.rect);
            break;
        case Item::Kind::pill: {
            // A pill pushed partly out of view is only drawn.
            const QString pill = name + QLatin1Char('/') + QString::number(item.level);
            // Matches by the name built in controls, so both places must form it alike. A pill
            // without a match gets its plain face.
            const auto live = std::find_if(buttons.begin(), buttons.end(), [&](const KivDrawnButton& b) { return b.name == pill; });
            if (live != buttons.end())
                drawn.paint(p, *live);
            else
                KivPillButton::paintFace(p, levelPill(levels[size_t(item.level)].title), item.rect);
            break;
        }
        }
    }
    p.restore();
}

} // namespace quavelin
