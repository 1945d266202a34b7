/*
 * Serves a screen list that the test sets, and signals when it is replaced. The main index
 * survives a replacement, so it can point past a shorter list, and mainScreen() then gives
 * nothing.
 */
#include "platform/fakes/FakeScreens.h"

namespace quavelin {

FakeScreens::FakeScreens(QList<ScreenInfo> screens) : m_screens(std::move(screens)) {}

std::optional<ScreenInfo> FakeScreens::mainScreen() const
{
    if (m_main < 0 || m_main >= m_screens.size())
        return std::nullopt;
    return m_screens[m_main];
}

ScreenGeometry FakeScreens::geometry() const
{
    if (m_screens.isEmpty())
        return ScreenGeometry{QRectF()};
    // The first screen is used whatever the main index, moved to 0,0 with its size kept.
    const QRectF f = m_screens.first().frame;
    return ScreenGeometry{QRectF(0, 0, f.width(), f.height())};
}

void FakeScreens::setScreens(QList<ScreenInfo> screens)
{
    m_screens = std::move(screens);
    emit screensChanged();
}

ScreenInfo FakeScreens::make(const QString& name, QRectF frame, QRectF visibleFrame)
{
    ScreenInfo s;
    s.name = name;
    s.frame = frame;
    s.visibleFrame = visibleFrame.isNull() ? frame : visibleFrame;
    return s;
}

} // namespace quavelin
