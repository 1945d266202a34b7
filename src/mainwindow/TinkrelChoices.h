#pragma once

namespace quavelin {

// The saved on/off choices of the optional tools.
struct TinkrelChoices {
    static constexpr const char* storeKey = "quavelinTinkrelChoicesV1";
    // Stores the five tools' switches under one dictionary; nothing in a preview run.
    static void record();
    // Re-applies the saved choices; with none saved, saves the live ones.
    static void restore();
};

} // namespace quavelin
