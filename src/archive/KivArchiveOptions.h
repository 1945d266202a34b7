#pragma once

#include <QString>

#include <optional>

namespace quavelin {

// The options of one archive job.
struct KivArchiveOptions {
    enum class Format { zip, sevenZip, tar, tarGz, tarBz2, tarXz, tarZst, tarLz4, aar, dmg, iso, rar };
    enum class Level { store, fast, normal, best };
    enum class Method { lzma2, ppmd, bzip2, deflate };
    enum class Lock { standard, aes256 };
    enum class Split { off, mb25, mb100, gb1, custom };

    QString name;
    Format format = Format::zip;
    Level level = Level::normal;
    Method method = Method::lzma2;
    QString password;
    Lock lock = Lock::standard;
    bool encryptNames = false;
    Split split = Split::off;
    int customSplitMB = 0;
    bool eachSeparately = false;
    bool leaveOutMacFiles = true;
    bool verify = false;
    bool trashOriginals = false;
    std::optional<QString> saveTo;

    bool operator==(const KivArchiveOptions&) const = default;
};

struct KivArchivePreference {
    static constexpr const char* enabledKey = "quavelinKivArchiveEnabled";
    static constexpr const char* openActionKey = "quavelinArchiveOpenAction";
    // The stored Bool, or the fallback when absent or not a Bool.
    static bool boolValue(const QString& key, bool fallback);
};

} // namespace quavelin
