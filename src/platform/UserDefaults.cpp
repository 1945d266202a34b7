/*
 * Keeps settings as a key-value map backed by one property list file. Stored values are loaded and
 * saved; registered defaults live only in memory and answer where no stored value exists. A change
 * edits the stored map under the mutex, marks it dirty, and after unlocking schedules a flush and
 * emits changed. The getters ending in Value return none for a type that does not fit, while those
 * ending in ForKey convert between types. When an existing file can be neither used nor moved
 * aside, writing is blocked and changes stay in memory.
 */
#include "platform/UserDefaults.h"

#include "platform/LogFile.h"
#include "platform/Paths.h"
#include "platform/Platform.h"
#include "platform/PropertyList.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#include <cmath>

namespace quavelin {

using PropertyList::Type;
using PropertyList::typeOf;

UserDefaults::UserDefaults(QString domain, QString filePath, QObject* parent)
    : QObject(parent), m_domain(std::move(domain)), m_filePath(std::move(filePath))
{
    load();
}

// Writes changes whose queued flush has not run yet, since Qt drops queued calls to an object that
// is destroyed.
UserDefaults::~UserDefaults() { synchronize(); }

std::unique_ptr<UserDefaults> UserDefaults::makeDefault()
{
    const QString id = Paths::bundleIdentifier();
    return std::make_unique<UserDefaults>(id, Paths::preferencesFile(id));
}

// The empty path marks a store without a file: loading, scheduling and flushing each return early
// on it.
std::unique_ptr<UserDefaults> UserDefaults::inMemory(const QString& domain)
{
    return std::make_unique<UserDefaults>(domain, QString());
}

UserDefaults& UserDefaults::standard() { return Platform::current().service<UserDefaults>(); }

namespace {

enum class ReadOutcome { missing, ok, unreadable, damaged };

// Fills out only when the result is ok, and why only for unreadable or damaged. The two failures
// are kept apart because load leaves an unreadable file in place but moves a damaged one aside.
ReadOutcome readDomainFile(const QString& path, QVariantMap& out, QString& why)
{
    QFile f(path);
    if (!f.exists())
        return ReadOutcome::missing;
    if (!f.open(QIODevice::ReadOnly)) {
        why = f.errorString();
        return ReadOutcome::unreadable;
    }
    const QByteArray bytes = f.readAll();
    // A read that breaks off leaves partial bytes, which would otherwise be parsed and taken for a
    // damaged file.
    if (f.error() != QFileDevice::NoError) {
        why = f.errorString();
        return ReadOutcome::unreadable;
    }
    if (bytes.trimmed().isEmpty()) {
        why = QStringLiteral("empty file");
        return ReadOutcome::damaged;
    }
    auto parsed = PropertyList::parse(bytes);
    if (!parsed) {
        why = parsed.error().message;
        return ReadOutcome::damaged;
    }
    if (typeOf(*parsed) != Type::dictionary) {
        why = QStringLiteral("the root is not a dictionary");
        return ReadOutcome::damaged;
    }
    out = parsed->toMap();
    return ReadOutcome::ok;
}

} // namespace

void UserDefaults::load()
{
    if (m_filePath.isEmpty())
        return;
    QString why;
    switch (readDomainFile(m_filePath, m_stored, why)) {
    case ReadOutcome::missing:
    case ReadOutcome::ok:
        return;
    case ReadOutcome::unreadable:
        // The file may hold good settings that just cannot be read now, so flushLocked must not
        // replace it with a map that started empty.
        m_writeBlocked = true;
        LogFile::platform(QStringLiteral("Settings file %1 cannot be read (%2); using defaults and leaving it untouched")
                              .arg(m_filePath, why));
        return;
    case ReadOutcome::damaged: {
        m_stored.clear();
        const QString aside = m_filePath + QStringLiteral(".damaged-")
            + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        // QFile::rename does not overwrite an existing file, so a copy already kept under the same
        // second's name survives and writing is blocked instead. After a successful rename the
        // path is free and saving works as usual.
        if (QFile::rename(m_filePath, aside)) {
            LogFile::platform(QStringLiteral("Settings file %1 is damaged (%2); kept aside as %3, starting from defaults")
                                  .arg(m_filePath, why, aside));
        } else {
            m_writeBlocked = true;
            LogFile::platform(QStringLiteral("Settings file %1 is damaged (%2) and could not be kept aside; "
                                             "using defaults and leaving it untouched")
                                  .arg(m_filePath, why));
        }
        return;
    }
    }
}

// The base of the typed getters. A stored value hides the registered one even when its type does
// not fit, so a getter can return none although a default of the right type exists.
std::optional<QVariant> UserDefaults::object(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    if (auto it = m_stored.constFind(key); it != m_stored.constEnd())
        return *it;
    if (auto it = m_registered.constFind(key); it != m_registered.constEnd())
        return *it;
    return std::nullopt;
}

bool UserDefaults::hasStoredValue(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    return m_stored.contains(key);
}

void UserDefaults::set(const QString& key, const QVariant& value)
{
    // Normalized before the comparison, so that the new value is compared in the same form as the
    // stored one. A value with no valid normalized form removes the key.
    const QVariant v = PropertyList::normalized(value);
    if (!v.isValid()) {
        remove(key);
        return;
    }
    {
        QMutexLocker lock(&m_mutex);
        auto it = m_stored.find(key);
        // The type is compared too because QVariant treats integer 1 and real 1.0 as equal, and a
        // change of type must still be stored. Setting an identical value causes no write and no
        // signal.
        if (it != m_stored.end() && typeOf(*it) == typeOf(v) && *it == v)
            return;
        m_stored.insert(key, v);
        m_dirty = true;
    }
    // Both calls stay outside the locked block: scheduleFlush takes the same mutex, and a directly
    // connected slot may read settings.
    scheduleFlush();
    emit changed(key);
}

void UserDefaults::remove(const QString& key)
{
    {
        QMutexLocker lock(&m_mutex);
        // Removing a key that is not stored does nothing. After a real removal, a registered
        // default for the key becomes visible again.
        if (m_stored.remove(key) == 0)
            return;
        m_dirty = true;
    }
    scheduleFlush();
    emit changed(key);
}

// Adds to earlier registrations, replacing those with the same key. Nothing becomes dirty and
// changed is not emitted, so these values never reach the file.
void UserDefaults::registerDefaults(const QVariantMap& defaults)
{
    QMutexLocker lock(&m_mutex);
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        QVariant v = PropertyList::normalized(it.value());
        if (v.isValid())
            m_registered.insert(it.key(), v);
    }
}

// Strict about type: a stored integer 1 gives none here, while boolForKey turns it into true.
std::optional<bool> UserDefaults::boolValue(const QString& key) const
{
    auto v = object(key);
    if (!v || typeOf(*v) != Type::boolean)
        return std::nullopt;
    return v->toBool();
}

std::optional<qint64> UserDefaults::integerValue(const QString& key) const
{
    auto v = object(key);
    if (!v)
        return std::nullopt;
    if (typeOf(*v) == Type::integer)
        return v->toLongLong();
    if (typeOf(*v) == Type::real) {
        const double d = v->toDouble();
        // A real is accepted only when it is whole and stays below the qint64 limit of about
        // 9.22e18, so the cast is exact: 3.0 gives 3, while 3.5 and infinity give none.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18)
            return qint64(d);
    }
    return std::nullopt;
}

std::optional<double> UserDefaults::doubleValue(const QString& key) const
{
    auto v = object(key);
    if (!v || (typeOf(*v) != Type::integer && typeOf(*v) != Type::real))
        return std::nullopt;
    // Integers beyond 2^53 may be rounded, as a double cannot hold each of them exactly.
    return v->toDouble();
}

std::optional<QString> UserDefaults::stringValue(const QString& key) const
{
    auto v = object(key);
    if (!v || typeOf(*v) != Type::string)
        return std::nullopt;
    return v->toString();
}

std::optional<QByteArray> UserDefaults::dataValue(const QString& key) const
{
    auto v = object(key);
    if (!v || typeOf(*v) != Type::data)
        return std::nullopt;
    return v->toByteArray();
}

std::optional<QDateTime> UserDefaults::dateValue(const QString& key) const
{
    auto v = object(key);
    if (!v || typeOf(*v) != Type::date)
        return std::nullopt;
    return v->toDateTime();
}

std::optional<QVariantList> UserDefaults::arrayValue(const QString& key) const
{
    auto v = object(key);
    if (!v || typeOf(*v) != Type::array)
        return std::nullopt;
    return v->toList();
}

std::optional<QVariantMap> UserDefaults::dictionaryValue(const QString& key) const
{
    auto v = object(key);
    if (!v || typeOf(*v) != Type::dictionary)
        return std::nullopt;
    return v->toMap();
}

namespace {

// The leading-number rule of the platform's text-to-number conversions:
// leading spaces, an optional sign, digits; anything after is ignored.
double leadingNumber(const QString& s)
{
    const QString t = s.trimmed();
    int end = 0;
    bool seenDigit = false, seenDot = false, seenExp = false;
    // Finds the longest prefix with the shape of a number. A sign counts only at the start or
    // right after the exponent letter, and a dot only once and before the exponent. "1.5e-3x" is
    // cut to "1.5e-3" and gives 0.0015; "abc" leaves an empty prefix and gives 0.
    for (; end < t.size(); ++end) {
        const QChar c = t[end];
        if (c.isDigit()) {
            seenDigit = true;
        } else if ((c == QLatin1Char('+') || c == QLatin1Char('-'))
                   && (end == 0 || (seenExp && (t[end - 1] == QLatin1Char('e') || t[end - 1] == QLatin1Char('E'))))) {
        } else if (c == QLatin1Char('.') && !seenDot && !seenExp) {
            seenDot = true;
        } else if ((c == QLatin1Char('e') || c == QLatin1Char('E')) && seenDigit && !seenExp) {
            seenExp = true;
        } else {
            break;
        }
    }
    bool ok = false;
    double d = t.left(end).toDouble(&ok);
    return ok ? d : 0.0;
}

bool textAsBool(const QString& s)
{
    // Y, y, T, t, or a leading non-zero digit (after optional spaces, sign and zeros).
    const QString t = s.trimmed();
    if (t.isEmpty())
        return false;
    const QChar c = t[0];
    if (c == QLatin1Char('Y') || c == QLatin1Char('y') || c == QLatin1Char('T') || c == QLatin1Char('t'))
        return true;
    // Skips one sign and the zeros, then looks at a single character: "-007" stops at 7 and is
    // true, "0.5" stops at the dot and is false. The size checks cover text that ends early, such
    // as "+" or "000".
    int i = 0;
    if (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))
        ++i;
    while (i < t.size() && t[i] == QLatin1Char('0'))
        ++i;
    return i < t.size() && t[i] >= QLatin1Char('1') && t[i] <= QLatin1Char('9');
}

} // namespace

bool UserDefaults::boolForKey(const QString& key) const
{
    auto v = object(key);
    if (!v)
        return false;
    switch (typeOf(*v)) {
    case Type::boolean:
        return v->toBool();
    case Type::integer:
        return v->toLongLong() != 0;
    case Type::real:
        return v->toDouble() != 0.0;
    case Type::string:
        return textAsBool(v->toString());
    default:
        return false;
    }
}

qint64 UserDefaults::integerForKey(const QString& key) const
{
    auto v = object(key);
    if (!v)
        return 0;
    switch (typeOf(*v)) {
    case Type::boolean:
        return v->toBool() ? 1 : 0;
    case Type::integer:
        return v->toLongLong();
    case Type::real: {
        const double d = v->toDouble();
        // The cast drops the fraction toward zero, so 2.9 gives 2 and -2.9 gives -2. NaN and
        // infinity have no integer value and give 0.
        return std::isfinite(d) ? qint64(d) : 0;
    }
    case Type::string: {
        const double d = leadingNumber(v->toString());
        return std::isfinite(d) ? qint64(d) : 0;
    }
    default:
        return 0;
    }
}

double UserDefaults::doubleForKey(const QString& key) const
{
    auto v = object(key);
    if (!v)
        return 0;
    switch (typeOf(*v)) {
    case Type::boolean:
        return v->toBool() ? 1.0 : 0.0;
    case Type::integer:
    case Type::real:
        return v->toDouble();
    case Type::string:
        return leadingNumber(v->toString());
    default:
        return 0;
    }
}

std::optional<QString> UserDefaults::stringForKey(const QString& key) const
{
    auto v = object(key);
    if (!v)
        return std::nullopt;
    switch (typeOf(*v)) {
    case Type::string:
        return v->toString();
    case Type::integer:
        return QString::number(v->toLongLong());
    case Type::real:
        // 17 significant digits are enough to read back the same double; the price is that 0.1
        // becomes "0.10000000000000001".
        return QString::number(v->toDouble(), 'g', 17);
    default:
        return std::nullopt;
    }
}

QVariantMap UserDefaults::persistentDomain() const
{
    QMutexLocker lock(&m_mutex);
    return m_stored;
}

QVariantMap UserDefaults::dictionaryRepresentation() const
{
    QMutexLocker lock(&m_mutex);
    // Starts from the defaults and then inserts the stored values over them, the same precedence
    // that object uses.
    QVariantMap out = m_registered;
    for (auto it = m_stored.begin(); it != m_stored.end(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

std::optional<QVariantMap> UserDefaults::persistentDomain(const QString& domainName)
{
    // The name becomes part of a file path, so an empty name, a slash or a leading dot is refused
    // before any file is touched.
    if (domainName.isEmpty() || domainName.contains(QLatin1Char('/')) || domainName.startsWith(QLatin1Char('.')))
        return std::nullopt;
    QVariantMap map;
    QString why;
    // Reads the file afresh, so unflushed changes held by an instance are not included. A missing,
    // unreadable or damaged file gives none, and unlike load this neither logs nor renames.
    if (readDomainFile(Paths::preferencesFile(domainName), map, why) != ReadOutcome::ok)
        return std::nullopt;
    return map;
}

void UserDefaults::scheduleFlush()
{
    if (m_filePath.isEmpty())
        return;
    {
        QMutexLocker lock(&m_mutex);
        // Only the first change since the last flush queues a call: ten sets in one turn of the
        // owning thread lead to one file write. The lock must end before the code below, because
        // synchronize takes it again.
        if (m_flushScheduled)
            return;
        m_flushScheduled = true;
    }
    // Coalesce bursts of writes into one file write on the next turn of the
    // owning thread's event loop; without a loop, write at once.
    if (QAbstractEventDispatcher::instance(thread())) {
        QMetaObject::invokeMethod(this, [this] { synchronize(); }, Qt::QueuedConnection);
    } else {
        synchronize();
    }
}

bool UserDefaults::synchronize()
{
    // Held through the whole file write, so no change can slip in between serializing the map and
    // clearing m_dirty. The flag is reset even if the write fails, which lets the next change
    // schedule another attempt.
    QMutexLocker lock(&m_mutex);
    m_flushScheduled = false;
    return flushLocked();
}

bool UserDefaults::writeBlocked() const
{
    QMutexLocker lock(&m_mutex);
    return m_writeBlocked;
}

bool UserDefaults::flushLocked()
{
    // Nothing to save counts as success, and so does a store without a file.
    if (!m_dirty || m_filePath.isEmpty())
        return true;
    if (m_writeBlocked)
        return false;
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    // QSaveFile writes to a temporary file and replaces the real one on commit, so a failed save
    // leaves the previous settings intact.
    QSaveFile out(m_filePath);
    if (!out.open(QIODevice::WriteOnly)) {
        LogFile::platform(QStringLiteral("Settings file %1 cannot be written: %2").arg(m_filePath, out.errorString()));
        return false;
    }
    out.write(PropertyList::serialize(m_stored));
    // Commit also fails when the write before it did, so that result needs no check of its own. On
    // failure m_dirty stays set and a later flush tries again.
    if (!out.commit()) {
        LogFile::platform(QStringLiteral("Settings file %1 cannot be written: %2").arg(m_filePath, out.errorString()));
        return false;
    }
    m_dirty = false;
    return true;
}

} // namespace quavelin
