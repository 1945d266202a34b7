#pragma once

#include "archive/KivArchiveError.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace quavelin {

// Every enumeration is stored by its raw value; an unknown or missing value gives the default.

enum class KivArchiveFormat { zip, sevenZip, tar, tarGz, tarBz2, tarXz, tarZst, tarLz4, aar, dmg, iso, rar };
enum class KivArchiveLevel { store, fast, normal, best };
enum class KivArchiveMethod { lzma2, ppmd, bzip2, deflate };
enum class KivArchiveLock { standard, aes256 };
enum class KivArchiveSplit { off, mb25, mb100, gb1, custom };
enum class KivArchiveFolderRule { smart, always, never };
enum class KivArchiveDestination { beside, downloads, ask, folder };

inline constexpr std::array allArchiveFormats{
    KivArchiveFormat::zip,    KivArchiveFormat::sevenZip, KivArchiveFormat::tar, KivArchiveFormat::tarGz,
    KivArchiveFormat::tarBz2, KivArchiveFormat::tarXz,    KivArchiveFormat::tarZst, KivArchiveFormat::tarLz4,
    KivArchiveFormat::aar,    KivArchiveFormat::dmg,      KivArchiveFormat::iso, KivArchiveFormat::rar};
inline constexpr std::array allArchiveLevels{KivArchiveLevel::store, KivArchiveLevel::fast, KivArchiveLevel::normal,
                                             KivArchiveLevel::best};
inline constexpr std::array allArchiveMethods{KivArchiveMethod::lzma2, KivArchiveMethod::ppmd, KivArchiveMethod::bzip2,
                                              KivArchiveMethod::deflate};
inline constexpr std::array allArchiveLocks{KivArchiveLock::standard, KivArchiveLock::aes256};
inline constexpr std::array allArchiveSplits{KivArchiveSplit::off, KivArchiveSplit::mb25, KivArchiveSplit::mb100,
                                             KivArchiveSplit::gb1, KivArchiveSplit::custom};
inline constexpr std::array allArchiveFolderRules{KivArchiveFolderRule::smart, KivArchiveFolderRule::always,
                                                  KivArchiveFolderRule::never};

QString rawValue(KivArchiveFormat v);
QString rawValue(KivArchiveLevel v);
QString rawValue(KivArchiveMethod v);
QString rawValue(KivArchiveLock v);
QString rawValue(KivArchiveSplit v);
QString rawValue(KivArchiveFolderRule v);
QString rawValue(KivArchiveDestination v);

std::optional<KivArchiveFormat> archiveFormatFromRaw(const QString& raw);
std::optional<KivArchiveLevel> archiveLevelFromRaw(const QString& raw);
std::optional<KivArchiveMethod> archiveMethodFromRaw(const QString& raw);
std::optional<KivArchiveSplit> archiveSplitFromRaw(const QString& raw);
std::optional<KivArchiveDestination> archiveDestinationFromRaw(const QString& raw);

// What each output format is and can do.
namespace KivArchiveFormats {
QString title(KivArchiveFormat f);
QString fileExtension(KivArchiveFormat f);
QString explanation(KivArchiveFormat f);
QColor color(KivArchiveFormat f);
bool supportsPassword(KivArchiveFormat f);
bool supportsSplit(KivArchiveFormat f);
bool supportsLevel(KivArchiveFormat f);
bool supportsLeaveOut(KivArchiveFormat f);
// Present while the format cannot be made on this computer.
std::optional<QString> unavailableReason(KivArchiveFormat f);
} // namespace KivArchiveFormats

QString lockTitle(KivArchiveLock lock);

// One archive to make.
struct KivArchiveOptions {
    static constexpr const char* formatKey = "quavelinArchiveFormat";
    static constexpr const char* levelKey = "quavelinArchiveLevel";
    static constexpr const char* methodKey = "quavelinArchiveMethod";
    static constexpr const char* lockKey = "quavelinArchiveLock";
    static constexpr const char* splitKey = "quavelinArchiveSplit";
    static constexpr const char* customSplitMBKey = "quavelinArchiveCustomSplitMB";
    static constexpr const char* leaveOutMacFilesKey = "quavelinArchiveLeaveOutMacFiles";
    static constexpr const char* verifyKey = "quavelinArchiveVerify";
    static constexpr const char* encryptNamesKey = "quavelinArchiveEncryptNames";
    static constexpr const char* trashOriginalsKey = "quavelinArchiveTrashOriginals";
    static constexpr const char* eachSeparatelyKey = "quavelinArchiveEachSeparately";

    QString name;
    KivArchiveFormat format = KivArchiveFormat::zip;
    KivArchiveLevel level = KivArchiveLevel::normal;
    KivArchiveMethod method = KivArchiveMethod::lzma2;
    QString password; // empty: no password
    KivArchiveLock lock = KivArchiveLock::standard;
    bool encryptNames = true;
    KivArchiveSplit split = KivArchiveSplit::off;
    qint64 customSplitMB = 10;
    bool eachSeparately = false;
    bool leaveOutMacFiles = true;
    bool verify = true;
    bool trashOriginals = false;
    std::optional<QString> saveTo; // a folder path

    // The user's last choices, for an archive of that base name.
    static KivArchiveOptions remembered(const QString& name);
    void remember() const;
    QString summary() const;
    qint64 splitBytes() const;
    QString splitTitle() const;

    bool operator==(const KivArchiveOptions&) const = default;
};

// One archive to unpack.
struct KivArchiveExtractOptions {
    static constexpr const char* folderRuleKey = "quavelinArchiveFolderRule";
    static constexpr const char* keepQuarantineKey = "quavelinArchiveKeepQuarantine";
    static constexpr const char* extractLeaveOutKey = "quavelinArchiveExtractLeaveOut";
    static constexpr const char* trashAfterExtractKey = "quavelinArchiveTrashAfterExtract";
    static constexpr const char* destinationKey = "quavelinArchiveDestination";
    static constexpr const char* customFolderKey = "quavelinArchiveCustomFolder";

    std::optional<QString> destination; // a folder path; absent: beside the archive
    KivArchiveFolderRule folderRule = KivArchiveFolderRule::smart;
    bool keepQuarantine = true;
    bool leaveOutMacFiles = true;
    bool trashArchive = false;

    // From the extraction settings; `asked` is the folder the user picked when the destination is "ask".
    static KivArchiveExtractOptions current(const std::optional<QString>& asked = std::nullopt);
    // Fixed options that do not depend on the user's settings.
    static KivArchiveExtractOptions classic();

    bool operator==(const KivArchiveExtractOptions&) const = default;
};

// Where the optional archive tools are found. Nothing is cached: a tool the
// user installs is offered at the next look.
struct KivArchiveTools {
    // ~/.local/bin, /usr/local/bin, /usr/bin, /opt/rar, in that order.
    static QStringList folders();
    // The first executable of the names, folders first, then names in order.
    static std::optional<QString> find(const QStringList& names);
    static std::optional<QString> sevenZip();
    static std::optional<QString> rar();
    // What unpacks locked RAR archives: unrar, or rar itself.
    static std::optional<QString> unrar();

    static void setFoldersForTesting(const std::optional<QStringList>& folders);
};

// Settings of the archive feature that are read with a type check.
struct KivArchivePreference {
    static constexpr const char* enabledKey = "quavelinKivArchiveEnabled";
    static constexpr const char* openActionKey = "quavelinArchiveOpenAction";
    static constexpr const char* servicesKey = "quavelinArchiveServices";
    static constexpr const char* revealAfterKey = "quavelinArchiveRevealAfter";
    static constexpr const char* maxJobsKey = "quavelinArchiveMaxJobs";
    static constexpr const char* lowPriorityOnBatteryKey = "quavelinArchiveLowPriorityOnBattery";

    // The stored Bool, or the fallback when absent or not a Bool.
    static bool boolValue(const QString& key, bool fallback);
    static bool boolValue(const char* key, bool fallback) { return boolValue(QString::fromLatin1(key), fallback); }
};

} // namespace quavelin
