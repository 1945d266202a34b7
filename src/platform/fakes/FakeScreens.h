#pragma once

#include "platform/Screens.h"

namespace quavelin {

class FakeScreens final : public Screens {
    Q_OBJECT
public:
    explicit FakeScreens(QList<ScreenInfo> screens = {});

    QList<ScreenInfo> screens() const override { return m_screens; }
    std::optional<ScreenInfo> mainScreen() const override;
    ScreenGeometry geometry() const override;

    void setScreens(QList<ScreenInfo> screens);
    void setMainIndex(int index) { m_main = index; }

    // A screen at the origin whose visible frame leaves `top` points for a menu bar.
    static ScreenInfo make(const QString& name, QRectF frame, QRectF visibleFrame = {});

private:
    QList<ScreenInfo> m_screens;
    int m_main = 0;
};

} // namespace quavelin
