#pragma once

namespace quavelin {

// Gives shelves the archive feature's doors: unpacking shelf archives as a
// shelf job with the remembered extraction settings and passwords, and quick
// archives in a chosen format.
struct KivDropArchiveBridge {
    static void install();
};

} // namespace quavelin
