/*
 * Hosts one toast root at a time in a fixed-size translucent window and cuts the window's mask to
 * the card. setContent swaps the root and ties its geometry and tooltip signals to updateMask, so
 * the mask follows the card as it moves. The stacking level comes from an environment variable,
 * read at construction and again by applyLevel.
 */
#include "ui/KivDropToastPanel.h"

#include "platform/AppPresence.h"
#include "platform/Environment.h"
#include "ui/KivTooltipStore.h"
#include "ui/views/KivToastRootView.h"

#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace quavelin {

namespace {

Qt::WindowFlags flags(bool behindDesktop)
{
    Qt::WindowFlags f = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint;
    f |= behindDesktop ? Qt::WindowStaysOnBottomHint : Qt::WindowStaysOnTopHint;
    return f;
}

// The offscreen platform (tests, captures) has no window opacity, masks or stacking.
bool onScreen() { return QGuiApplication::platformName() != QLatin1String("offscreen"); }

bool wantsBehindDesktop() { return Environment::equals("QUAVELIN_PREVIEW_BEHIND_DESKTOP", QStringLiteral("1")); }


} // namespace

KivDropToastPanel::KivDropToastPanel() : QWidget(nullptr, flags(wantsBehindDesktop()))
{
    m_behindDesktop = wantsBehindDesktop();
    setObjectName(QStringLiteral("KivToastPanel"));
    setWindowTitle(QStringLiteral("Quavelin Toast"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(false);
    setFixedSize(int(KivToastRootView::panelWidth), int(KivToastRootView::panelHeight));
}

void KivDropToastPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    AppPresence::showOnAllDesktops(this);
}

void KivDropToastPanel::setAlpha(double alpha)
{
    // The clamped value is kept even where no window opacity is set, so alpha() answers the same
    // on each platform: 1.3 reads back as 1.
    m_alpha = std::clamp(alpha, 0.0, 1.0);
    if (onScreen())
        setWindowOpacity(m_alpha);
}

void KivDropToastPanel::setContent(KivToastRootView* root)
{
    // Setting the same root again must stop here: going on would schedule the live root for
    // deletion and connect its signals twice.
    if (m_content == root)
        return;
    if (m_content) {
        m_content->hide();
        // Until the event loop deletes it, the old root stays connected; a late signal from it
        // only recomputes the mask from the current m_content.
        m_content->deleteLater();
    }
    m_content = root;
    if (root) {
        root->setParent(this);
        root->move(0, 0);
        connect(root, &KivToastRootView::cardGeometryChanged, this, &KivDropToastPanel::updateMask);
        if (root->tooltips())
            connect(root->tooltips()->store, &KivTooltipStore::activeChanged, this, &KivDropToastPanel::updateMask);
        root->show();
    }
    updateMask();
}

void KivDropToastPanel::applyLevel()
{
    const bool behind = wantsBehindDesktop();
    if (behind == m_behindDesktop)
        return;
    m_behindDesktop = behind;
    // setWindowFlags hides a visible window, so the state is read before the call and the panel
    // shown again after it.
    const bool wasVisible = isVisible();
    setWindowFlags(flags(behind));
    if (wasVisible)
        show();
}

void KivDropToastPanel::updateMask()
{
    // Clicks beside the card reach the windows below; the mask keeps the
    // card's shadow, which reaches 2 × 14 + 6 + 10 points past it.
    if (!onScreen())
        return;
    if (!m_content) {
        clearMask();
        return;
    }
    // The 44 points grow with the display scale, giving 66 at 1.5. toAlignedRect rounds outwards,
    // so a fractional edge does not cut into the shadow.
    const double pad = 44 * m_content->displayScale();
    QRegion region(m_content->cardRect().adjusted(-pad, -pad, pad, pad).toAlignedRect());
    // A hover bubble stands in the room above the card while it shows.
    if (const auto& tips = m_content->tooltips(); tips && tips->store->active())
        region += QRect(0, 0, width(), int(std::ceil(m_content->cardRect().top())));
    setMask(region);
}

} // namespace quavelin
