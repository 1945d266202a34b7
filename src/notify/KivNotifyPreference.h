/*
 * Defines the notification kinds, the keys for their settings and the gate that reads them. A
 * kind's key is the prefix plus its raw name, as in quavelinNotify_trashReminder.
 */
#pragma once

#include <QString>

#include <array>
#include <optional>

namespace quavelin {

// A new kind needs its name at the same position in the name table, and a place in allNotifyKinds,
// or it gets no registered default.
enum class KivNotifyKind { lowStorage, appNotResponding, driveAlmostFull, trashReminder, cleanupFinished, preventSleepEnded, nearbyReceived };

inline constexpr std::array<KivNotifyKind, 7> allNotifyKinds = {
    KivNotifyKind::lowStorage,      KivNotifyKind::appNotResponding,  KivNotifyKind::driveAlmostFull, KivNotifyKind::trashReminder,
    KivNotifyKind::cleanupFinished, KivNotifyKind::preventSleepEnded, KivNotifyKind::nearbyReceived};

QString rawValue(KivNotifyKind kind);
std::optional<KivNotifyKind> kivNotifyKindFromRaw(const QString& raw);

struct KivNotifyPreference {
    static constexpr const char* enabledKey = "quavelinNotifyEnabled";
    static constexpr const char* lowStorageLevelKey = "quavelinNotifyLowStorageLevel";
    static constexpr const char* kindKeyPrefix = "quavelinNotify_";
    static QString kindKey(KivNotifyKind kind) { return QString::fromLatin1(kindKeyPrefix) + rawValue(kind); }

    // Master switch on, low-space level 10 %, every kind on; registered, never written.
    static void registerDefaults();
};

// The gate every notification sender consults.
struct KivNotify {
    // True only if both the master switch and the kind's own switch are on, and never in a preview
    // run.
    static bool allowed(KivNotifyKind kind);
};

} // namespace quavelin
