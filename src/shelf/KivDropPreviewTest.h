#pragma once

#include <QSet>
#include <QStringList>
#include <QVariantMap>
#include <Qt>

namespace quavelin {

// Whether the process runs one of the shelf's built-in self-tests, the
// window level of every shelf window, and the shelf settings a test pins
// for its run and puts back at a normal exit. Main thread.
struct KivDropPreviewTest {
    static constexpr const char* featureTestVariable = "QUAVELIN_PREVIEW_KIVDROP_FEATURETEST";
    static constexpr const char* clickTestVariable = "QUAVELIN_PREVIEW_KIVDROP_CLICKTEST";
    static constexpr const char* shakeGuardVariable = "QUAVELIN_PREVIEW_KIVDROP_SHAKEGUARD";
    static constexpr const char* behindDesktopVariable = "QUAVELIN_PREVIEW_BEHIND_DESKTOP";

    enum class WindowLevel { floating, behindDesktop };

    // One of the three test variables is set, whatever its value; decided once.
    static bool running();
    // The same decision made now from the environment.
    static bool detect();

    // Floating above other windows; below every other window (the desktop
    // included) when the behind-desktop switch is exactly "1". Read on every use.
    static WindowLevel windowLevel();
    // The window flags that put a shelf window or panel at that level.
    static Qt::WindowFlags windowFlags();

    // Saves and pins the five settings a test relies on; they come back at a normal exit.
    static void pinSettings();
    static void restoreSettings();
    static QVariantMap pinnedValues();
};

// What is on screen: the layers of the windows shown, and the layer of drag images.
struct KivDropDragSignal {
    static QSet<int> layers();
    static int draggingLevel();
};

// Whether a shelf's action bar is wanted at all ("quavelinKivDropActionBar", on unless stored false).
struct KivDropBarPreference {
    static constexpr const char* key = "quavelinKivDropActionBar";
    static bool isOn();
};

} // namespace quavelin
