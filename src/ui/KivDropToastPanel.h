#pragma once

#include <QPointer>
#include <QWidget>

namespace quavelin {

class KivToastRootView;

// The one floating panel all toasts are shown in: frameless, on top, never
// taking focus or activating the application, transparent but for the card.
class KivDropToastPanel : public QWidget {
    Q_OBJECT
public:
    KivDropToastPanel();

    // The panel's opacity as last set (the window system may round it).
    double alpha() const { return m_alpha; }
    void setAlpha(double alpha);

    // Replaces the toast shown; the old root goes away once control returns
    // to the event loop, so a button may replace the toast it sits on.
    void setContent(KivToastRootView* root);
    KivToastRootView* content() const { return m_content; }

    // Above other windows, or below the desktop for captures that must not be seen.
    void applyLevel();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateMask();

    double m_alpha = 1;
    QPointer<KivToastRootView> m_content;
    bool m_behindDesktop = false;
};

} // namespace quavelin
