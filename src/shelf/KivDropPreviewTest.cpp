/*
 * Recognises a self-test run from environment variables, picks the window level and flags for
 * shelf windows, and swaps a few stored settings for fixed ones during a test. pinSettings keeps
 * the old state in one process-wide Saved, and restoreSettings writes it back and empties it. Both
 * exit hooks can therefore fire, and only the first has an effect.
 */
#include "shelf/KivDropPreviewTest.h"

#include "platform/DragWatcher.h"
#include "platform/Environment.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>

#include <cstdlib>

namespace quavelin {

namespace {

// Keys that had no stored value are kept apart, because they must be removed again rather than
// set.
struct Saved {
    QVariantMap values;
    QStringList missing;
};

Saved& saved()
{
    static Saved s;
    return s;
}

void restoreAtExit() { KivDropPreviewTest::restoreSettings(); }

} // namespace

bool KivDropPreviewTest::detect()
{
    return Environment::has(featureTestVariable) || Environment::has(clickTestVariable) || Environment::has(shakeGuardVariable);
}

bool KivDropPreviewTest::running()
{
    static const bool r = detect();
    return r;
}

KivDropPreviewTest::WindowLevel KivDropPreviewTest::windowLevel()
{
    return Environment::equals(behindDesktopVariable, QStringLiteral("1")) ? WindowLevel::behindDesktop : WindowLevel::floating;
}

Qt::WindowFlags KivDropPreviewTest::windowFlags()
{
    // Shelf windows start out refusing the focus; KivDropPanel::setTakesKeyboard lifts that flag
    // when a panel needs typing.
    Qt::WindowFlags f = Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint | Qt::WindowDoesNotAcceptFocus;
    f |= windowLevel() == WindowLevel::behindDesktop ? Qt::WindowStaysOnBottomHint : Qt::WindowStaysOnTopHint;
    return f;
}

QVariantMap KivDropPreviewTest::pinnedValues()
{
    return {
        {QStringLiteral("quavelinKivDropEnabled"), true},
        {QStringLiteral("quavelinKivDropGrid"), false},
        {QStringLiteral("quavelinKivDropAutoHide"), false},
        {QStringLiteral("quavelinKivDropShakeOpens"), QStringLiteral("new")},
        {QStringLiteral("quavelinKivDropAppearDelay"), 0.0},
    };
}

void KivDropPreviewTest::pinSettings()
{
    UserDefaults& d = UserDefaults::standard();
    const QVariantMap pinned = pinnedValues();
    for (auto it = pinned.cbegin(); it != pinned.cend(); ++it) {
        // The old value has to be read before set() below replaces it.
        if (d.hasStoredValue(it.key()))
            saved().values.insert(it.key(), *d.object(it.key()));
        else
            saved().missing << it.key();
        d.set(it.key(), it.value());
    }
    // A normal exit either destroys the application object or calls exit().
    if (auto* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, &restoreAtExit);
    // Registered after the loop has created the Saved static, so at exit this handler runs before
    // that object is destroyed.
    std::atexit(&restoreAtExit);
}

void KivDropPreviewTest::restoreSettings()
{
    Saved& s = saved();
    if (s.values.isEmpty() && s.missing.isEmpty())
        return;
    UserDefaults& d = UserDefaults::standard();
    for (auto it = s.values.cbegin(); it != s.values.cend(); ++it)
        d.set(it.key(), it.value());
    for (const QString& k : std::as_const(s.missing))
        d.remove(k);
    // The process is about to end, so the restored values are written out now.
    d.synchronize();
    s = {};
}

QSet<int> KivDropDragSignal::layers() { return DragWatcher::shared().windowLayers(); }

int KivDropDragSignal::draggingLevel() { return DragWatcher::draggingLayer; }

bool KivDropBarPreference::isOn() { return UserDefaults::standard().boolValue(QLatin1String(key)).value_or(true); }

} // namespace quavelin
