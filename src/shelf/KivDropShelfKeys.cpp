// The shelf's keys, arrow-key selection and the preview stack's swipes and wheel flips.
#include "shelf/KivDropShelf.h"

#include "platform/UserDefaults.h"
#include "shelf/KivDropMotion.h"
#include "shelf/KivDropPanel.h"
#include "shelf/views/KivDropQuickLook.h"

#include <cmath>

namespace quavelin {

namespace {
// Serves both as the shortest gap between wheel flips and as the time a card flies before the
// stack is reordered.
constexpr double flyDelay = 0.24;
// The offset a swiped card approaches but does not pass, however far the fingers travel.
constexpr double swipeLimit = 175;
// Compared with the damped offset, not with raw finger travel: about 49 units of travel are needed
// to reach 48.
constexpr double throwDistance = 48;
constexpr double thrownOffset = 150;
} // namespace

// Returns true when the key was used, which makes the event filter consume it. Command
// combinations are settled first, and only those with Escape go on to the switch below.
bool KivDropShelf::handleKey(const KivDropKey& key, bool inList)
{
    const QString c = key.characters.toLower();
    const bool deleteKey = key.code == KivDropKey::deleteKey || key.code == KivDropKey::forwardDelete;
    if (key.command) {
        if (deleteKey)
            return deleteKeyDown(key, inList);
        if (c == QLatin1String("a")) {
            QSet<QUuid> all;
            for (const KivDropItem& i : std::as_const(m_items))
                all.insert(i.id);
            setSelection(all);
            return true;
        }
        if (c == QLatin1String("c")) {
            copyToPasteboard();
            return true;
        }
        if (c == QLatin1String("v")) {
            pasteFromPasteboard();
            return true;
        }
        if (c == QLatin1String("w")) {
            close(true, true);
            return true;
        }
        // Keeps Command with Space or an arrow from acting like the bare key: Ctrl+Left returns
        // false here and moves nothing.
        if (key.code != KivDropKey::escape)
            return false;
    }
    switch (key.code) {
    case KivDropKey::space:
        toggleQuickLook();
        return true;
    case KivDropKey::deleteKey:
    case KivDropKey::forwardDelete:
        return deleteKeyDown(key, inList);
    case KivDropKey::escape:
        // One press closes one layer, the item list before the menu. With neither open the key is
        // left unused.
        if (m_showingItems) {
            setShowingItems(false);
            return true;
        }
        if (m_moreMenuOpen) {
            hideMoreMenu();
            return true;
        }
        return false;
    case KivDropKey::left:
    case KivDropKey::right:
    case KivDropKey::down:
    case KivDropKey::up:
        // Arrows are claimed only when a selection is visible somewhere, in the item list or in
        // the preview.
        if (m_showingItems || quickLookIsOurs())
            return moveSelection(key.code);
        return false;
    default:
        return false;
    }
}

bool KivDropShelf::moveSelection(int keyCode)
{
    // Also guards the clamp below, whose upper bound would be -1 for an empty shelf.
    if (m_items.isEmpty())
        return false;
    // The stored grid setting counts only while the item list is showing; otherwise the arrows
    // walk a single column.
    const bool grid = UserDefaults::standard().boolValue(QStringLiteral("quavelinKivDropGrid")).value_or(false) && m_showingItems;
    int step = 0;
    switch (keyCode) {
    // Outside the grid, left and right have step 0: the index stays, yet a multiple selection
    // still shrinks to one item.
    case KivDropKey::left: step = grid ? -1 : 0; break;
    case KivDropKey::right: step = grid ? 1 : 0; break;
    case KivDropKey::down: step = grid ? 3 : 1; break;
    case KivDropKey::up: step = grid ? -3 : -1; break;
    default: return false;
    }
    // Searches from the end, so a multiple selection moves on from its last item: with 1 and 4
    // selected in a list, down goes to 5.
    qsizetype current = -1;
    for (qsizetype i = m_items.size() - 1; i >= 0; --i)
        if (m_selection.contains(m_items[i].id)) {
            current = i;
            break;
        }
    // With nothing selected the first item is taken, whatever the arrow. Otherwise the ends stop
    // the move: in a grid of 7 items, down from index 5 gives 8, clamped to 6.
    const qsizetype next = current < 0 ? 0 : std::clamp<qsizetype>(current + step, 0, m_items.size() - 1);
    const KivDropItem& item = m_items[next];
    autoSelected.reset();
    m_keyboardFocus = item.id;
    setSelection({item.id});
    if (quickLookIsOurs())
        if (const auto url = item.fileURL()) {
            m_window->quickLookURLs = {*url};
            KivDropQuickLook::shared().reloadData();
        }
    return true;
}

void KivDropShelf::setStack(std::optional<QUuid> swipeCard, double swipeOffset, std::optional<QUuid> flyingCard, const KivTheme::Curve& curve)
{
    // Replaces the whole animation state and then signals once, so listeners see no half-updated
    // stack. Callers pass the current members for the parts they want to keep.
    m_swipeCard = swipeCard;
    m_swipeOffset = swipeOffset;
    m_flyingCard = flyingCard;
    m_stackCurve = curve;
    emit changed();
}

void KivDropShelf::shiftStack(int by, const KivTheme::Curve& curve)
{
    m_stackShift += by;
    m_stackCurve = curve;
    emit changed();
}

void KivDropShelf::stackScrolled(const KivDropScroll& e)
{
    if (m_items.size() < 2)
        return;
    using Phase = KivDropScroll::Phase;
    if (!e.precise) {
        // A mouse wheel: one card per notch, at most one per 0.24 s.
        if (e.dx == 0 && e.dy == 0)
            return;
        const double now = MainQueue::shared().now();
        // A notch dropped here does not update m_lastWheelCycle, so steady spinning still flips a
        // card each time the gap has passed.
        if (now - m_lastWheelCycle <= flyDelay)
            return;
        m_lastWheelCycle = now;
        // The vertical axis wins when both are set. A negative value cycles forward, a positive
        // one back.
        const double d = e.dy != 0 ? e.dy : e.dx;
        cycleStack(d < 0, d < 0 ? -1 : 1);
        return;
    }
    // Inertial events arrive after the fingers lift; used, they would start a new swipe on the
    // next card.
    if (e.momentum)
        return;
    if (e.phase == Phase::ended || e.phase == Phase::cancelled) {
        finishSwipe();
        return;
    }
    // A changed event with no card held also starts a swipe, for gestures whose beginning was not
    // taken up.
    if (e.phase == Phase::began || e.phase == Phase::mayBegin || (e.phase == Phase::changed && !m_swipeCard)) {
        if (m_flyingCard)
            return;
        const QList<KivDropItem> order = stackOrder();
        if (order.isEmpty())
            return;
        const QUuid top = order.last().id;
        if (m_swipeCard == top)
            m_scrollTravel = 0;
        m_swipeCard = top;
    }
    if (!m_swipeCard)
        return;
    // Only the stronger axis counts, and a tie goes to the horizontal one.
    double delta = std::abs(e.dy) <= std::abs(e.dx) ? e.dx : e.dy;
    if (!e.inverted)
        delta = -delta;
    m_scrollTravel += delta;
    // Nearly linear for small travel, then ever stiffer: a travel of 100 gives an offset of about
    // 90, and 350 gives about 169.
    setStack(m_swipeCard, swipeLimit * std::tanh(m_scrollTravel / swipeLimit), m_flyingCard, KivDropMotion::track());
}

void KivDropShelf::finishSwipe()
{
    if (!m_swipeCard)
        return;
    m_scrollTravel = 0;
    // Beyond 48 either way the card is thrown; at exactly 48 or less it settles back with the
    // order unchanged.
    if (std::abs(m_swipeOffset) > throwDistance) {
        m_flyDirection = m_swipeOffset < 0 ? -1 : 1;
        const QUuid card = *m_swipeCard;
        setStack(m_swipeCard, m_flyDirection * thrownOffset, m_flyingCard, KivDropMotion::flyOut());
        m_stackStep = MainQueue::shared().after(flyDelay, this, [this, card] {
            // The swipe may have passed to another card or ended during the flight; the order then
            // must not shift for this one.
            if (m_swipeCard != card)
                return;
            // The shift is +1 for both directions, since the sign only chose the side the card
            // flew to. It is changed directly because setStack() sends the signal.
            m_stackShift += 1;
            setStack(std::nullopt, 0, m_flyingCard, KivDropMotion::settle());
        });
        return;
    }
    setStack(std::nullopt, 0, m_flyingCard, KivDropMotion::settle());
}

void KivDropShelf::cycleStack(bool forward, double direction)
{
    // One flight at a time: m_flyingCard is cleared only when the delayed step below has run.
    if (m_items.size() < 2 || m_flyingCard)
        return;
    const QList<KivDropItem> order = stackOrder();
    // The last entry of stackOrder() is the top card. Forward lifts it away, backward brings out
    // the bottom one.
    const QUuid card = forward ? order.last().id : order.first().id;
    m_flyDirection = direction;
    setStack(m_swipeCard, m_swipeOffset, card, KivDropMotion::flyOut());
    m_stackStep = MainQueue::shared().after(flyDelay, this, [this, forward] {
        m_stackShift += forward ? 1 : -1;
        setStack(m_swipeCard, m_swipeOffset, std::nullopt, KivDropMotion::settle());
    });
}

} // namespace quavelin
