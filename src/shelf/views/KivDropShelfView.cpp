#include "shelf/views/KivDropShelfView.h"

#include "platform/DragWatcher.h"
#include "platform/MainQueue.h"
#include "platform/UserDefaults.h"
#include "shelf/KivDropAccent.h"
#include "shelf/KivDropAction.h"
#include "shelf/KivDropMimeProviders.h"
#include "shelf/KivDropMotion.h"
#include "shelf/KivDropPanel.h"
#include "shelf/KivDropPlacement.h"
#include "shelf/KivDropReceiver.h"
#include "shelf/KivDropShelf.h"
#include "shelf/KivDropSquareDelegate.h"
#include "shelf/views/KivDropControls.h"
#include "shelf/views/KivDropDragSource.h"
#include "shelf/views/KivDropFrostedGlass.h"
#include "shelf/views/KivDropThumbView.h"
#include "ui/KivHoverHelp.h"
#include "ui/KivTheme.h"
#include "ui/KivTooltipHost.h"
#include "ui/SFSymbol.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace quavelin {

namespace P = KivDropPlacement;

namespace {

const QString moveTip = QStringLiteral("Drag anywhere here to move the shelf. Double-click to tuck it into the nearest screen edge.");

QColor withAlpha(QColor c, double a)
{
    c.setAlphaF(float(std::clamp(a, 0.0, 1.0)));
    return c;
}

QFont interFont(double px, QFont::Weight weight)
{
    QFont f(QStringLiteral("Inter"));
    f.setPixelSize(std::max(1, int(std::round(px))));
    f.setWeight(weight);
    return f;
}

double settingOr(const char* key, double fallback) { return UserDefaults::standard().doubleOr(QLatin1String(key), fallback); }

KivDropScroll scrollFrom(const QWheelEvent* e)
{
    KivDropScroll s;
    s.precise = !e->pixelDelta().isNull();
    s.inverted = e->inverted();
    switch (e->phase()) {
    case Qt::ScrollBegin: s.phase = KivDropScroll::Phase::began; break;
    case Qt::ScrollUpdate: s.phase = KivDropScroll::Phase::changed; break;
    case Qt::ScrollEnd: s.phase = KivDropScroll::Phase::ended; break;
    case Qt::ScrollMomentum: s.phase = KivDropScroll::Phase::changed; s.momentum = true; break;
    default: s.phase = KivDropScroll::Phase::none; break;
    }
    const QPointF d = s.precise ? QPointF(e->pixelDelta()) : QPointF(e->angleDelta()) / 8.0;
    s.dx = d.x();
    s.dy = d.y();
    return s;
}

} // namespace

// ---- Stack poses

KivDropStackPose::Pose KivDropStackPose::pose(int i, int n, double s, bool spread, bool flying, double flyDirection, bool swiping,
                                              double swipeOffset)
{
    if (flying)
        return {flyDirection * 13, flyDirection * 118 * s, -6 * s, 0.94};
    if (swiping) {
        const double a = std::min(std::abs(swipeOffset), 150.0);
        return {swipeOffset / 150 * 13, swipeOffset * 0.8 * s, -a / 25 * s, 1 - a / 2500};
    }
    const int d = n - 1 - i;
    if (d == 0)
        return {};
    const double g = i % 2 == 0 ? -1 : 1;
    const double f = spread ? 1.25 : 1;
    return {std::min(d + 6.0, 13.0) * g * f, std::min(d + 11.0, 18.0) * s * g * f, -2.2 * d * s, 1};
}

// ---- View

KivDropShelfView::KivDropShelfView(KivDropShelf* shelf, QWidget* parent) : QWidget(parent), m_shelf(shelf)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setAcceptDrops(true);
    m_showTips = UserDefaults::standard().integerOr(QLatin1String(shelvesSeenKey), 0) < 4;

    m_moveArea = new KivDropMoveArea(this);
    m_dragSource = new KivDropDragSourceView(this);
    m_closeArea = new KivDropTapArea(this);
    m_pinArea = new KivDropTapArea(this);
    m_moreArea = new KivDropTapArea(this);
    m_footerArea = new KivDropTapArea(this);
    for (QWidget* w : std::initializer_list<QWidget*>{m_moveArea, m_dragSource, m_closeArea, m_pinArea, m_moreArea, m_footerArea}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }

    QPointer<KivDropShelf> s(shelf);
    m_moveArea->onMoved = [s] {
        if (s)
            s->windowMoved();
    };
    m_moveArea->onDoubleClick = [s] {
        if (!s)
            return;
        if (s->docked())
            s->undock(true);
        else
            s->dock();
    };
    m_moveArea->onDragStart = [s] {
        if (s)
            s->setDraggingShelf(true);
    };
    m_moveArea->onDragEnd = [s] {
        if (!s)
            return;
        s->setDraggingShelf(false);
        s->lastNear = MainQueue::shared().now();
    };
    m_moveArea->onRightClick = [s] {
        if (s)
            s->showMoreMenu();
    };

    m_dragSource->shelf = shelf;
    m_dragSource->items = [s] { return s ? s->items() : QList<KivDropItem>{}; };
    m_dragSource->clicks.waitsForDoubleClick = true;
    m_dragSource->clicks.onClick = [s](Qt::KeyboardModifiers) {
        if (s)
            s->toggleItems();
    };
    m_dragSource->clicks.onDoubleClick = [s] {
        if (!s)
            return;
        s->setShowingItems(false);
        s->revealAllInFinder(false);
    };
    m_dragSource->onPress = [s](bool on) {
        if (s)
            s->setStackPressed(on);
    };
    m_dragSource->onRightClick = [s] {
        if (s)
            s->showMoreMenu();
    };

    m_closeArea->action = [s] {
        if (s)
            s->close(true, true);
    };
    m_closeArea->onHover = [](bool on) {
        if (on)
            KivDropHaptics::tap();
    };
    m_pinArea->action = [s] {
        if (s)
            s->togglePinned();
    };
    m_moreArea->action = [s] {
        if (s)
            s->showMoreMenu();
    };
    for (KivDropTapArea* a : {m_pinArea, m_moreArea})
        a->onHover = [this](bool on) {
            if (on)
                KivDropHaptics::tap();
            pinHover(on);
        };
    m_footerArea->action = [s] {
        if (s)
            s->toggleItems();
    };
    kivHoverHelp(m_closeArea, QStringLiteral("Close this shelf. A message at the bottom of the screen lets you undo it."));
    m_pinHelp = kivHoverHelp(m_pinArea, std::nullopt);
    kivHoverHelp(m_moveArea, m_showTips ? std::optional(moveTip) : std::nullopt);

    KivTooltips::install(this);

    for (KivAnimatedValue* v : {&m_presented, &m_hover, &m_target, &m_spread, &m_press, &m_side})
        v->onChange = [this] { update(); };
    m_side.setValue(shelf && shelf->sideOnLeft() ? 1 : 0);

    connect(shelf, &KivDropShelf::changed, this, &KivDropShelfView::shelfChanged);
    connect(&UserDefaults::standard(), &UserDefaults::changed, this, [this](const QString& key) {
        if (key.startsWith(QLatin1String("quavelinKivDrop")))
            layoutChildren();
        if (key == QLatin1String(KivDropFrostedGlass::blurKey))
            applyBlur();
    });
    syncCards(false);
    layoutChildren();
}

KivDropShelfView::~KivDropShelfView() = default;

double KivDropShelfView::scale() const { return m_shelf ? m_shelf->scale() : 1; }

double KivDropShelfView::cornerRadiusFor(double r) { return std::clamp(r, 16.0, 120.0); }

double KivDropShelfView::contentInsetFor(double r) { return std::max(14.0, r <= 16 ? 10.8 : std::min(r, 120.0) * 0.3 + 6); }

double KivDropShelfView::borderFor(double b, bool active) { return active ? std::clamp(b, 1.5, 6.0) : 1.5; }

double KivDropShelfView::cornerRadius() const { return cornerRadiusFor(settingOr(radiusKey, 60)) * scale(); }

double KivDropShelfView::contentInset() const { return contentInsetFor(settingOr(radiusKey, 60)) * scale(); }

double KivDropShelfView::squareBorder() const
{
    return borderFor(settingOr(borderWidthKey, 3), (m_shelf && m_shelf->isDropTarget()) || m_isHovering);
}

QRectF KivDropShelfView::squareRect() const
{
    const double s = scale();
    return {P::squareInsetX * s, 36 * s, P::squareSide * s, P::squareSide * s};
}

QRectF KivDropShelfView::closeButtonRect() const
{
    const QRectF sq = squareRect();
    const double p = contentInset(), b = 34 * scale();
    return {sq.left() + p, sq.top() + p, b, b};
}

QRectF KivDropShelfView::moreButtonRect() const
{
    const QRectF sq = squareRect();
    const double p = contentInset(), b = 34 * scale();
    return {sq.right() - p - b, sq.top() + p, b, b};
}

QRectF KivDropShelfView::pinButtonRect() const { return moreButtonRect().translated(-(34 + 8) * scale(), 0); }

QRectF KivDropShelfView::footerRect() const
{
    const QRectF sq = squareRect();
    const double s = scale(), p = contentInset(), line = 30 * s;
    const QFontMetricsF fm(interFont(12 * s, QFont::DemiBold));
    const double widest = sq.width() - 2 * p;
    const double natural = fm.horizontalAdvance(footerText()) + 32 * s;
    // A message too long for one line gets a second one.
    const double h = natural > widest ? line + fm.height() : line;
    const double w = std::min(widest, natural);
    return {sq.center().x() - w / 2, sq.bottom() - p - h, w, h};
}

QRectF KivDropShelfView::stackRect() const
{
    const QRectF sq = squareRect();
    const double s = scale(), p = contentInset();
    const double top = sq.top() + p + 34 * s, bottom = sq.bottom() - p - 30 * s;
    const double cy = (top + bottom) / 2;
    return {sq.center().x() - 98 * s, cy - 80 * s, 196 * s, 160 * s};
}

QColor KivDropShelfView::accent() const { return KivDropAccent::current(); }

QString KivDropShelfView::moveHelp() const { return m_showTips ? moveTip : QString(); }

QString KivDropShelfView::footerText() const
{
    if (!m_shelf)
        return {};
    if (auto m = m_shelf->message())
        return *m;
    if (auto j = m_shelf->job())
        return j->progress ? QStringLiteral("%1 %2%").arg(j->title).arg(int(std::round(*j->progress * 100))) : j->title;
    const qsizetype n = m_shelf->items().size();
    if (n == 0)
        return {};
    return n == 1 ? QStringLiteral("1 item") : QStringLiteral("%1 items").arg(n);
}

QList<KivDropItem> KivDropShelfView::shownCards() const
{
    if (!m_shelf)
        return {};
    const QList<KivDropItem> order = m_shelf->stackOrder();
    return order.size() > KivDropStackPose::maxCards ? order.mid(order.size() - KivDropStackPose::maxCards) : order;
}

void KivDropShelfView::layoutChildren()
{
    const QRectF sq = squareRect();
    m_moveArea->setGeometry(sq.toAlignedRect());
    const bool hasItems = m_shelf && !m_shelf->items().isEmpty();
    m_dragSource->setGeometry(stackRect().toAlignedRect());
    m_dragSource->setVisible(hasItems);
    m_closeArea->setGeometry(closeButtonRect().toAlignedRect());
    m_moreArea->setGeometry(moreButtonRect().toAlignedRect());
    m_pinArea->setGeometry(pinButtonRect().toAlignedRect());
    m_pinArea->setVisible(m_showPin);
    m_footerArea->setGeometry(footerRect().toAlignedRect());
    m_footerArea->setVisible(!footerText().isEmpty());
    if (m_pinHelp && m_shelf)
        m_pinHelp->setText(m_shelf->pinned() ? QStringLiteral("Unpin this shelf.") : QStringLiteral("Pin this shelf so it stays, even after a restart."));
    m_dragSource->raise();
    for (QWidget* w : std::initializer_list<QWidget*>{m_closeArea, m_pinArea, m_moreArea, m_footerArea})
        w->raise();
    update();
}

void KivDropShelfView::shelfChanged()
{
    if (!m_shelf)
        return;
    m_presented.moveTo(m_shelf->presented() ? 1 : 0, true, m_shelf->presented() ? KivDropMotion::enter() : KivDropMotion::exit());
    m_target.moveTo(m_shelf->isDropTarget() ? 1 : 0, true, KivDropMotion::item());
    m_press.moveTo(m_shelf->stackPressed() ? 1 : 0, true, m_shelf->stackPressed() ? KivDropMotion::pressIn() : KivDropMotion::pressOut());
    m_side.moveTo(m_shelf->sideOnLeft() ? 1 : 0, true, KivDropMotion::item());
    syncCards(true);
    layoutChildren();
}

void KivDropShelfView::syncCards(bool animate)
{
    if (!m_shelf)
        return;
    const QList<KivDropItem> shown = shownCards();
    const double s = scale();
    const int n = int(shown.size());
    // The stack's own moves take its curve; anything else moves as items do.
    const bool stackMoved = m_lastShift != m_shelf->stackShift() || m_lastSwipe != m_shelf->swipeCard()
        || m_lastFly != m_shelf->flyingCard() || m_lastSwipeOffset != m_shelf->swipeOffset();
    const KivTheme::Curve curve = stackMoved ? m_shelf->stackCurve() : KivDropMotion::item();
    m_lastShift = m_shelf->stackShift();
    m_lastSwipe = m_shelf->swipeCard();
    m_lastFly = m_shelf->flyingCard();
    m_lastSwipeOffset = m_shelf->swipeOffset();

    QList<std::shared_ptr<Card>> next;
    for (int i = 0; i < n; ++i) {
        const KivDropItem& item = shown[i];
        auto it = std::find_if(m_cards.begin(), m_cards.end(), [&](const auto& c) { return c->item.id == item.id && !c->leaving; });
        std::shared_ptr<Card> card;
        const bool isNew = it == m_cards.end();
        if (isNew) {
            card = std::make_shared<Card>();
            card->item = item;
            for (auto* v : {&card->rotation, &card->x, &card->y, &card->scale, &card->shown})
                *v = std::make_unique<KivAnimatedValue>(0);
            card->scale->setValue(1);
            for (auto* v : {card->rotation.get(), card->x.get(), card->y.get(), card->scale.get(), card->shown.get()})
                v->onChange = [this] { update(); };
        } else {
            card = *it;
            card->item = item;
        }
        const bool flying = m_shelf->flyingCard() == item.id;
        const bool swiping = !flying && m_shelf->swipeCard() == item.id;
        const auto pose = KivDropStackPose::pose(i, n, s, m_isStackHovering, flying, m_shelf->flyDirection(), swiping, m_shelf->swipeOffset());
        const bool move = animate && !isNew;
        card->rotation->moveTo(pose.rotation, move, curve);
        card->x->moveTo(pose.x, move, curve);
        card->y->moveTo(pose.y, move, curve);
        card->scale->moveTo(pose.scale, move, curve);
        if (isNew)
            card->shown->moveTo(1, animate, KivDropMotion::item());
        next << card;
    }
    // Cards that left fade and shrink away.
    for (const auto& c : std::as_const(m_cards)) {
        if (std::find(next.begin(), next.end(), c) != next.end())
            continue;
        if (!animate)
            continue;
        if (!c->leaving) {
            c->leaving = true;
            std::weak_ptr<Card> weak = c;
            c->shown->animateTo(0, KivDropMotion::item(), [this, weak] {
                m_cards.removeIf([&](const auto& x) { return x == weak.lock(); });
                update();
            });
        }
        next.prepend(c);
    }
    m_cards = next;
    update();
}

void KivDropShelfView::setHovering(bool on)
{
    if (on == m_isHovering || !m_shelf)
        return;
    m_isHovering = on;
    m_hover.animateTo(on ? 1 : 0, KivDropMotion::item());
    m_shelf->hoverFocus(on);
    if (!on)
        pinHover(false);
    update();
}

void KivDropShelfView::setStackHovering(bool on)
{
    if (on == m_isStackHovering)
        return;
    m_isStackHovering = on;
    m_spread.animateTo(on ? 1 : 0, KivDropMotion::item());
    syncCards(true);
}

void KivDropShelfView::pinHover(bool on)
{
    m_pinHideWork.cancel();
    if (on) {
        if (!m_showPin) {
            m_showPin = true;
            layoutChildren();
        }
        return;
    }
    m_pinHideWork = MainQueue::shared().after(0.8, this, [this] {
        m_showPin = false;
        layoutChildren();
    });
}

void KivDropShelfView::pointerAt(std::optional<QPointF> p)
{
    const QRectF sq = squareRect();
    const bool inSquare = p && sq.contains(*p);
    setHovering(inSquare);
    setStackHovering(inSquare && m_shelf && !m_shelf->items().isEmpty() && stackRect().contains(*p));
    if (inSquare) {
        const double band = contentInset() + (34 + 12) * scale();
        const bool inHeader = p->y() - sq.top() <= band;
        if (inHeader || pinButtonRect().contains(*p) || moreButtonRect().contains(*p))
            pinHover(true);
        else if (m_showPin && !m_pinHideWork.isPending())
            pinHover(false);
    }
}

bool KivDropShelfView::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseMove:
    case QEvent::Enter:
    case QEvent::HoverMove:
    case QEvent::Leave: {
        const QPointF local = mapFromGlobal(QCursor::pos());
        pointerAt(rect().contains(local.toPoint()) ? std::optional(local) : std::nullopt);
        break;
    }
    case QEvent::Wheel:
        if (m_shelf && watched != this) {
            auto* w = static_cast<QWheelEvent*>(e);
            const QPointF local = static_cast<QWidget*>(watched)->mapTo(this, w->position());
            const QRectF sq = squareRect().adjusted(0, 50 * scale(), 0, -50 * scale());
            if (isVisible() && !m_shelf->docked() && m_shelf->items().size() > 1 && sq.contains(local)) {
                m_shelf->stackScrolled(scrollFrom(w));
                return true;
            }
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, e);
}

void KivDropShelfView::mouseMoveEvent(QMouseEvent* e)
{
    pointerAt(e->position());
    QWidget::mouseMoveEvent(e);
}

void KivDropShelfView::leaveEvent(QEvent* e)
{
    const QPointF local = mapFromGlobal(QCursor::pos());
    pointerAt(rect().contains(local.toPoint()) ? std::optional(local) : std::nullopt);
    QWidget::leaveEvent(e);
}

void KivDropShelfView::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    layoutChildren();
    applyBlur();
}

void KivDropShelfView::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    QPointer<KivDropShelfView> self(this);
    MainQueue::shared().post([self] {
        if (self)
            self->applyBlur();
    });
}

void KivDropShelfView::applyBlur()
{
    const QRect square = squareRect().toAlignedRect().translated(mapTo(window(), QPoint(0, 0)));
    KivDropFrostedGlass::requestBlur(window(), square, KivDropFrostedGlass::blurRadius());
}

// ---- Drops

QPointF KivDropShelfView::squarePoint(QPointF v) const { return v - squareRect().topLeft(); }

void KivDropShelfView::dragEnterEvent(QDragEnterEvent* e)
{
    KivDropDragBoard::setCurrent(KivDropMimeProviders::board(*e->mimeData()));
    updateDrag(e->position());
    // The window takes the drag wherever it enters, so it hears where the drag goes next.
    if (e->possibleActions() & Qt::CopyAction)
        e->setDropAction(Qt::CopyAction);
    e->accept();
}

bool KivDropShelfView::updateDrag(QPointF p)
{
    if (!m_shelf)
        return false;
    KivDropSquareDelegate delegate(m_shelf, KivDropAction::currentCorners(), squareRect().size());
    const bool inside = squareRect().contains(p);
    if (inside && !m_shelf->isDropTarget())
        delegate.dropEntered(squarePoint(p));
    else if (!inside && m_shelf->isDropTarget())
        delegate.dropExited();
    return inside && delegate.dropUpdated(squarePoint(p)) == KivDropSquareDelegate::Proposal::copy;
}

void KivDropShelfView::dragMoveEvent(QDragMoveEvent* e)
{
    if (!updateDrag(e->position())) {
        e->ignore();
        return;
    }
    if (e->possibleActions() & Qt::CopyAction)
        e->setDropAction(Qt::CopyAction);
    e->accept();
}

void KivDropShelfView::dragLeaveEvent(QDragLeaveEvent* e)
{
    if (m_shelf && m_shelf->isDropTarget()) {
        KivDropSquareDelegate delegate(m_shelf, KivDropAction::currentCorners(), squareRect().size());
        // A drop over a corner that refused it never arrives: the drag just
        // leaves, with the button up and the pointer still on the corner.
        const auto tile = m_shelf->hoveredTile();
        const QPointF at = mapFromGlobal(QCursor::pos());
        if (tile && !tile->accepts(m_shelf->draggedKinds()) && squareRect().contains(at) && !DragWatcher::shared().isLeftButtonDown())
            delegate.performDrop(squarePoint(at), {});
        else
            delegate.dropExited();
    }
    KivDropDragBoard::setCurrent(nullptr);
    QWidget::dragLeaveEvent(e);
}

void KivDropShelfView::dropEvent(QDropEvent* e)
{
    if (!m_shelf || !squareRect().contains(e->position())) {
        e->ignore();
        KivDropDragBoard::setCurrent(nullptr);
        return;
    }
    KivDropDragBoard::setCurrent(KivDropMimeProviders::board(*e->mimeData()));
    KivDropSquareDelegate delegate(m_shelf, KivDropAction::currentCorners(), squareRect().size());
    if (!m_shelf->isDropTarget())
        delegate.dropEntered(squarePoint(e->position()));
    delegate.dropUpdated(squarePoint(e->position()));
    const QMimeData* data = e->mimeData();
    const bool taken = delegate.performDrop(squarePoint(e->position()), [data] { return KivDropMimeProviders::providers(*data); });
    KivDropDragBoard::setCurrent(nullptr);
    if (taken) {
        if (e->possibleActions() & Qt::CopyAction)
            e->setDropAction(Qt::CopyAction);
        e->accept();
    } else {
        e->ignore();
    }
}

// ---- Drawing

void KivDropShelfView::paintShadow(QPainter& p, const QRectF& sq)
{
    const double s = scale(), r = cornerRadius();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), sq.size()), r, r);
    // Blurred once per size, corner radius and pixel density, not on every frame.
    const ShadowKey key{sq.size(), r, devicePixelRatioF()};
    if (m_shadowFor != key) {
        m_shadow = KivBlur::shapeShadow(shape, QColor(0, 0, 0, 115), 18 * s, QPointF(0, 10 * s), key.dpr);
        m_shadowFor = key;
    }
    if (!m_shadow.isNull())
        p.drawImage(sq.topLeft() + m_shadow.origin, m_shadow.image);
    if (m_target.value() > 0.001) {
        const QColor a = accent();
        if (m_glowFor != key) {
            m_glow = KivBlur::shapeShadow(shape, withAlpha(Qt::white, 1), 12 * s, QPointF(0, 0), key.dpr);
            m_glowFor = key;
        }
        if (!m_glow.isNull()) {
            // The glow is drawn white and tinted, so a new accent needs no new blur.
            QImage tinted = m_glow.image;
            QPainter t(&tinted);
            t.setCompositionMode(QPainter::CompositionMode_SourceIn);
            t.fillRect(tinted.rect(), withAlpha(a, 0.38 * m_target.value()));
            t.end();
            p.drawImage(sq.topLeft() + m_glow.origin, tinted);
        }
    }
}

void KivDropShelfView::paintEvent(QPaintEvent*)
{
    if (!m_shelf)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double shown = m_presented.value();
    if (shown <= 0.001)
        return;
    const QPointF c = QRectF(rect()).center();
    p.translate(c);
    p.scale(kivMix(0.86, 1, shown), kivMix(0.86, 1, shown));
    p.translate(-c);
    p.setOpacity(shown);

    const QRectF sq = squareRect();
    const double r = cornerRadius();
    const QColor a = accent();
    paintShadow(p, sq);

    QPainterPath body;
    body.addRoundedRect(sq, r, r);
    p.fillPath(body, KivDropFrostedGlass::tint());
    p.fillPath(body, QColor(0, 0, 0, 122));

    // Content, faded out while a drag is over the square.
    p.save();
    p.setOpacity(shown * (1 - m_target.value()));
    p.setClipPath(body);
    paintHeader(p);
    if (m_shelf->items().isEmpty())
        paintEmptyState(p);
    else
        paintStack(p);
    paintFooter(p);
    p.restore();

    if (m_target.value() > 0.001) {
        p.save();
        p.setOpacity(shown * m_target.value());
        p.setClipPath(body);
        paintDropMap(p);
        p.restore();
    }

    // The border, inside the edge.
    const double bw = squareBorder();
    const double borderOpacity = m_shelf->isDropTarget() ? 1 : kivMix(0.34, 0.85, m_hover.value());
    QPen pen(withAlpha(a, borderOpacity), bw, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const double inset = bw / 2;
    p.drawRoundedRect(sq.adjusted(inset, inset, -inset, -inset), std::max(0.0, r - inset), std::max(0.0, r - inset));
}

void KivDropShelfView::paintHeader(QPainter& p)
{
    const double s = scale();
    const QColor a = accent();
    auto circle = [&](const QRectF& rect, const QString& symbol, double size, const QColor& fill, const QColor& stroke) {
        QPainterPath path;
        path.addEllipse(rect);
        // The round buttons share one size: one blur serves them all.
        const ShadowKey key{rect.size(), 0, devicePixelRatioF()};
        if (m_buttonShadowFor != key) {
            QPainterPath atOrigin;
            atOrigin.addEllipse(QRectF(QPointF(0, 0), rect.size()));
            m_buttonShadow = KivBlur::shapeShadow(atOrigin, QColor(0, 0, 0, 102), 6 * s, QPointF(0, 3 * s), key.dpr);
            m_buttonShadowFor = key;
        }
        if (!m_buttonShadow.isNull())
            p.drawImage(rect.topLeft() + m_buttonShadow.origin, m_buttonShadow.image);
        p.fillPath(path, fill);
        p.setPen(QPen(stroke, 1.6));
        p.drawEllipse(rect.adjusted(0.8, 0.8, -0.8, -0.8));
        const double g = size * s;
        SFSymbol::draw(p, symbol, QRectF(rect.center() - QPointF(g / 2, g / 2), QSizeF(g, g)), Qt::white, QFont::Bold);
    };
    circle(closeButtonRect(), QStringLiteral("xmark"), 13, withAlpha(KivTheme::red, 0.13), withAlpha(KivTheme::red, 0.85));
    const QColor grey = QColor::fromRgbF(0.62f, 0.62f, 0.62f);
    if (m_showPin)
        circle(pinButtonRect(), m_shelf->pinned() ? QStringLiteral("pin.fill") : QStringLiteral("pin"), 12,
               m_shelf->pinned() ? withAlpha(a, 0.45) : QColor(0, 0, 0, 107), grey);
    circle(moreButtonRect(), QStringLiteral("line.3.horizontal"), 15, QColor(0, 0, 0, 107), withAlpha(a, 0.9));
    // The grabber: the square can be dragged.
    const QRectF band(closeButtonRect().right(), closeButtonRect().top(), moreButtonRect().left() - closeButtonRect().right(), 34 * s);
    const QRectF grabber(band.center().x() - 24 * s, band.center().y() - 2.5 * s - 7 * s, 48 * s, 5 * s);
    p.setPen(Qt::NoPen);
    p.setBrush(KivTheme::white(0.32));
    p.drawRoundedRect(grabber, grabber.height() / 2, grabber.height() / 2);
}

void KivDropShelfView::paintEmptyState(QPainter& p)
{
    const double s = scale();
    const QRectF sq = squareRect();
    const QRectF frame(sq.center().x() - 90 * s, sq.center().y() - 70 * s, 180 * s, 140 * s);
    const double icon = 58 * s;
    const QFont label = interFont(12 * s, QFont::DemiBold);
    const double textH = QFontMetricsF(label).height();
    const double top = frame.center().y() - (icon + 10 * s + textH) / 2;
    SFSymbol::draw(p, QStringLiteral("square.stack.3d.up"), QRectF(frame.center().x() - icon / 2, top, icon, icon), withAlpha(accent(), 0.78),
                   QFont::ExtraLight);
    p.setFont(label);
    p.setPen(KivTheme::white(0.62));
    p.drawText(QRectF(frame.left(), top + icon + 10 * s, frame.width(), textH), Qt::AlignCenter, QStringLiteral("Drop files here"));
}

void KivDropShelfView::paintStack(QPainter& p)
{
    const double s = scale();
    const QRectF stack = stackRect();
    const QPointF centre = stack.center();
    const double press = m_press.value();
    const double hoverScale = m_shelf->items().size() == 1 ? 1.06 : 1.045;
    const double stackScale = kivMix(kivMix(1, hoverScale, m_spread.value()), 0.94, press);
    p.save();
    p.translate(centre);
    p.scale(stackScale, stackScale);
    p.translate(-centre);
    const QSizeF box(150 * s, 132 * s);
    const QColor edge = accent();
    QPointer<KivDropShelfView> self(this);
    for (const auto& card : std::as_const(m_cards)) {
        const double appear = card->shown->value();
        p.save();
        p.setOpacity(p.opacity() * appear);
        p.translate(centre);
        // Entering cards drop in from above and grow; leaving ones shrink.
        const double extraScale = card->leaving ? kivMix(0.75, 1, appear) : kivMix(0.45, 1, appear);
        const double enterOffset = card->leaving ? 0 : (1 - appear) * -36 * s;
        p.translate(card->x->value(), card->y->value() + enterOffset);
        p.rotate(card->rotation->value());
        p.scale(card->scale->value() * extraScale, card->scale->value() * extraScale);
        KivDropNaturalThumb::paint(p, card->item, QRectF(QPointF(-box.width() / 2, -box.height() / 2), box), edge, 8 * s, [self] {
            if (self)
                self->update();
        });
        p.restore();
    }
    if (press > 0.001) {
        // Pressed: a little darker.
        p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        p.fillRect(stack, QColor(0, 0, 0, int(255 * 0.12 * press)));
    }
    p.restore();
}

void KivDropShelfView::paintFooter(QPainter& p)
{
    const QString text = footerText();
    if (text.isEmpty())
        return;
    const double s = scale();
    const QRectF chip = footerRect();
    const bool message = m_shelf->message().has_value();
    p.setPen(QPen(KivTheme::white(0.16), 1));
    p.setBrush(message ? withAlpha(accent(), 0.22) : KivTheme::white(0.10));
    const double round = std::min(chip.height(), 30 * s) / 2;
    p.drawRoundedRect(chip, round, round);
    const QFont font = interFont(12 * s, QFont::DemiBold);
    p.setFont(font);
    p.setPen(message ? QColor(Qt::white) : KivTheme::white(0.86));
    p.drawText(chip.adjusted(14 * s, 0, -14 * s, 0), Qt::AlignCenter | Qt::TextWordWrap, text);
}

void KivDropShelfView::paintDropMap(QPainter& p)
{
    const double s = scale();
    const QRectF sq = squareRect();
    const QColor a = accent();
    const QList<KivDropAction> corners = KivDropAction::currentCorners();
    const auto tile = m_shelf->hoveredTile();
    const bool showCorners = tile.has_value() || m_shelf->cornerApproach();
    const KivDropKinds kinds = m_shelf->draggedKinds();
    const double inset = contentInset();

    if (showCorners) {
        for (int i = 0; i < corners.size() && i < 4; ++i) {
            const bool right = i % 2 == 1, bottom = i >= 2;
            const QRectF quad(right ? sq.center().x() : sq.left(), bottom ? sq.center().y() : sq.top(), sq.width() / 2, sq.height() / 2);
            const int first = int(corners.indexOf(corners[i]));
            const bool active = tile == corners[i] && first == i;
            const bool accepted = corners[i].accepts(kinds);
            if (active)
                p.fillRect(quad.adjusted(1, 1, -1, -1), accepted ? withAlpha(a, 0.42) : QColor(0, 0, 0, 150));
            const double icon = 30 * s;
            const QPointF c = quad.center();
            SFSymbol::draw(p, corners[i].symbol(), QRectF(c.x() - icon / 2, c.y() - icon / 2 - 10 * s, icon, icon),
                           active && !accepted ? KivTheme::white(0.45) : QColor(Qt::white), QFont::DemiBold);
            p.setFont(interFont(11 * s, QFont::DemiBold));
            p.setPen(active && !accepted ? KivTheme::white(0.6) : QColor(Qt::white));
            p.drawText(QRectF(quad.left(), c.y() + 10 * s, quad.width(), 16 * s), Qt::AlignCenter,
                       active && !accepted ? QStringLiteral("Not for this file") : corners[i].title());
        }
        p.setPen(QPen(KivTheme::white(0.14), 1));
        p.drawLine(QPointF(sq.center().x(), sq.top()), QPointF(sq.center().x(), sq.bottom()));
        p.drawLine(QPointF(sq.left(), sq.center().y()), QPointF(sq.right(), sq.center().y()));
        return;
    }
    // At rest: the corner actions as small icons, the badge in the middle.
    const double rest = inset + 30 * s;
    for (int i = 0; i < corners.size() && i < 4; ++i) {
        const QPointF c(i % 2 ? sq.right() - rest : sq.left() + rest, i >= 2 ? sq.bottom() - rest : sq.top() + rest);
        const double icon = 22 * s;
        SFSymbol::draw(p, corners[i].symbol(), QRectF(c.x() - icon / 2, c.y() - icon / 2, icon, icon), KivTheme::white(0.7));
    }
    const QRectF badge(sq.center().x() - 70 * s, sq.center().y() - 28 * s, 140 * s, 56 * s);
    QPen dashed(withAlpha(a, 0.9), 1.5, Qt::DashLine);
    p.setPen(dashed);
    p.setBrush(withAlpha(a, 0.14));
    p.drawRoundedRect(badge, 16 * s, 16 * s);
    p.setFont(interFont(15 * s, QFont::Bold));
    p.setPen(Qt::white);
    p.drawText(badge, Qt::AlignCenter, QStringLiteral("Drop here"));
}

} // namespace quavelin
