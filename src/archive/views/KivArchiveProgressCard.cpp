#include "archive/views/KivArchiveProgressCard.h"

#include "ui/KivTheme.h"
#include "ui/SFSymbol.h"

#include <QApplication>
#include <QCursor>
#include <QEasingCurve>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolTip>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace quavelin {

namespace {

using Job = KivArchiveCenter::Job;
using Kind = KivArchiveCenter::State::Kind;

const QColor cancelFill(52, 56, 62);

QFont themeFont(double px, QFont::Weight weight)
{
    QFont f(QStringLiteral("Inter"));
    f.setPixelSize(int(std::lround(px)));
    f.setWeight(weight);
    return f;
}

QFont titleFont() { return themeFont(13, QFont::Bold); }
QFont stateFont() { return themeFont(11, QFont::Normal); }

QColor withAlpha(QColor c, double a)
{
    c.setAlphaF(float(a));
    return c;
}

// Lines of text broken to a width, at most `limit` lines (0: no limit).
QStringList wrap(const QString& text, const QFont& f, double width, int limit)
{
    QStringList out;
    QTextLayout layout(text, f);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        out << text.mid(line.textStart(), line.textLength()).trimmed();
        if (limit > 0 && out.size() == limit)
            break;
    }
    layout.endLayout();
    if (limit > 0 && out.size() == limit) {
        const QString rest = text.mid(text.indexOf(out.last()));
        out.last() = QFontMetricsF(f).elidedText(rest, Qt::ElideRight, width);
    }
    return out;
}

double pillWidth()
{
    const QFontMetricsF fm(stateFont());
    return 12 + 13 + 4 + fm.horizontalAdvance(QStringLiteral("Cancel")) + 12;
}

double textWidth(bool active)
{
    const double inner = KivArchiveProgressCardView::cardWidth - 2 * KivArchiveProgressCardView::cardPadding - 20;
    return inner - 26 - 12 - (active ? 12 + pillWidth() : 0);
}

double stateHeight(const Job& job)
{
    if (job.state.kind == Kind::running)
        return 5;
    const QFontMetricsF fm(stateFont());
    const auto text = KivArchiveProgressCardView::stateLine(job);
    const int limit = job.state.kind == Kind::failed ? 2 : (job.state.kind == Kind::done ? 1 : 0);
    return fm.lineSpacing() * std::max<qsizetype>(1, wrap(text.value_or(QString()), stateFont(), textWidth(job.isActive()), limit).size());
}

double rowHeight(const Job& job)
{
    const double text = QFontMetricsF(titleFont()).height() + 5 + stateHeight(job);
    return std::max({26.0, job.isActive() ? 32.0 : 0.0, text}) + 20;
}

} // namespace

// ---- View

KivArchiveProgressCardView::KivArchiveProgressCardView(KivArchiveCenter* center, QWidget* parent)
    : QWidget(parent), m_center(center)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    if (center)
        connect(center, &KivArchiveCenter::jobsChanged, this, [this] {
            updateGeometry();
            update();
        });
    // The finished rows' 1.5 s window and the bars advance without any change to the center.
    m_redraw = MainQueue::shared().every(0.25, this, [this] { update(); });
}

void KivArchiveProgressCardView::setAppearance(double a)
{
    m_appear = std::clamp(a, 0.0, 1.0);
    update();
}

void KivArchiveProgressCardView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_appearAnimation || m_appear >= 1)
        return;
    m_appearAnimation = new QVariantAnimation(this);
    m_appearAnimation->setStartValue(0.0);
    m_appearAnimation->setEndValue(1.0);
    m_appearAnimation->setDuration(420);
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.37, 0), QPointF(0.63, 1), QPointF(1, 1));
    m_appearAnimation->setEasingCurve(curve);
    connect(m_appearAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setAppearance(v.toDouble()); });
    m_appearAnimation->start();
}

QList<Job> KivArchiveProgressCardView::rows(const QList<Job>& jobs, const QDateTime& now)
{
    QList<Job> out;
    for (const Job& j : jobs)
        if (j.isActive() || (j.finished && j.finished->msecsTo(now) < 1500))
            out << j;
    std::reverse(out.begin(), out.end());
    return out;
}

QString KivArchiveProgressCardView::titleLine(const Job& job)
{
    return (job.making ? job.title : QStringLiteral("Unpacking")) + QStringLiteral(": ") + job.detail;
}

std::optional<QString> KivArchiveProgressCardView::stateLine(const Job& job)
{
    switch (job.state.kind) {
    case Kind::queued: return QStringLiteral("Waiting for a free slot");
    case Kind::running: return std::nullopt;
    case Kind::done: return job.result ? QFileInfo(*job.result).fileName() : QStringLiteral("Done");
    case Kind::failed: return job.state.message;
    case Kind::cancelled: return QStringLiteral("Cancelled");
    }
    return std::nullopt;
}

KivArchiveProgressCardView::Layout KivArchiveProgressCardView::layout() const
{
    Layout l;
    const QList<Job> all = m_center ? rows(m_center->jobs(), now()) : QList<Job>{};
    const double x = outerPadding;
    double y = outerPadding + cardPadding;
    y += QFontMetricsF(themeFont(13, QFont::Black)).height();
    const double inner = cardWidth - 2 * cardPadding;
    for (qsizetype i = 0; i < std::min<qsizetype>(all.size(), maxRows); ++i) {
        y += 10;
        const double h = rowHeight(all[i]);
        const QRectF r(x + cardPadding, y, inner, h);
        l.rows << qMakePair(all[i], r);
        if (all[i].isActive()) {
            const double w = pillWidth();
            l.buttons << qMakePair(all[i].id, QRectF(r.right() - 10 - w, r.center().y() - 16, w, 32));
        }
        y += h;
    }
    if (all.size() > maxRows) {
        l.hidden = int(all.size() - maxRows);
        y += 10;
        const double h = QFontMetricsF(stateFont()).height();
        l.overflow = QRectF(x + cardPadding, y, inner, h);
        y += h;
    }
    y += cardPadding;
    l.card = QRectF(x, outerPadding, cardWidth, y - outerPadding);
    return l;
}

QSize KivArchiveProgressCardView::sizeHint() const
{
    const Layout l = layout();
    return QSize(int(cardWidth + 2 * outerPadding), int(std::ceil(l.card.bottom() + outerPadding)));
}

QList<QPair<QUuid, QRectF>> KivArchiveProgressCardView::cancelButtons() const { return layout().buttons; }

void KivArchiveProgressCardView::paintEvent(QPaintEvent*)
{
    const Layout l = layout();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_appear);
    const double scale = 0.94 + 0.06 * m_appear;
    const QPointF c = l.card.center();
    p.translate(c);
    p.scale(scale, scale);
    p.translate(-c);

    // The glass card: a dark frosted rounded rectangle outlined in the accent.
    QPainterPath card;
    card.addRoundedRect(l.card, 30, 30);
    p.fillPath(card, QColor(28, 28, 30, 236));
    p.setPen(QPen(withAlpha(KivTheme::orange, 0.78), 2));
    p.drawPath(card);

    // Header
    const double hx = l.card.left() + cardPadding;
    const double hy = l.card.top() + cardPadding;
    const double headerH = QFontMetricsF(themeFont(13, QFont::Black)).height();
    SFSymbol::draw(p, QStringLiteral("archivebox.fill"), QRectF(hx, hy + (headerH - 13) / 2, 13, 13), KivTheme::orange);
    p.setFont(themeFont(13, QFont::Black));
    p.setPen(Qt::white);
    p.drawText(QRectF(hx + 13 + 8, hy, 300, headerH), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("KivArchive"));

    for (const auto& [job, r] : l.rows)
        paintRow(p, job, r);
    if (l.overflow) {
        p.setFont(stateFont());
        p.setPen(KivTheme::white(0.65));
        p.drawText(*l.overflow, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("and %1 more waiting").arg(l.hidden));
    }
}

void KivArchiveProgressCardView::paintRow(QPainter& p, const Job& job, const QRectF& r) const
{
    QPainterPath shape;
    shape.addRoundedRect(r, 16, 16);
    p.fillPath(shape, KivTheme::white(0.05));
    p.setPen(QPen(KivTheme::white(0.14), 1));
    p.drawPath(shape);

    const double seconds = double(QDateTime::currentMSecsSinceEpoch() % 100000) / 1000.0;
    // The state mark
    const QRectF mark(r.left() + 10, r.center().y() - 13, 26, 26);
    if (job.isActive()) {
        const QRectF ring = mark.adjusted(1.5, 1.5, -1.5, -1.5);
        p.setPen(QPen(withAlpha(KivTheme::gold, 0.25), 3));
        p.drawEllipse(ring);
        QPen arc(KivTheme::gold, 3);
        arc.setCapStyle(Qt::RoundCap);
        p.setPen(arc);
        const int start = int(-std::fmod(seconds * 360.0, 360.0) * 16);
        p.drawArc(ring, start, 90 * 16);
    } else {
        const bool ok = job.state.kind == Kind::done;
        SFSymbol::draw(p, ok ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("xmark.circle.fill"),
                       mark.adjusted(2, 2, -2, -2), ok ? KivTheme::green : KivTheme::red);
    }

    // The texts
    const double tx = mark.right() + 12;
    const double tw = textWidth(job.isActive());
    const QFontMetricsF tf(titleFont());
    const double textH = tf.height() + 5 + stateHeight(job);
    double ty = r.center().y() - textH / 2;
    p.setFont(titleFont());
    p.setPen(Qt::white);
    p.drawText(QRectF(tx, ty, tw, tf.height()), Qt::AlignLeft | Qt::AlignVCenter, tf.elidedText(titleLine(job), Qt::ElideMiddle, tw));
    ty += tf.height() + 5;

    if (job.state.kind == Kind::running) {
        const QRectF track(tx, ty, tw, 5);
        QPainterPath t;
        t.addRoundedRect(track, 2.5, 2.5);
        p.fillPath(t, KivTheme::white(0.14));
        QRectF fill = track;
        if (job.progress && *job.progress > 0) {
            fill.setWidth(track.width() * std::min(1.0, *job.progress));
        } else {
            // Without a fraction the bar is indeterminate: a segment that sweeps across.
            const double phase = std::fmod(seconds / 1.2, 1.0);
            fill = QRectF(track.left() + (track.width() * 1.3) * phase - track.width() * 0.3, track.top(), track.width() * 0.3, 5)
                       .intersected(track);
        }
        QPainterPath f;
        f.addRoundedRect(fill, 2.5, 2.5);
        p.fillPath(f, KivTheme::gold);
    } else {
        const QString text = stateLine(job).value_or(QString());
        QColor color = KivTheme::white(0.65);
        int limit = 0;
        if (job.state.kind == Kind::done) {
            color = KivTheme::white(0.75);
            limit = 1;
        } else if (job.state.kind == Kind::failed) {
            color = KivTheme::red;
            limit = 2;
        }
        p.setFont(stateFont());
        p.setPen(color);
        const double lh = QFontMetricsF(stateFont()).lineSpacing();
        for (const QString& line : wrap(text, stateFont(), tw, limit)) {
            p.drawText(QRectF(tx, ty, tw, lh), Qt::AlignLeft | Qt::AlignVCenter, line);
            ty += lh;
        }
    }

    // The Cancel pill
    if (job.isActive()) {
        const double w = pillWidth();
        const QRectF pill(r.right() - 10 - w, r.center().y() - 16, w, 32);
        QPainterPath capsule;
        capsule.addRoundedRect(pill, 16, 16);
        p.fillPath(capsule, cancelFill);
        p.setPen(QPen(withAlpha(KivTheme::red, 0.75), 1));
        p.drawPath(capsule);
        SFSymbol::draw(p, QStringLiteral("xmark"), QRectF(pill.left() + 12, pill.center().y() - 6.5, 13, 13), Qt::white);
        p.setFont(stateFont());
        p.setPen(Qt::white);
        p.drawText(QRectF(pill.left() + 12 + 13 + 4, pill.top(), w, 32), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Cancel"));
    }
}

void KivArchiveProgressCardView::mousePressEvent(QMouseEvent* event)
{
    for (const auto& [id, rect] : layout().buttons) {
        if (rect.contains(event->position()) && m_center) {
            m_center->cancel(id);
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

bool KivArchiveProgressCardView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        for (const auto& [id, rect] : layout().buttons) {
            if (rect.contains(help->pos())) {
                QToolTip::showText(help->globalPos(), QString::fromLatin1(cancelHelp), this);
                return true;
            }
        }
        QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

// ---- Card

KivArchiveProgressCard& KivArchiveProgressCard::shared()
{
    static KivArchiveProgressCard* card = new KivArchiveProgressCard();
    return *card;
}

KivArchiveProgressCard::~KivArchiveProgressCard() { delete m_panel; }

void KivArchiveProgressCard::attach(KivArchiveCenter* center)
{
    if (m_center)
        disconnect(m_center, nullptr, this, nullptr);
    m_center = center;
    if (center)
        connect(center, &KivArchiveCenter::jobsChanged, this, &KivArchiveProgressCard::refresh);
}

void KivArchiveProgressCard::refresh()
{
    const bool active = m_center && std::any_of(m_center->jobs().begin(), m_center->jobs().end(), [](const Job& j) { return j.isActive(); });
    if (active) {
        m_hideWork.cancel();
        show();
        place();
        return;
    }
    if (m_panel && !m_hideWork.isPending()) {
        m_hideWork = MainQueue::shared().after(1.2, this, [this] { hide(); });
    }
    place();
}

void KivArchiveProgressCard::show()
{
    if (m_panel)
        return;
    auto* panel = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setAttribute(Qt::WA_TranslucentBackground);
    panel->setObjectName(QStringLiteral("KivArchiveProgressCard"));
    auto* host = new KivArchiveProgressCardView(m_center, panel);
    auto* box = new QVBoxLayout(panel);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(host);
    m_panel = panel;
    m_host = host;
    place();
    panel->show();
    m_sizer = MainQueue::shared().every(0.1, this, [this] {
        if (m_panel && m_host)
            place();
    });
}

void KivArchiveProgressCard::hide()
{
    m_hideWork.cancel();
    m_sizer.cancel();
    if (!m_panel)
        return;
    // The old panel fades on its own; a new card may come up beside it meanwhile.
    QWidget* old = m_panel;
    m_panel.clear();
    m_host.clear();
    auto* fade = new QVariantAnimation(old);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    fade->setDuration(260);
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.37, 0), QPointF(0.63, 1), QPointF(1, 1));
    fade->setEasingCurve(curve);
    connect(fade, &QVariantAnimation::valueChanged, old, [old](const QVariant& v) { old->setWindowOpacity(v.toDouble()); });
    connect(fade, &QVariantAnimation::finished, old, [old] {
        old->hide();
        old->deleteLater();
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

QRectF KivArchiveProgressCard::frameFor(QSizeF size, const std::optional<ScreenInfo>& screen)
{
    const QRectF visible = screen ? screen->visibleFrame : QRectF();
    const double x = visible.center().x() - size.width() / 2;
    const double y = visible.top() + visible.height() - 90 - size.height();
    return {x, y, size.width(), size.height()};
}

void KivArchiveProgressCard::place()
{
    if (!m_panel || !m_host)
        return;
    Screens& screens = Screens::shared();
    const QPointF pointer = pointerLocation ? pointerLocation() : screens.geometry().fromQt(QPointF(QCursor::pos()));
    std::optional<ScreenInfo> screen = screens.screenContaining(pointer);
    if (!screen)
        screen = screens.mainScreen();
    const QRect qt = screens.geometry().toQt(frameFor(m_host->sizeHint(), screen)).toRect();
    if (m_panel->geometry() != qt)
        m_panel->setGeometry(qt);
}

} // namespace quavelin
