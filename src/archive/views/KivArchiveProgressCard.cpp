/*
 * Shows running archive jobs on a small floating card near the bottom of the screen that holds the
 * pointer. The center's jobsChanged signal drives the card's owner, which opens a panel while a
 * job is active and fades it out shortly after the last one ends. The view inside turns the
 * center's job list into rows and rebuilds them only when more than progress has changed. Placing
 * the panel first syncs the view and then fits the panel to the view's size hint, so rows must be
 * laid out before the frame is worked out. Timers cover what changes without a signal.
 */
#include "archive/views/KivArchiveProgressCard.h"

#include "shelf/KivDropPanel.h"
#include "ui/KivLabel.h"
#include "ui/KivPillButton.h"
#include "ui/KivPlatterHeader.h"
#include "ui/KivProgressRing.h"
#include "ui/KivSurfaceEffect.h"
#include "ui/KivTheme.h"
#include "ui/KivTooltipHost.h"
#include "ui/SFSymbol.h"
#include "ui/views/KivToastPieces.h"

#include <QCursor>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace quavelin {

namespace {

using Job = KivArchiveCenter::Job;
using Kind = KivArchiveCenter::State::Kind;

// These also enter the text width worked out in makeRow(), so the row's layout and that sum must
// go on using the same values.
constexpr double rowPadding = 10;
constexpr double markSide = 26;
constexpr double rowSpacing = 12;

QFont titleFont() { return KivTheme::font(13, QFont::Bold); }
QFont stateFont() { return KivTheme::font(11); }

const QEasingCurve& cardCurve()
{
    static const QEasingCurve curve = KivCurve::feedback(0.42).easing();
    return curve;
}

// The button's size hint is taken off the row's text width, so a longer title or wider padding
// here shortens the texts beside it.
KivPillButtonOptions cancelOptions()
{
    KivPillButtonOptions o;
    o.title = QStringLiteral("Cancel");
    o.icon = QStringLiteral("xmark");
    o.fill = QColor(52, 56, 62);
    o.edge = KivTheme::withOpacity(KivTheme::red, 0.75);
    o.fontSize = 11;
    o.horizontalPadding = 12;
    o.height = 32;
    o.hoverScale = 1.035;
    // fromLatin1 reads one character per byte, so cancelHelp has to stay within Latin-1.
    o.explanation = QString::fromLatin1(KivArchiveProgressCardView::cancelHelp);
    o.silent = true;
    return o;
}

// The lines of a text broken at a width, at most `limit` of them (0: no
// limit); a cut last line ends with an ellipsis.
QString limitLines(const QString& text, const QFont& font, double width, int limit)
{
    // Without a limit the text goes back unbroken, and the label does the wrapping itself.
    if (limit <= 0)
        return text;
    QStringList lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    int end = 0;
    // createLine() returns an invalid line once the text is used up, so the loop ends there or at
    // the limit, whichever comes first.
    for (QTextLine line = layout.createLine(); line.isValid() && lines.size() < limit; line = layout.createLine()) {
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
        // Counted in the original text, before trimming, so it can be compared with the text's
        // full length.
        end = line.textStart() + line.textLength();
    }
    layout.endLayout();
    // Text is left over when the last kept line ends before the text does: with a limit of 2 and
    // lines ending at 20 and 38 in a text of 50 characters, 38 is less than 50 and the second line
    // gets the ellipsis.
    if (end < text.size() && !lines.isEmpty())
        lines.last() = QFontMetricsF(font).elidedText(text.mid(text.lastIndexOf(lines.last())).trimmed(), Qt::ElideRight, width);
    return lines.join(QChar::LineSeparator);
}

// A row's surface: white at 5 % in a rounded shape outlined at 14 %.
class RowSurface : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The pen is 1 wide and centred on the path, so an inset of half a pixel keeps the whole
        // outline inside the widget.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        p.fillPath(shape, KivTheme::white(0.05));
        p.setPen(QPen(KivTheme::white(0.14), 1));
        p.drawPath(shape);
    }
};

std::optional<double> barFraction(const Job& job)
{
    // Progress above 1 is held there, so 1.2 draws a full bar, while 0.4 passes unchanged.
    if (job.progress && *job.progress > 0)
        return std::min(1.0, *job.progress);
    return std::nullopt; // not started yet: an indeterminate bar, never an empty one
}

} // namespace

// ---- View

KivArchiveProgressCardView::KivArchiveProgressCardView(KivArchiveCenter* center, QWidget* parent)
    : QWidget(parent), m_center(center)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(int(outerPadding), int(outerPadding), int(outerPadding), int(outerPadding));
    // Keeps the view at its layout's size hint, the same size that place() reads for the panel.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    auto* content = new QWidget;
    m_stack = new QVBoxLayout(content);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* symbol = new KivSymbolView(QStringLiteral("archivebox.fill"), 13, QFont::Bold);
    symbol->setColor(KivTheme::orange);
    header->addWidget(symbol);
    header->addWidget(new KivLabel(QStringLiteral("KivArchive"), KivTheme::font(13, QFont::Black), Qt::white));
    header->addStretch(1);
    m_stack->addLayout(header);
    // Stays last in the stack and marks the spot where sync() inserts the rows, even while it is
    // hidden.
    m_overflow = new KivLabel(QString(), stateFont(), KivTheme::white(0.65));
    m_overflow->hide();
    m_stack->addWidget(m_overflow);

    m_card = new KivDialogFoundation(cardWidth, std::nullopt, KivTheme::orange, content);
    outer->addWidget(m_card);
    m_opacity = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(m_opacity);
    KivTooltips::install(this);
    // Needs both the card and the opacity effect, so it comes after they are made. The view starts
    // out transparent until showEvent() runs the entrance.
    setAppearance(0);

    if (center)
        connect(center, &KivArchiveCenter::jobsChanged, this, &KivArchiveProgressCardView::sync);
    // The finished rows' 1.5 s window and the bars move on without any change to the center.
    m_redraw = MainQueue::shared().every(0.25, this, [this] { sync(); });
    // Builds the first rows now, so the size is right when the panel is first placed.
    sync();
}

// Drives the entrance: at 0.5 the card stands at 0.94 + 0.03 = 0.97 of its size and half of its
// opacity.
void KivArchiveProgressCardView::setAppearance(double a)
{
    m_appear = std::clamp(a, 0.0, 1.0);
    KivSurfaceEffect::of(m_card)->setTransform(KivSurfaceSlot::card, {0.94 + 0.06 * m_appear, 0, {}});
    applyOpacity();
}

void KivArchiveProgressCardView::setFade(double f)
{
    m_fade = std::clamp(f, 0.0, 1.0);
    applyOpacity();
}

// The two factors are multiplied, so a card that starts to fade during its entrance doesn't jump:
// 0.5 and 0.8 give 0.4.
void KivArchiveProgressCardView::applyOpacity() { m_opacity->setOpacity(m_appear * m_fade); }

void KivArchiveProgressCardView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget can be shown more than once. The animation is kept after it ends, so the entrance
    // runs a single time, and not at all if the appearance was already set to 1.
    if (m_appearAnimation || m_appear >= 1)
        return;
    m_appearAnimation = new QVariantAnimation(this);
    m_appearAnimation->setStartValue(0.0);
    m_appearAnimation->setEndValue(1.0);
    m_appearAnimation->setDuration(420);
    m_appearAnimation->setEasingCurve(cardCurve());
    connect(m_appearAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setAppearance(v.toDouble()); });
    m_appearAnimation->start();
}

// Picks the jobs worth a row: active ones, and those that ended less than 1500 ms before the given
// time, so one that ended 1.4 s ago is in and one at 1.5 s is out. The order is reversed, which
// puts the last job of the center's list on top.
QList<Job> KivArchiveProgressCardView::rows(const QList<Job>& jobs, const QDateTime& now)
{
    QList<Job> out;
    for (const Job& j : jobs)
        if (j.isActive() || (j.finished && j.finished->msecsTo(now) < 1500))
            out << j;
    std::reverse(out.begin(), out.end());
    return out;
}

// sync() also compares this text with the one a row was built from, so a new detail leads to new
// rows.
QString KivArchiveProgressCardView::titleLine(const Job& job)
{
    return (job.making ? job.title : QStringLiteral("Unpacking")) + QStringLiteral(": ") + job.detail;
}

// A running job has no text, because makeRow() draws a bar in that place. A finished one shows the
// file name of its result, or "Done" when there is none.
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

// Builds the widget for one job and notes its bar and Cancel button in the row, where sync() and
// cancelButtons() look for them. Both stay null when the job's state has no use for them. The
// widget has no parent until the caller adds it to the stack.
QWidget* KivArchiveProgressCardView::makeRow(const Job& job, Row& row)
{
    auto* surface = new RowSurface;
    auto* line = new QHBoxLayout(surface);
    line->setContentsMargins(int(rowPadding), int(rowPadding), int(rowPadding), int(rowPadding));
    line->setSpacing(int(rowSpacing));

    auto* mark = new QWidget;
    mark->setFixedSize(int(markSide), int(markSide));
    auto* markBox = new QHBoxLayout(mark);
    markBox->setContentsMargins(0, 0, 0, 0);
    if (job.isActive()) {
        markBox->addWidget(new KivProgressRing(KivTheme::gold, std::nullopt, markSide - 3), 0, Qt::AlignCenter);
    } else {
        // Failed and cancelled jobs share the red cross; the text beside it tells them apart.
        const bool done = job.state.kind == Kind::done;
        auto* symbol = new KivSymbolView(done ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("xmark.circle.fill"), 22, QFont::Bold);
        symbol->setColor(done ? KivTheme::green : KivTheme::red);
        markBox->addWidget(symbol, 0, Qt::AlignCenter);
    }
    line->addWidget(mark, 0, Qt::AlignVCenter);

    if (job.isActive()) {
        // The handler keeps the id and a guarded pointer, not the job: the job is a passing copy,
        // and the center may be gone by the time of the click.
        const QUuid id = job.id;
        QPointer<KivArchiveCenter> center = m_center;
        row.cancel = new KivPillButton(cancelOptions(), [center, id] {
            if (center)
                center->cancel(id);
        });
        row.cancel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // The row's width is the card's, so the text's is known before layout.
    const double textWidth = cardWidth - 2 * cardPadding - 2 * rowPadding - markSide - rowSpacing
        - (row.cancel ? rowSpacing + row.cancel->sizeHint().width() : 0);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(5);
    // Cut in the middle, so the start of the line and the end of a file name both stay readable.
    const QString title = QFontMetricsF(titleFont()).elidedText(titleLine(job), Qt::ElideMiddle, textWidth);
    texts->addWidget(new KivLabel(title, titleFont(), Qt::white));
    // A queued job is active too and has a ring and a Cancel button, but it takes the text branch,
    // as there is no progress to draw.
    if (job.state.kind == Kind::running) {
        row.bar = new KivProgressLine(barFraction(job), KivTheme::gold, KivTheme::white(0.14));
        row.bar->setFixedHeight(5);
        texts->addWidget(row.bar);
    } else {
        QColor color = KivTheme::white(0.65);
        int limit = 0;
        if (job.state.kind == Kind::done) {
            color = KivTheme::white(0.75);
            limit = 1;
        } else if (job.state.kind == Kind::failed) {
            color = KivTheme::red;
            limit = 2;
        }
        auto* state = new KivLabel(limitLines(stateLine(job).value_or(QString()), stateFont(), textWidth, limit), stateFont(), color);
        // A text limited to one line has already been cut to the width, so the label needn't wrap
        // it. With no limit, wrapping is left to the label.
        state->setWraps(limit != 1);
        texts->addWidget(state);
    }
    line->addLayout(texts, 1);
    if (row.cancel)
        line->addWidget(row.cancel, 0, Qt::AlignVCenter);
    return surface;
}

// Brings the rows in line with the center. It is called from the signal, from the timer and from
// place(), so the common case, where just the progress has moved, must stay cheap and keep the
// widgets alive.
void KivArchiveProgressCardView::sync()
{
    const QList<Job> visible = m_center ? rows(m_center->jobs(), now()) : QList<Job>{};
    const QList<Job> shown = visible.mid(0, maxRows);
    // Compares what a row's look depends on. Progress is left out on purpose, since it can be
    // updated in place.
    bool same = shown.size() == m_rows.size();
    for (qsizetype i = 0; same && i < shown.size(); ++i)
        same = shown[i].id == m_rows[i].id && shown[i].state == m_rows[i].state && shown[i].result == m_rows[i].result
            && titleLine(shown[i]) == m_rows[i].title;
    if (same) {
        for (qsizetype i = 0; i < shown.size(); ++i)
            if (m_rows[i].bar)
                m_rows[i].bar->setFraction(barFraction(shown[i]));
    } else {
        // Old rows go later: a row's own Cancel button may be what changed the list.
        for (Row& r : m_rows) {
            r.widget->hide();
            m_stack->removeWidget(r.widget);
            r.widget->deleteLater();
        }
        m_rows.clear();
        for (const Job& job : shown) {
            Row row{job.id, job.state, job.result, titleLine(job)};
            row.widget = makeRow(job, row);
            // The overflow label moves down with each insertion, so rows keep their order: with
            // the header at 0 and the label at 1, the first row goes in at 1 and the second at 2.
            m_stack->insertWidget(m_stack->indexOf(m_overflow), row.widget);
            // Shown now rather than by the layout's queued call, so that it counts in the size below.
            row.widget->show();
            m_rows << row;
        }
    }
    // Visibility is asked relative to this view, because isVisible() would be false while the view
    // itself is still hidden. On the first call the label has no text yet, so the comparison fails
    // and the layout is done once even without rows.
    const qsizetype more = visible.size() - shown.size();
    const QString overflow = QStringLiteral("and %1 more waiting").arg(more);
    // Progress ticks change only the bars: no layout to redo.
    if (same && overflow == m_overflow->text() && m_overflow->isVisibleTo(this) == (more > 0))
        return;
    m_overflow->setText(overflow);
    m_overflow->setVisible(more > 0);
    // Measured now, not when the posted layout requests arrive: the panel is fitted to this size.
    m_stack->activate();
    // Goes from the inside out: the card's size rests on the stack, and the view's on the card.
    // Invalidating drops the cached size hint, and activating applies the new fixed size.
    m_card->updateGeometry();
    layout()->invalidate();
    layout()->activate();
}

// Syncs first, so the rectangles belong to the rows of this moment. They are in the view's own
// coordinates, and rows without a Cancel button are left out.
QList<QPair<QUuid, QRectF>> KivArchiveProgressCardView::cancelButtons()
{
    sync();
    QList<QPair<QUuid, QRectF>> out;
    for (const Row& r : std::as_const(m_rows))
        if (r.cancel)
            out << qMakePair(r.id, QRectF(QPointF(r.cancel->mapTo(this, QPoint(0, 0))), QSizeF(r.cancel->size())));
    return out;
}

// ---- Card

KivArchiveProgressCard& KivArchiveProgressCard::shared()
{
    // Held by pointer and not deleted at exit, so no widget is destroyed after the application
    // object is gone.
    static KivArchiveProgressCard* card = new KivArchiveProgressCard();
    return *card;
}

// Takes the view with it, as the panel is its parent. A panel that is already fading is no longer
// in m_panel and deletes itself.
KivArchiveProgressCard::~KivArchiveProgressCard() { delete m_panel; }

void KivArchiveProgressCard::attach(KivArchiveCenter* center)
{
    // The old center must be let go first, or its changes would still refresh the card. Passing
    // null just detaches.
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
        // A job that starts during the delay keeps the present panel on screen.
        m_hideWork.cancel();
        show();
        place();
        return;
    }
    // Set once, so later changes during the delay don't push the hiding back. The delay and the
    // fade take 1.2 + 0.26 = 1.46 s, just under the 1.5 s a finished row stays listed, so the last
    // result remains visible as the card goes.
    if (m_panel && !m_hideWork.isPending())
        m_hideWork = MainQueue::shared().after(1.2, this, [this] { hide(); });
    place();
}

void KivArchiveProgressCard::show()
{
    if (m_panel)
        return;
    auto* panel = new KivDropPanel(nullptr);
    panel->setObjectName(QStringLiteral("KivArchiveProgressCard"));
    // The view sizes itself to its rows; the panel follows it in place().
    auto* host = new KivArchiveProgressCardView(m_center, panel);
    m_panel = panel;
    m_host = host;
    // Placed before it comes to the front, so it doesn't flash up at another spot or size.
    place();
    panel->orderFront();
    // Follows changes that come without a signal, such as the pointer moving to another screen or
    // a finished row running out of time.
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
    KivDropPanel* old = m_panel;
    QPointer<KivArchiveProgressCardView> view = m_host;
    // Cleared before the fade starts, so show() sees no panel and can build a new one at once.
    m_panel.clear();
    m_host.clear();
    // Belongs to the old panel, so it can't outlive what it fades.
    auto* fade = new QVariantAnimation(old);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    fade->setDuration(260);
    fade->setEasingCurve(KivCurve::feedback(0.26).easing());
    connect(fade, &QVariantAnimation::valueChanged, old, [view](const QVariant& v) {
        if (view)
            view->setFade(v.toDouble());
    });
    // This runs inside a signal from the panel's own child, so the panel is deleted later, not
    // here.
    connect(fade, &QVariantAnimation::finished, old, [old] {
        old->orderOut();
        old->deleteLater();
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// Centres the card and leaves 90 below it. A size of 400 × 120 in a visible frame of 1440 × 875 at
// (0, 25) gives x = 720 - 200 = 520 and y = 25 + 875 - 90 - 120 = 690. The size includes the
// view's outer padding, so the drawn card sits a little higher. Without a screen it counts from an
// empty rectangle at the origin.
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
    // The rows first: this may run before the view has heard of the change.
    m_host->sync();
    Screens& screens = Screens::shared();
    // A pointerLocation function, when set, replaces the real cursor. Its result isn't converted,
    // so it must already be in the coordinates that Screens uses.
    const QPointF pointer = pointerLocation ? pointerLocation() : screens.geometry().fromQt(QPointF(QCursor::pos()));
    std::optional<ScreenInfo> screen = screens.screenContaining(pointer);
    // The pointer may lie on no known screen, in which case the main one is used.
    if (!screen)
        screen = screens.mainScreen();
    const QRectF frame = frameFor(m_host->sizeHint(), screen);
    // This runs ten times a second while the card is up, so an unchanged frame isn't set again.
    if (m_panel->frame() != frame)
        m_panel->setFrame(frame);
}

} // namespace quavelin
