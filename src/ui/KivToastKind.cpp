/*
 * Sorts toast messages into kinds and decides from the user defaults whether a kind may appear.
 * fromFile picks the kind from a source file's name through the prefix table, and allows() then
 * checks the master switch and the kind's own switch. Texts, symbols and ids come from one table
 * indexed by the enum value. The ids also form the stored switch keys, so renaming one would
 * detach it from the user's saved choice.
 */
#include "ui/KivToastKind.h"

#include "platform/UserDefaults.h"

namespace quavelin {

namespace {

// One row of display data for a kind. The id doubles as the raw value that fromRawValue matches.
struct KindInfo {
    const char* id;
    const char* title;
    const char* explanation;
    const char* symbol;
};

// In the order of KivToastKind::Value.
constexpr std::array<KindInfo, 12> kinds = {{
    {"shelves", "KivDrop shelves", "What happened when you drop, share, convert or clear files on a shelf.", "tray.full.fill"},
    {"sendToMac", "Send to Mac", "Sending and receiving shelves between your Macs.", "laptopcomputer.and.arrow.down"},
    {"storage", "Storage and cleanups", "Scans, cleanups, uninstalling and emptying the Trash.", "internaldrive.fill"},
    {"drives", "Choosing a drive", "Which drive you picked for Storage and its tools.", "externaldrive.fill"},
    {"tinkrels", "Tinkrels turning on or off", "When you turn an Tinkrel on or off.", "sparkles"},
    {"preventSleep", "Prevent Sleep", "When Prevent Sleep starts or ends.", "moon.zzz.fill"},
    {"kivSelect", "KivSelect actions", "What Copy, Cut, Paste, Search and the other toolbar actions just did.", "character.cursor.ibeam"},
    {"windows", "KivWindows", "Arranging, hiding and showing windows.", "macwindow.on.rectangle"},
    {"xdr", "KivXDR brightness", "Extra brightness and extra dim changes.", "sun.max.fill"},
    {"archive", "Zips and archives", "Making and opening zips and other archives.", "doc.zipper"},
    {"volume", "Volume Mixer and sound", "Sound devices, app volumes and the mixer.", "speaker.wave.2.fill"},
    {"app", "Settings, setup and updates", "Changes in All Settings, permissions, setup and updates.", "gearshape.fill"},
}};

// Indexes by enum value without a bounds check, so a new Value needs its row at the same position
// in the table.
const KindInfo& info(KivToastKind k) { return kinds[size_t(KivToastKind::Value(k))]; }

// The longer "KivDrop..." prefixes come first so that nearby sharing and
// shelf archiving keep their own switches.
struct Prefix {
    const char* prefix;
    KivToastKind::Value kind;
};
// The first match wins: "KivDropNearbyView" must meet "KivDropNearby" before "KivDrop", or it
// would count as shelves. No prefix leads to drives or tinkrels, so fromFile never returns those
// two.
constexpr std::array<Prefix, 15> prefixes = {{
    {"KivDropNearby", KivToastKind::sendToMac},
    {"KivDropPairing", KivToastKind::sendToMac},
    {"KivDropArchive", KivToastKind::archive},
    {"KivArchive", KivToastKind::archive},
    {"KivDrop", KivToastKind::shelves},
    {"Storage", KivToastKind::storage},
    {"AppsWorkspace", KivToastKind::storage},
    {"DeepStorage", KivToastKind::storage},
    {"KivNotify", KivToastKind::storage},
    {"KeepAwake", KivToastKind::preventSleep},
    {"KivSelect", KivToastKind::kivSelect},
    {"KivWindows", KivToastKind::windows},
    {"KivXDR", KivToastKind::xdr},
    {"VolumeMixer", KivToastKind::volume},
    {"Mixer", KivToastKind::volume},
}};

// A Boolean, or a number (non-zero is true); anything else counts as not stored.
std::optional<bool> storedSwitch(const QString& key)
{
    const auto value = UserDefaults::standard().object(key);
    if (!value)
        return std::nullopt;
    // Text is not interpreted: a stored string "false" gives no value, and allows() then falls
    // back to its default.
    switch (value->typeId()) {
    case QMetaType::Bool:
        return value->toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return value->toDouble() != 0;
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<KivToastKind> KivToastKind::fromRawValue(const QString& raw)
{
    // The comparison is exact and case-sensitive; an unknown or empty id gives no kind.
    for (const KivToastKind k : allCases())
        if (raw == QLatin1String(info(k).id))
            return k;
    return std::nullopt;
}

KivToastKind KivToastKind::fromFile(const QString& file)
{
    // Only the last path component is matched, so directory names have no influence:
    // "a/Storage/KivXDRPanel.cpp" is xdr. An empty path, or one of slashes only, matches no prefix
    // and ends up as app.
    const QStringList pieces = file.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString name = pieces.isEmpty() ? file : pieces.last();
    for (const Prefix& p : prefixes)
        if (name.startsWith(QLatin1String(p.prefix)))
            return p.kind;
    return app;
}

const std::array<KivToastKind, 12>& KivToastKind::allCases()
{
    static const std::array<KivToastKind, 12> all = {shelves, sendToMac, storage, drives, tinkrels, preventSleep,
                                                     kivSelect, windows, xdr, archive, volume, app};
    return all;
}

bool KivToastKind::allows(KivToastKind kind)
{
    // An empty optional does not equal false, so only a master switch explicitly stored as off
    // blocks everything. A missing one counts as on.
    if (storedSwitch(QString::fromLatin1(masterSwitchKey)) == false)
        return false;
    // A kind whose switch was never stored is allowed.
    return storedSwitch(kind.switchKey()).value_or(true);
}

QString KivToastKind::id() const { return QString::fromLatin1(info(*this).id); }
QString KivToastKind::title() const { return QString::fromUtf8(info(*this).title); }
QString KivToastKind::explanation() const { return QString::fromUtf8(info(*this).explanation); }
QString KivToastKind::symbol() const { return QString::fromLatin1(info(*this).symbol); }

QString KivToastKind::switchKey() const
{
    // Shelves use a key of their own instead of the prefix and id, so code that reads or writes
    // switches should get the key from here.
    if (m_value == shelves)
        return QString::fromLatin1(shelvesSwitchKey);
    return QString::fromLatin1(switchKeyPrefix) + id();
}

QString KivDropOutcome::summary(const QStringList& names)
{
    if (names.size() == 1)
        return names.first();
    if (names.size() == 2)
        return names[0] + QStringLiteral(" and ") + names[1];
    // Reached for three or more names, and also for an empty list, which gives "0 items".
    return QString::number(names.size()) + QStringLiteral(" items");
}

} // namespace quavelin
