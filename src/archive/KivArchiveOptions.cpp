/*
 * Turns archive choices into stored text and back, and answers what each format can do on this
 * machine. The rawValue() texts are what remember() writes to the user's settings, and
 * remembered() and current() read them back with a fallback for each one that is missing or
 * unknown. Tool lookups feed the format catalogue, which in turn decides which options count when
 * a job's piece size or summary is worked out. The settings store and the folder override for
 * tests are the shared state; the override is guarded by a mutex.
 */
#include "archive/KivArchiveOptions.h"

#include "archive/KivArchiveShelfBridge.h"
#include "platform/Paths.h"
#include "platform/ProcessRunner.h"
#include "platform/UserDefaults.h"
#include "ui/KivTheme.h"

#include <QMutex>

#include <limits>

namespace quavelin {

namespace {

// The reverse of rawValue(): tries each value in `all` until its text matches exactly, so "tar.gz"
// gives tarGz and "ZIP" gives none. A value left out of the array can be stored but not read back.
template <class E, size_t N>
std::optional<E> parse(const QString& raw, const std::array<E, N>& all)
{
    for (E e : all)
        if (rawValue(e) == raw)
            return e;
    return std::nullopt;
}

QString key(const char* k) { return QString::fromLatin1(k); }

// A static inside the function is built on first use, and C++ makes that thread-safe, so the order
// of static initialisation across files doesn't matter.
QMutex& foldersMutex()
{
    static QMutex m;
    return m;
}

// Hold foldersMutex() for as long as the returned reference is in use. None means the normal
// folders; an empty list is an override too, and means no folder at all.
std::optional<QStringList>& foldersOverride()
{
    static std::optional<QStringList> folders;
    return folders;
}

} // namespace

// These texts serve twice, as the stored setting and, through fileExtension(), as the file
// extension. Changing one makes a choice stored earlier unreadable, and remembered() then falls
// back to ZIP.
QString rawValue(KivArchiveFormat v)
{
    switch (v) {
    case KivArchiveFormat::zip: return QStringLiteral("zip");
    case KivArchiveFormat::sevenZip: return QStringLiteral("7z");
    case KivArchiveFormat::tar: return QStringLiteral("tar");
    case KivArchiveFormat::tarGz: return QStringLiteral("tar.gz");
    case KivArchiveFormat::tarBz2: return QStringLiteral("tar.bz2");
    case KivArchiveFormat::tarXz: return QStringLiteral("tar.xz");
    case KivArchiveFormat::tarZst: return QStringLiteral("tar.zst");
    case KivArchiveFormat::tarLz4: return QStringLiteral("tar.lz4");
    case KivArchiveFormat::aar: return QStringLiteral("aar");
    case KivArchiveFormat::dmg: return QStringLiteral("dmg");
    case KivArchiveFormat::iso: return QStringLiteral("iso");
    case KivArchiveFormat::rar: return QStringLiteral("rar");
    }
    // The switch has no default so that compilers can warn when a new format lacks a case; this
    // line is reached only by a value outside the enum.
    return {};
}

// Also shown to users: summary() prints the level with this text.
QString rawValue(KivArchiveLevel v)
{
    switch (v) {
    case KivArchiveLevel::store: return QStringLiteral("store");
    case KivArchiveLevel::fast: return QStringLiteral("fast");
    case KivArchiveLevel::normal: return QStringLiteral("normal");
    case KivArchiveLevel::best: return QStringLiteral("best");
    }
    return {};
}

QString rawValue(KivArchiveMethod v)
{
    switch (v) {
    case KivArchiveMethod::lzma2: return QStringLiteral("lzma2");
    case KivArchiveMethod::ppmd: return QStringLiteral("ppmd");
    case KivArchiveMethod::bzip2: return QStringLiteral("bzip2");
    case KivArchiveMethod::deflate: return QStringLiteral("deflate");
    }
    return {};
}

// Anything but aes256 is written as "standard", and remembered() reads it by the same rule, so
// there is no parser for locks.
QString rawValue(KivArchiveLock v) { return v == KivArchiveLock::aes256 ? QStringLiteral("aes256") : QStringLiteral("standard"); }

// Names the choice, not its size: splitBytes() works out the bytes, and the number behind `custom`
// is stored under a key of its own.
QString rawValue(KivArchiveSplit v)
{
    switch (v) {
    case KivArchiveSplit::off: return QStringLiteral("off");
    case KivArchiveSplit::mb25: return QStringLiteral("mb25");
    case KivArchiveSplit::mb100: return QStringLiteral("mb100");
    case KivArchiveSplit::gb1: return QStringLiteral("gb1");
    case KivArchiveSplit::custom: return QStringLiteral("custom");
    }
    return {};
}

// current() compares the stored rule with its own "always" and "never" literals instead of going
// through parse(), so a text changed here must be changed there too.
QString rawValue(KivArchiveFolderRule v)
{
    switch (v) {
    case KivArchiveFolderRule::smart: return QStringLiteral("smart");
    case KivArchiveFolderRule::always: return QStringLiteral("always");
    case KivArchiveFolderRule::never: return QStringLiteral("never");
    }
    return {};
}

QString rawValue(KivArchiveDestination v)
{
    switch (v) {
    case KivArchiveDestination::beside: return QStringLiteral("beside");
    case KivArchiveDestination::downloads: return QStringLiteral("downloads");
    case KivArchiveDestination::ask: return QStringLiteral("ask");
    case KivArchiveDestination::folder: return QStringLiteral("folder");
    }
    return {};
}

std::optional<KivArchiveFormat> archiveFormatFromRaw(const QString& raw) { return parse(raw, allArchiveFormats); }
std::optional<KivArchiveLevel> archiveLevelFromRaw(const QString& raw) { return parse(raw, allArchiveLevels); }
std::optional<KivArchiveMethod> archiveMethodFromRaw(const QString& raw) { return parse(raw, allArchiveMethods); }
std::optional<KivArchiveSplit> archiveSplitFromRaw(const QString& raw) { return parse(raw, allArchiveSplits); }

std::optional<KivArchiveDestination> archiveDestinationFromRaw(const QString& raw)
{
    // A new destination has to be added here as well as to rawValue(); otherwise its stored text
    // reads as none and current() treats it as `beside`.
    constexpr std::array all{KivArchiveDestination::beside, KivArchiveDestination::downloads, KivArchiveDestination::ask,
                             KivArchiveDestination::folder};
    return parse(raw, all);
}

QString lockTitle(KivArchiveLock lock) { return lock == KivArchiveLock::aes256 ? QStringLiteral("AES-256") : QStringLiteral("Standard"); }

// ---- Format catalogue

namespace KivArchiveFormats {

QString title(KivArchiveFormat f)
{
    switch (f) {
    case KivArchiveFormat::zip: return QStringLiteral("ZIP");
    case KivArchiveFormat::sevenZip: return QStringLiteral("7Z");
    case KivArchiveFormat::tar: return QStringLiteral("TAR");
    case KivArchiveFormat::tarGz: return QStringLiteral("GZIP");
    case KivArchiveFormat::tarBz2: return QStringLiteral("BZIP2");
    case KivArchiveFormat::tarXz: return QStringLiteral("XZ");
    case KivArchiveFormat::tarZst: return QStringLiteral("ZSTD");
    case KivArchiveFormat::tarLz4: return QStringLiteral("LZ4");
    case KivArchiveFormat::aar: return QStringLiteral("AAR");
    case KivArchiveFormat::dmg: return QStringLiteral("DMG");
    case KivArchiveFormat::iso: return QStringLiteral("ISO");
    case KivArchiveFormat::rar: return QStringLiteral("RAR");
    }
    return {};
}

// Has no leading dot, and may have two parts, as in "tar.gz".
QString fileExtension(KivArchiveFormat f) { return rawValue(f); }

QString explanation(KivArchiveFormat f)
{
    switch (f) {
    case KivArchiveFormat::zip: return QStringLiteral("Opens with a double-click on every Mac and PC. The safest choice for sending.");
    case KivArchiveFormat::sevenZip: return QStringLiteral("Usually smaller than ZIP. Opens with 7-Zip, WinRAR or other archive apps.");
    case KivArchiveFormat::tar: return QStringLiteral("Packed together with no compression. Keeps file permissions, for Linux and developers.");
    case KivArchiveFormat::tarGz: return QStringLiteral("A .tar.gz: the usual format for Linux and developers. Keeps file permissions.");
    case KivArchiveFormat::tarBz2: return QStringLiteral("A .tar.bz2: a little smaller than GZIP, a little slower.");
    case KivArchiveFormat::tarXz: return QStringLiteral("A .tar.xz: the smallest of the TAR family, slower to make.");
    case KivArchiveFormat::tarZst: return QStringLiteral("A .tar.zst: Zstandard, very fast with good compression.");
    case KivArchiveFormat::tarLz4: return QStringLiteral("A .tar.lz4: the fastest, with lighter compression.");
    case KivArchiveFormat::aar: return QStringLiteral("Apple Archive: Apple's own format, fast on Apple silicon. Opens on Macs.");
    case KivArchiveFormat::dmg: return QStringLiteral("A Mac disk image. Double-click to open it like a drive. Can be locked with AES-256.");
    case KivArchiveFormat::iso: return QStringLiteral("A disc image for burning or virtual machines. Opens on Macs, PCs and Linux.");
    case KivArchiveFormat::rar: return QStringLiteral("WinRAR's format. Making RAR files needs WinRAR's rar tool for Mac.");
    }
    return {};
}

QColor color(KivArchiveFormat f)
{
    switch (f) {
    case KivArchiveFormat::zip: return KivTheme::orange;
    case KivArchiveFormat::sevenZip: return QColor(0xB0, 0x7A, 0x52);
    case KivArchiveFormat::tar: return QColor(0xE8, 0xC5, 0x47);
    case KivArchiveFormat::tarGz: return KivTheme::green;
    case KivArchiveFormat::tarBz2: return QColor(0x4F, 0x8B, 0xF0);
    case KivArchiveFormat::tarXz: return QColor(0x3F, 0xC2, 0xB5);
    case KivArchiveFormat::tarZst: return QColor(0x5B, 0xC8, 0xF5);
    case KivArchiveFormat::tarLz4: return QColor(0xA6, 0xAB, 0xB5);
    case KivArchiveFormat::aar: return QColor(0xC9, 0xCD, 0xD4);
    case KivArchiveFormat::dmg: return QColor(0x8E, 0x93, 0x9B);
    case KivArchiveFormat::iso: return QColor(0x7D, 0x81, 0x89);
    case KivArchiveFormat::rar: return QColor(0xA7, 0x7B, 0xF0);
    }
    return {};
}

// ZIP and DMG are answered outright, but 7Z and RAR depend on a search for their tool at each
// call, so the answer can differ between machines. Callers use it to decide whether a password is
// kept, refused or mentioned.
bool supportsPassword(KivArchiveFormat f)
{
    switch (f) {
    case KivArchiveFormat::zip:
    case KivArchiveFormat::dmg:
        return true;
    case KivArchiveFormat::sevenZip:
        return KivArchiveTools::sevenZip().has_value();
    case KivArchiveFormat::rar:
        return KivArchiveTools::rar().has_value();
    default:
        return false;
    }
}

// For the other formats splitBytes() answers 0 whatever split is chosen, so the choice can stay
// set while the user switches formats.
bool supportsSplit(KivArchiveFormat f)
{
    return f == KivArchiveFormat::zip || f == KivArchiveFormat::sevenZip || f == KivArchiveFormat::rar;
}

// TAR and ISO only pack files together, so summary() leaves the level out for them.
bool supportsLevel(KivArchiveFormat f) { return f != KivArchiveFormat::tar && f != KivArchiveFormat::iso; }

bool supportsLeaveOut(KivArchiveFormat f) { return f != KivArchiveFormat::dmg && f != KivArchiveFormat::iso; }

// None means the format can be made. The text goes to the user as it is, through the dialog's
// problem(), while remembered() only looks at whether there is one.
std::optional<QString> unavailableReason(KivArchiveFormat f)
{
    switch (f) {
    case KivArchiveFormat::rar:
        if (KivArchiveTools::rar())
            return std::nullopt;
        return QStringLiteral("Making RAR files needs WinRAR's rar tool, which isn't on this Mac. Install it from its maker's "
                              "site, or choose ZIP or 7Z. Opening RAR files already works.");
    // Apple's archive and disk-image tools have no Linux counterpart.
    case KivArchiveFormat::aar:
        return QStringLiteral("Apple Archive needs Apple's aa tool, which Linux doesn't have. Choose ZIP or another format.");
    case KivArchiveFormat::dmg:
        return QStringLiteral("Making DMG disk images needs Apple's hdiutil tool, which Linux doesn't have. Choose ZIP, or ISO "
                              "for a disc image.");
    default:
        return std::nullopt;
    }
}

} // namespace KivArchiveFormats

// ---- Options of one archive to make

KivArchiveOptions KivArchiveOptions::remembered(const QString& name)
{
    const UserDefaults& d = UserDefaults::standard();
    // A key that was never stored reads as empty text, which matches no rawValue(), so each choice
    // below ends at its own default.
    auto parsed = [&](const char* k) { return d.stringValue(key(k)).value_or(QString()); };

    KivArchiveOptions o;
    o.name = name;
    // The password and the target folder belong to a single archive. remember() writes neither,
    // and they start out blank here.
    o.password.clear();
    o.saveTo.reset();
    o.format = archiveFormatFromRaw(parsed(formatKey)).value_or(KivArchiveFormat::zip);
    // A stored choice can outlive its tool: with "rar" remembered and the rar tool since removed,
    // the options start from ZIP instead of a format that can't be made.
    if (KivArchiveFormats::unavailableReason(o.format))
        o.format = KivArchiveFormat::zip;
    o.level = archiveLevelFromRaw(parsed(levelKey)).value_or(KivArchiveLevel::normal);
    o.method = archiveMethodFromRaw(parsed(methodKey)).value_or(KivArchiveMethod::lzma2);
    o.lock = parsed(lockKey) == QLatin1String("aes256") ? KivArchiveLock::aes256 : KivArchiveLock::standard;
    o.split = archiveSplitFromRaw(parsed(splitKey)).value_or(KivArchiveSplit::off);
    // Taken as stored, without a range check; splitBytes() clamps it when the size is needed.
    o.customSplitMB = d.integerValue(key(customSplitMBKey)).value_or(10);
    o.leaveOutMacFiles = d.boolOr(key(leaveOutMacFilesKey), true);
    o.verify = d.boolOr(key(verifyKey), true);
    o.encryptNames = d.boolOr(key(encryptNamesKey), true);
    o.trashOriginals = d.boolOr(key(trashOriginalsKey), false);
    o.eachSeparately = d.boolOr(key(eachSeparatelyKey), false);
    return o;
}

void KivArchiveOptions::remember() const
{
    // Test runs leave the user's stored choices untouched.
    if (KivArchiveShelfBridge::testMode())
        return;
    UserDefaults& d = UserDefaults::standard();
    d.set(key(formatKey), rawValue(format));
    d.set(key(levelKey), rawValue(level));
    d.set(key(methodKey), rawValue(method));
    d.set(key(lockKey), rawValue(lock));
    d.set(key(splitKey), rawValue(split));
    d.set(key(customSplitMBKey), customSplitMB);
    d.set(key(leaveOutMacFilesKey), leaveOutMacFiles);
    d.set(key(verifyKey), verify);
    d.set(key(encryptNamesKey), encryptNames);
    d.set(key(trashOriginalsKey), trashOriginals);
}

// The size of one piece in bytes, where 0 means a single unsplit file.
qint64 KivArchiveOptions::splitBytes() const
{
    if (!KivArchiveFormats::supportsSplit(format))
        return 0;
    // Sizes are binary although the titles say MB and GB: 25 MB is 26,214,400 bytes and 1 GB is
    // 1,073,741,824.
    constexpr qint64 mib = 1048576;
    switch (split) {
    case KivArchiveSplit::off: return 0;
    case KivArchiveSplit::mb25: return 25 * mib;
    case KivArchiveSplit::mb100: return 100 * mib;
    case KivArchiveSplit::gb1: return 1024 * mib;
    case KivArchiveSplit::custom: {
        // A stored size too large for bytes is held at the largest that fits.
        constexpr qint64 largest = std::numeric_limits<qint64>::max() / mib;
        // The lower bound matters too: a stored 0 or negative number becomes 1, giving 1,048,576
        // bytes, since 0 would mean no splitting. The upper bound is 8,796,093,022,207; one more
        // would overflow the multiplication. The default of 10 gives 10,485,760.
        return std::clamp<qint64>(customSplitMB, 1, largest) * mib;
    }
    }
    return 0;
}

QString KivArchiveOptions::splitTitle() const
{
    switch (split) {
    case KivArchiveSplit::off: return QStringLiteral("Off");
    case KivArchiveSplit::mb25: return QStringLiteral("25 MB");
    case KivArchiveSplit::mb100: return QStringLiteral("100 MB");
    case KivArchiveSplit::gb1: return QStringLiteral("1 GB");
    case KivArchiveSplit::custom: return QString::number(customSplitMB) + QStringLiteral(" MB");
    }
    return {};
}

// Names only what will take effect for this format. A ZIP at normal level with an AES-256 password
// and 25 MB pieces reads "ZIP, normal, AES-256 password, in 25 MB pieces".
QString KivArchiveOptions::summary() const
{
    QStringList parts{KivArchiveFormats::title(format)};
    if (KivArchiveFormats::supportsLevel(format)) {
        parts << rawValue(level);
        // The method is a 7Z choice, and at `store` nothing is compressed, so it would say
        // nothing: the text is then just "7Z, store".
        if (format == KivArchiveFormat::sevenZip && level != KivArchiveLevel::store) {
            switch (method) {
            case KivArchiveMethod::lzma2: parts << QStringLiteral("LZMA2"); break;
            case KivArchiveMethod::ppmd: parts << QStringLiteral("PPMd"); break;
            case KivArchiveMethod::bzip2: parts << QStringLiteral("BZip2"); break;
            case KivArchiveMethod::deflate: parts << QStringLiteral("Deflate"); break;
            }
        }
    }
    // Both tests are needed, as the options may still carry a password typed for another format.
    if (!password.isEmpty() && KivArchiveFormats::supportsPassword(format)) {
        // The lock choice is spelled out for ZIP alone; DMG has one fixed kind, and the rest just
        // say "password".
        if (format == KivArchiveFormat::dmg)
            parts << QStringLiteral("AES-256 password");
        else if (format == KivArchiveFormat::zip)
            parts << lockTitle(lock) + QStringLiteral(" password");
        else
            parts << QStringLiteral("password");
    }
    // Asks splitBytes() and not `split`, so a tar.gz with 100 MB still selected doesn't claim to
    // come in pieces.
    if (splitBytes() > 0)
        parts << QStringLiteral("in ") + splitTitle() + QStringLiteral(" pieces");
    return parts.join(QStringLiteral(", "));
}

// ---- Options of one archive to unpack

KivArchiveExtractOptions KivArchiveExtractOptions::current(const std::optional<QString>& asked)
{
    // `asked` is the folder the user picked for this request. It is used only when the stored
    // destination is `ask`; under the other settings it is ignored.
    const UserDefaults& d = UserDefaults::standard();
    KivArchiveExtractOptions o;
    const QString rule = d.stringValue(key(folderRuleKey)).value_or(QString());
    // A missing or unknown rule counts as `smart`.
    o.folderRule = rule == QLatin1String("always") ? KivArchiveFolderRule::always
        : rule == QLatin1String("never")           ? KivArchiveFolderRule::never
                                                   : KivArchiveFolderRule::smart;
    o.keepQuarantine = d.boolOr(key(keepQuarantineKey), true);
    o.leaveOutMacFiles = d.boolOr(key(extractLeaveOutKey), true);
    o.trashArchive = d.boolOr(key(trashAfterExtractKey), false);
    const auto dest = archiveDestinationFromRaw(d.stringValue(key(destinationKey)).value_or(QString()));
    switch (dest.value_or(KivArchiveDestination::beside)) {
    case KivArchiveDestination::downloads:
        o.destination = Paths::downloads();
        break;
    case KivArchiveDestination::ask:
        // May be none, which leaves the destination unset.
        o.destination = asked;
        break;
    case KivArchiveDestination::folder:
        // With no folder stored, or an empty one, the destination stays as constructed, the same
        // outcome as `beside`.
        if (auto folder = d.stringValue(key(customFolderKey)); folder && !folder->isEmpty())
            o.destination = *folder;
        break;
    case KivArchiveDestination::beside:
        break;
    }
    return o;
}

KivArchiveExtractOptions KivArchiveExtractOptions::classic()
{
    // Reads no settings, so the result is the same whatever the user has chosen for extraction.
    KivArchiveExtractOptions o;
    o.folderRule = KivArchiveFolderRule::always;
    o.keepQuarantine = true;
    o.leaveOutMacFiles = false;
    o.trashArchive = false;
    return o;
}

// ---- Tools

QStringList KivArchiveTools::folders()
{
    {
        // The list is copied while the lock is held, and the inner block releases it before the
        // normal folders are put together.
        QMutexLocker lock(&foldersMutex());
        if (foldersOverride())
            return *foldersOverride();
    }
    // Order is priority: find() takes the first hit, so a tool in the user's own folder wins over
    // one installed for the whole system.
    return {Paths::home() + QStringLiteral("/.local/bin"), QStringLiteral("/usr/local/bin"), QStringLiteral("/usr/bin"),
            QStringLiteral("/opt/rar")};
}

std::optional<QString> KivArchiveTools::find(const QStringList& names)
{
    // Folders are the outer loop, so an earlier folder outranks an earlier name: 7za in
    // ~/.local/bin is chosen over 7zz in /usr/bin. Passing findTool() one folder at a time is what
    // keeps this order; the names only decide within a folder.
    for (const QString& folder : folders())
        for (const QString& name : names)
            if (auto found = ProcessRunner::findTool(name, {folder}))
                return found;
    return std::nullopt;
}

std::optional<QString> KivArchiveTools::sevenZip() { return find({QStringLiteral("7zz"), QStringLiteral("7z"), QStringLiteral("7za")}); }

std::optional<QString> KivArchiveTools::rar() { return find({QStringLiteral("rar")}); }

// The rar tool can unpack as well, so it stands in where unrar is not found.
std::optional<QString> KivArchiveTools::unrar() { return find({QStringLiteral("unrar"), QStringLiteral("rar")}); }

void KivArchiveTools::setFoldersForTesting(const std::optional<QStringList>& folders)
{
    // None brings the normal folders back, while an empty list makes each tool look missing. The
    // override lasts until the next call, so a test has to reset it.
    QMutexLocker lock(&foldersMutex());
    foldersOverride() = folders;
}

bool KivArchivePreference::boolValue(const QString& key, bool fallback) { return UserDefaults::standard().boolOr(key, fallback); }

} // namespace quavelin
