#pragma once

namespace quavelin {

class UserDefaults;

// Copies settings once from the preview build's domain into this one.
struct PreviewSettingsMigration {
    static constexpr const char* previewDomain = "com.glimmerfold.quavelin.preview";
    static constexpr const char* doneKey = "quavelinMigratedFromPreviewID";
    static void run();
    static void run(UserDefaults& defaults);
};

// Turns the Prevent Sleep tool off once.
struct PreventSleepDefaultOff {
    static constexpr const char* doneKey = "quavelinPreventSleepDefaultOffV1";
    static constexpr const char* choicesKey = "quavelinTinkrelChoicesV1";
    static void run();
    static void run(UserDefaults& defaults);
};

} // namespace quavelin
