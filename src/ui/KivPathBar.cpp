#include "ui/KivPathBar.h"

#include "ui/KivPillButton.h"
#include "ui/KivScrollingTrail.h"
#include "ui/KivTheme.h"
#include "ui/SFSymbol.h"

#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quavelin {

namespace {

// The current level reads as a heading to assistive technology.
QAccessibleInterface* headingFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("quavelin::KivPathCurrentLabel") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Heading);
    return nullptr;
}

} // namespace

KivPathCurrentLabel::KivPathCurrentLabel(const QString& title, QWidget* parent) : QWidget(parent), m_title(title)
{
    static const bool installed = [] {
        QAccessible::installFactory(headingFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setAccessibleName(title);
    setFixedSize(sizeHint());
}

QSize KivPathCurrentLabel::sizeHint() const
{
    const QFontMetricsF fm(KivTheme::font(10, QFont::Bold));
    return {int(std::ceil(fm.horizontalAdvance(m_title) + 26)), 29};
}

void KivPathCurrentLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    QPainterPath cap;
    cap.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(cap, KivTheme::orange);
    QPainterPath edge;
    const QRectF inner = r.adjusted(1, 1, -1, -1);
    edge.addRoundedRect(inner, inner.height() / 2, inner.height() / 2);
    p.strokePath(edge, QPen(KivTheme::orangeLight, 2));
    p.setFont(KivTheme::font(10, QFont::Bold));
    p.setPen(Qt::white);
    p.drawText(r.adjusted(13, 0, -13, 0), Qt::AlignCenter, m_title);
}

KivPathBar::KivPathBar(const QString& backTitle, const QString& backHelp, std::function<void()> back,
                       std::vector<KivPathLevel> levels, QWidget* trailing, QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(36);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(8);
    KivPillButtonOptions options;
    options.title = backTitle;
    options.icon = QStringLiteral("arrow.left");
    options.fill = KivTheme::withOpacity(KivTheme::blue, 0.24);
    options.edge = KivTheme::blueEdge;
    options.fontSize = 10;
    options.horizontalPadding = 12;
    options.height = 29;
    options.hoverScale = 1.035;
    options.explanation = backHelp;
    m_back = new KivPillButton(options, std::move(back), this);
    row->addWidget(m_back, 0, Qt::AlignVCenter);
    m_trail = new KivScrollingTrail(false, 33, this);
    row->addWidget(m_trail, 1, Qt::AlignVCenter);
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    setLevels(std::move(levels));
}

void KivPathBar::setLevels(std::vector<KivPathLevel> levels)
{
    m_levels = std::move(levels);
    QList<QWidget*> items;
    QStringList titles;
    for (size_t i = 0; i < m_levels.size(); ++i) {
        const KivPathLevel& level = m_levels[i];
        titles << level.title;
        auto* chevron = new KivSymbolView(QStringLiteral("chevron.right"), 9, QFont::Bold);
        chevron->setColor(KivTheme::white(0.45));
        items << chevron;
        const bool last = i + 1 == m_levels.size();
        if (level.action && !last) {
            KivPillButtonOptions options;
            options.title = level.title;
            options.fill = KivTheme::white(0.08);
            options.edge = KivTheme::white(0.3);
            options.fontSize = 10;
            options.horizontalPadding = 13;
            options.height = 29;
            options.hoverScale = 1.035;
            options.explanation = QStringLiteral("Go back to ") + level.title + QStringLiteral(".");
            items << new KivPillButton(options, level.action);
        } else {
            items << new KivPathCurrentLabel(level.title);
        }
    }
    m_trail->setItems(items);
    m_trail->setLastID(titles.join(QLatin1Char('/')));
}

} // namespace quavelin
