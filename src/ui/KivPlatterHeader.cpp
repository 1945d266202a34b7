/*
 * Builds title rows with an icon beside them, and the rounded sheet that dialogs stand on. The
 * sheet holds one content widget and takes its height from it unless a fixed height is given; it
 * watches the content's layout requests through an event filter and measures and centres it anew.
 * The dialog header and the sheet also have static painting functions for views that draw them
 * without widgets. Those repeat the sizes, fonts and colours of the widget forms, so a change to
 * one form belongs in the other too.
 */
#include "ui/KivPlatterHeader.h"

#include "ui/KivBlur.h"
#include "ui/KivCard.h"
#include "ui/KivLabel.h"
#include "ui/KivSurfaceEffect.h"
#include "ui/KivTheme.h"
#include "ui/SFSymbol.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace quavelin {

namespace {

// Limits the radius to half of each side, so a small box gets round ends: 200 by 20 with radius 16
// uses 10.
QPainterPath rounded(const QRectF& r, double radius)
{
    QPainterPath p;
    const double rr = std::min({radius, r.width() / 2, r.height() / 2});
    p.addRoundedRect(r, rr, rr);
    return p;
}

// A tile drawn by a function, at a fixed size.
class Tile : public QWidget {
public:
    // Keeps the paint function for the widget's whole life and calls it without a check, so it
    // must not be empty. Mouse events pass through to what lies beneath.
    Tile(double size, std::function<void(QPainter&, const QRectF&)> paint, QWidget* parent)
        : QWidget(parent), m_paint(std::move(paint))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        const int side = int(std::ceil(size));
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        m_paint(p, QRectF(rect()));
    }

private:
    std::function<void(QPainter&, const QRectF&)> m_paint;
};

// The edge is painted last, over the tint. Its path lies 1 further in with radius 15 instead of
// 16, so the 2-wide stroke stays inside the tile and follows its corners.
void paintDialogTile(QPainter& p, const QRectF& r, const QString& icon, const QColor& accent)
{
    p.fillPath(rounded(r, 16), KivTheme::withOpacity(accent, 0.14));
    QRectF s(0, 0, 23, 23);
    s.moveCenter(r.center());
    SFSymbol::draw(p, icon, s, accent, QFont::DemiBold);
    p.strokePath(rounded(r.adjusted(1, 1, -1, -1), 15), QPen(KivTheme::withOpacity(accent, 0.82), 2));
}

} // namespace

KivPlatterIcon::KivPlatterIcon(const QString& symbol, const QColor& tint, std::optional<QColor> symbolColor, double size, QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_tint(tint), m_symbolColor(symbolColor), m_size(size)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A widget has whole-number sides, so 30.5 becomes 31, while painting still uses the exact
    // size.
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
}

// A colour given by the caller wins. Otherwise the symbol takes the tint, except that a blue tint
// uses the blue edge colour.
QColor KivPlatterIcon::symbolColor() const
{
    if (m_symbolColor)
        return *m_symbolColor;
    return m_tint == KivTheme::blue ? KivTheme::blueEdge : m_tint;
}

void KivPlatterIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything scales with the size: at 32 the corner radius is 8.96 and the symbol is 16 wide,
    // centred.
    const QRectF r(0, 0, m_size, m_size);
    p.fillPath(rounded(r, m_size * 0.28), KivTheme::withOpacity(m_tint, 0.22));
    QRectF s(0, 0, m_size * 0.5, m_size * 0.5);
    s.moveCenter(r.center());
    SFSymbol::draw(p, m_symbol, s, symbolColor(), QFont::DemiBold);
}

KivPlatterHeader::KivPlatterHeader(const QString& symbol, const QString& title, std::optional<QString> subtitle, const QColor& tint,
                                   double titleSize, QWidget* trailing, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(11);
    m_icon = new KivPlatterIcon(symbol, tint, std::nullopt, 32, this);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    m_title = new KivLabel(title, KivTheme::font(titleSize, QFont::Bold), Qt::white, this);
    // Ignoring the title's own width lets the column shrink below it, so a long title can't force
    // the header wider.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    column->addWidget(m_title);
    if (subtitle) {
        m_subtitle = new KivLabel(*subtitle, KivTheme::font(10.5, QFont::Normal), KivTheme::white(0.64), this);
        m_subtitle->setWraps(true);
        column->addWidget(m_subtitle);
    }
    row->addLayout(column, 1);
    if (trailing) {
        // The header becomes the parent, so the trailing widget is destroyed with it.
        trailing->setParent(this);
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    }
}

// With a height the sheet is fixed in both directions; without one, only the width is fixed and
// the height comes from the content.
KivDialogFoundation::KivDialogFoundation(double width, std::optional<double> height, const QColor& accent, QWidget* content,
                                         QWidget* parent)
    : QWidget(parent), m_accent(accent), m_width(width), m_height(height)
{
    setFixedWidth(int(std::ceil(width)));
    if (height)
        setFixedHeight(int(std::ceil(*height)));
    QSizePolicy policy(QSizePolicy::Fixed, height ? QSizePolicy::Fixed : QSizePolicy::Preferred);
    // Layouts ask for a height for the given width only when this is set, which wrapped text
    // inside needs. A fixed height has no use for it.
    policy.setHeightForWidth(!height);
    setSizePolicy(policy);
    // Everything inside that sets no colour of its own is white.
    QPalette pal = palette();
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(role, Qt::white);
    setPalette(pal);
    if (content)
        setContent(content);
    // The outline is built from the size passed in, so the shadow has the sheet's own shape at any
    // size. The shadow's numbers are repeated in paintSheet.
    KivBakedShadow{0.38, 24, 12, Qt::black}.attach(this, [](QSizeF size) { return rounded(QRectF(QPointF(), size), cornerRadius); });
}

// Takes over the new content and disposes of the old. Null is allowed and leaves an empty sheet,
// which without a fixed height is just twice the padding high.
void KivDialogFoundation::setContent(QWidget* content)
{
    if (m_content) {
        m_content->removeEventFilter(this);
        // Deletion waits for the event loop, so the old content may still be running one of its
        // own handlers when it is replaced.
        m_content->deleteLater();
    }
    m_content = content;
    if (content) {
        content->setParent(this);
        content->installEventFilter(this);
        // Changing a widget's parent hides it, so it must be shown again.
        content->show();
    }
    layoutContent();
    updateGeometry();
}

// Content whose height depends on its width is asked for that width; other content gives its size
// hint. No content counts as zero.
double KivDialogFoundation::contentHeight(double width) const
{
    if (!m_content)
        return 0;
    return m_content->hasHeightForWidth() ? m_content->heightForWidth(int(width)) : m_content->sizeHint().height();
}

QSize KivDialogFoundation::sizeHint() const
{
    const int w = int(std::ceil(m_width));
    return {w, heightForWidth(w)};
}

// A fixed height ignores the width. Otherwise the padding is taken off the width before measuring
// and added to the height afterwards, so content 100 high gives 100 plus twice the padding.
int KivDialogFoundation::heightForWidth(int width) const
{
    if (m_height)
        return int(std::ceil(*m_height));
    return int(std::ceil(contentHeight(width - 2 * padding) + 2 * padding));
}

void KivDialogFoundation::layoutContent()
{
    if (!m_content)
        return;
    const double w = width() - 2 * padding;
    const double h = contentHeight(w);
    // Centred in the room inside the padding; what does not fit is clipped.
    const double room = height() - 2 * padding;
    // The offset goes negative when the content is too tall: with room for 200 and a content of
    // 260 it is -30, so 30 sticks out at each end of the room.
    m_content->setGeometry(QRectF(padding, padding + (room - h) / 2, w, h).toAlignedRect());
}

// Reacts when the content's layout has changed. A parent's layout learns of it through
// updateGeometry, but a sheet that is its own window has none and must resize itself. The resize
// comes before layoutContent, which reads the current height. Returning false lets the content
// handle the event as well.
bool KivDialogFoundation::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_content && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        if (!m_height && isWindow())
            resize(width(), heightForWidth(width()));
        layoutContent();
    }
    return false;
}

void KivDialogFoundation::resizeEvent(QResizeEvent*)
{
    // Both the content's place and the clip depend on the size, so both are renewed here.
    layoutContent();
    // No content draws over the rounded corners.
    KivSurfaceEffect::of(this)->setClip(rounded(QRectF(rect()), cornerRadius));
}

void KivDialogFoundation::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    p.fillPath(rounded(r, cornerRadius), KivTheme::bg0);
    // Path and radius both shrink by 1, which keeps the 2-wide edge inside the sheet and parallel
    // to its corners.
    p.strokePath(rounded(r.adjusted(1, 1, -1, -1), cornerRadius - 1), QPen(KivTheme::withOpacity(m_accent, 0.78), 2));
}

// Paints the shadow first, as the sheet must cover its middle. The cache belongs to the caller,
// who should keep it between paints for it to be of use.
void KivDialogFoundation::paintSheet(QPainter& p, const QRectF& r, const QColor& accent, KivBakedShadowCache& shadow)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    shadow.paint(p, KivBakedShadow{0.38, 24, 12, Qt::black}, rounded(r, cornerRadius));
    p.fillPath(rounded(r, cornerRadius), KivTheme::bg0);
    p.strokePath(rounded(r.adjusted(1, 1, -1, -1), cornerRadius - 1), QPen(KivTheme::withOpacity(accent, 0.78), 2));
    p.restore();
}

KivDialogHeader::KivDialogHeader(const QString& icon, const QString& title, std::optional<QString> subtitle, const QColor& accent,
                                 QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    // The icon and accent are captured by value, because the tile paints long after the
    // constructor's arguments are gone.
    auto* tile = new Tile(
        52, [icon, accent](QPainter& p, const QRectF& r) { paintDialogTile(p, r, icon, accent); }, this);
    row->addWidget(tile, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    m_title = new KivLabel(title, KivTheme::font(20, QFont::ExtraBold), QColor(), this);
    m_title->setWraps(true);
    column->addWidget(m_title);
    if (subtitle) {
        m_subtitle = new KivLabel(*subtitle, KivTheme::font(12, QFont::Medium), KivTheme::white(0.68), this);
        m_subtitle->setWraps(true);
        column->addWidget(m_subtitle);
    }
    row->addLayout(column, 1);
}

// Measures the header and, given a painter, draws it; a null painter only returns the height, so a
// caller can reserve room first. The taller of tile and text sets the height and the other is
// centred. With a title 24 and a subtitle 30 high, the text is 24 + 4 + 30 = 58 and the tile moves
// down by 3; a title of 24 alone gives 52 and starts at 14.
double KivDialogHeader::paintFace(QPainter* p, const QPointF& topLeft, double width, const QString& icon, const QString& title,
                                  const std::optional<QString>& subtitle, const QColor& accent)
{
    const QFont titleFont = KivTheme::font(20, QFont::ExtraBold);
    const QFont subtitleFont = KivTheme::font(12, QFont::Medium);
    const double textX = topLeft.x() + 52 + 14;
    // At least 1, so that wrapping has a positive width even when the header is narrower than the
    // tile and its gap.
    const double textWidth = std::max(1.0, width - 52 - 14);
    // The huge height only means unlimited room; the box that comes back has the wrapped text's
    // real height.
    const QRectF titleBox = QFontMetricsF(titleFont).boundingRect(QRectF(0, 0, textWidth, 1e6), Qt::TextWordWrap, title);
    double textHeight = titleBox.height();
    QRectF subtitleBox;
    if (subtitle) {
        subtitleBox = QFontMetricsF(subtitleFont).boundingRect(QRectF(0, 0, textWidth, 1e6), Qt::TextWordWrap, *subtitle);
        textHeight += 4 + subtitleBox.height();
    }
    const double height = std::max(52.0, textHeight);
    if (p) {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        paintDialogTile(*p, QRectF(topLeft.x(), topLeft.y() + (height - 52) / 2, 52, 52), icon, accent);
        double y = topLeft.y() + (height - textHeight) / 2;
        p->setFont(titleFont);
        p->setPen(Qt::white);
        p->drawText(QRectF(textX, y, textWidth, titleBox.height()), Qt::TextWordWrap | Qt::AlignLeft, title);
        if (subtitle) {
            y += titleBox.height() + 4;
            p->setFont(subtitleFont);
            p->setPen(KivTheme::white(0.68));
            p->drawText(QRectF(textX, y, textWidth, subtitleBox.height()), Qt::TextWordWrap | Qt::AlignLeft, *subtitle);
        }
        p->restore();
    }
    return height;
}

} // namespace quavelin
