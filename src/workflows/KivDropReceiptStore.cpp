/*
 * Keeps a history of file operations in memory and mirrors it to one JSON file. The constructor
 * loads the file through decode(), and record() puts new receipts in front. Both then go through
 * prune(), which applies the age and count limits, emits receiptsChanged and calls save(). The
 * JSON text is assembled by hand in encode() and read back strictly by decode(), so a change of
 * format has to be made in both.
 */
#include "workflows/KivDropReceiptStore.h"

#include "platform/Environment.h"
#include "platform/LogFile.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTimeZone>

namespace quavelin {

namespace {

// Zero point of the stored times: "at" counts seconds from here, so 86400.000 means midnight UTC
// on 2 January 2001.
const QDateTime referenceDate() { return QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()); }

QString outcomeName(KivDropReceipt::Outcome o)
{
    switch (o) {
    case KivDropReceipt::Outcome::completed: return QStringLiteral("completed");
    case KivDropReceipt::Outcome::partial: return QStringLiteral("partial");
    case KivDropReceipt::Outcome::failed: return QStringLiteral("failed");
    case KivDropReceipt::Outcome::handedOff: return QStringLiteral("handedOff");
    case KivDropReceipt::Outcome::undone: return QStringLiteral("undone");
    }
    // Reached only by a value outside the enum. outcomeFrom() matches no name to the empty text,
    // so such a receipt would not decode again.
    return {};
}

// Searches by way of outcomeName(), so both directions share one set of spellings, and case
// counts. A new outcome must also join this list, or files containing it will be refused.
std::optional<KivDropReceipt::Outcome> outcomeFrom(const QString& s)
{
    using O = KivDropReceipt::Outcome;
    for (O o : {O::completed, O::partial, O::failed, O::handedOff, O::undone})
        if (outcomeName(o) == s)
            return o;
    return std::nullopt;
}

// A JSON string with every forward slash escaped, as the file has always been written.
QByteArray jsonString(const QString& s)
{
    // QJsonDocument serialises arrays and objects, not bare strings, so the text travels in a
    // one-element array whose brackets are then cut off: ["a/b"] becomes "a/b" with its quotes
    // kept.
    QByteArray quoted = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    quoted = quoted.mid(1, quoted.size() - 2);
    // This has to follow the serialising, which would otherwise double the added backslash.
    quoted.replace("/", "\\/");
    return quoted;
}

QByteArray urlArray(const QList<QUrl>& urls)
{
    QByteArrayList parts;
    for (const QUrl& u : urls)
        parts << jsonString(u.toString(QUrl::FullyEncoded));
    return '[' + parts.join(',') + ']';
}

// All or nothing: one bad entry refuses the whole list. An absent key gives an undefined value,
// which is no array and is refused too, while an empty array gives an empty list.
std::optional<QList<QUrl>> urlsFrom(const QJsonValue& v)
{
    if (!v.isArray())
        return std::nullopt;
    QList<QUrl> out;
    for (const QJsonValue& e : v.toArray()) {
        if (!e.isString())
            return std::nullopt;
        const QUrl u(e.toString(), QUrl::StrictMode);
        if (!u.isValid() || u.isRelative())
            return std::nullopt;
        out << u;
    }
    return out;
}

void logLine(const QString& line)
{
    LogFile(QStringLiteral("KivDrop shakes.log"), LogFile::Stamp::dateTime, 400).append(line);
}

} // namespace

KivDropReceiptStore& KivDropReceiptStore::shared()
{
    // Created on first use and never deleted, so no destructor runs during static teardown.
    static KivDropReceiptStore* instance = new KivDropReceiptStore(defaultFile());
    return *instance;
}

QString KivDropReceiptStore::defaultFile()
{
    // The name alone decides; the variable's value is not looked at.
    for (const QString& name : Environment::names())
        if (name.startsWith(QLatin1String("QUAVELIN_PREVIEW_")))
            return QDir(Paths::temporary()).filePath(QStringLiteral("Quavelin-preview-receipts.json"));
    return Paths::applicationSupport() + QStringLiteral("/KivDrop/receipts.json");
}

KivDropReceiptStore::KivDropReceiptStore(QString file, QObject* parent) : QObject(parent), m_file(std::move(file))
{
    // A file that cannot be opened or decoded gives an empty history. prune() ends in save(), so
    // constructing a store already writes to disk.
    QFile f(m_file);
    if (f.open(QIODevice::ReadOnly))
        m_receipts = decode(f.readAll()).value_or(QList<KivDropReceipt>{});
    prune();
}

void KivDropReceiptStore::record(const KivDropReceipt& receipt)
{
    if (UserDefaults::standard().boolValue(QString::fromLatin1(enabledKey)) == false)
        return;
    m_receipts.prepend(receipt);
    prune();
}

void KivDropReceiptStore::prune()
{
    // With the default of 7 days the limit is 604800 seconds: a receipt aged 604799 is kept, one
    // aged exactly 604800 goes. Zero or negative days keep nothing. A receipt dated in the future
    // has a negative age and stays.
    const qint64 days = UserDefaults::standard().integerValue(QString::fromLatin1(daysKey)).value_or(7);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<KivDropReceipt> kept;
    for (const KivDropReceipt& r : std::as_const(m_receipts))
        if (days > 0 && r.at.secsTo(now) < days * 86400)
            kept << r;
    // The newest come first, so cutting the tail drops the oldest.
    if (kept.size() > limit)
        kept.resize(limit);
    // The member is replaced before the signal, so that listeners reading receipts() see the
    // pruned list. The signal is sent even if nothing was dropped, and before the file is written.
    m_receipts = kept;
    emit receiptsChanged();
    save();
}

void KivDropReceiptStore::save()
{
    const QString folder = QFileInfo(m_file).absolutePath();
    if (!QDir().mkpath(folder)) {
        logLine(QStringLiteral("Could not save KivDrop receipts: the folder could not be created."));
        return;
    }
    // QSaveFile writes to a temporary file and replaces the real one in commit(), so a failed
    // write leaves the previous history intact.
    QSaveFile out(m_file);
    if (!out.open(QIODevice::WriteOnly) || out.write(encode(m_receipts)) < 0 || !out.commit()) {
        logLine(QStringLiteral("Could not save KivDrop receipts: ") + out.errorString());
        return;
    }
    // Runs after commit(), because on a first save the file does not exist before that. A failure
    // here is only logged; the receipts are already written.
    if (!QFile::setPermissions(m_file, QFile::ReadOwner | QFile::WriteOwner))
        logLine(QStringLiteral("Could not save KivDrop receipts: its permissions could not be set."));
}

// Joining the text by hand keeps the keys in this order, where QJsonObject would sort them, and
// gives "at" exactly three decimals.
QByteArray KivDropReceiptStore::encode(const QList<KivDropReceipt>& receipts)
{
    QByteArrayList items;
    for (const KivDropReceipt& r : receipts) {
        QByteArrayList moves;
        for (const KivDropReceiptMove& m : r.moves)
            moves << "{\"from\":" + jsonString(m.from.toString(QUrl::FullyEncoded)) + ",\"to\":"
                    + jsonString(m.to.toString(QUrl::FullyEncoded)) + '}';
        // Milliseconds become fractional seconds: 1500 ms is written as 1.500.
        const double at = double(referenceDate().msecsTo(r.at)) / 1000.0;
        items << "{\"id\":" + jsonString(r.id.toString(QUuid::WithoutBraces).toUpper()) + ",\"at\":" + QByteArray::number(at, 'f', 3)
                + ",\"title\":" + jsonString(r.title) + ",\"detail\":" + jsonString(r.detail) + ",\"outcome\":"
                + jsonString(outcomeName(r.outcome)) + ",\"inputs\":" + urlArray(r.inputs) + ",\"outputs\":" + urlArray(r.outputs)
                + ",\"moves\":[" + moves.join(',') + "]}";
    }
    return '[' + items.join(',') + ']';
}

// One malformed receipt makes the whole result empty, so callers never get a partial history.
std::optional<QList<KivDropReceipt>> KivDropReceiptStore::decode(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QList<KivDropReceipt> out;
    for (const QJsonValue& v : doc.array()) {
        const QJsonObject o = v.toObject();
        // "inputs" and "outputs" are not checked here, since urlsFrom() below refuses anything
        // that is no array.
        if (!v.isObject() || !o.value(QStringLiteral("id")).isString() || !o.value(QStringLiteral("at")).isDouble()
            || !o.value(QStringLiteral("title")).isString() || !o.value(QStringLiteral("detail")).isString()
            || !o.value(QStringLiteral("outcome")).isString() || !o.value(QStringLiteral("moves")).isArray())
            return std::nullopt;
        KivDropReceipt r;
        // Malformed text parses to the null id, which the next check turns away.
        r.id = QUuid::fromString(o.value(QStringLiteral("id")).toString());
        if (r.id.isNull())
            return std::nullopt;
        r.at = referenceDate().addMSecs(qint64(o.value(QStringLiteral("at")).toDouble() * 1000.0));
        r.title = o.value(QStringLiteral("title")).toString();
        r.detail = o.value(QStringLiteral("detail")).toString();
        const auto outcome = outcomeFrom(o.value(QStringLiteral("outcome")).toString());
        const auto inputs = urlsFrom(o.value(QStringLiteral("inputs")));
        const auto outputs = urlsFrom(o.value(QStringLiteral("outputs")));
        if (!outcome || !inputs || !outputs)
            return std::nullopt;
        r.outcome = *outcome;
        r.inputs = *inputs;
        r.outputs = *outputs;
        for (const QJsonValue& m : o.value(QStringLiteral("moves")).toArray()) {
            // Both ends go through urlsFrom() as a pair, so they obey the same URL rules as the
            // other lists. An absent end is no string and is refused, which is why at(0) and at(1)
            // exist below.
            const auto ends = urlsFrom(QJsonArray{m.toObject().value(QStringLiteral("from")), m.toObject().value(QStringLiteral("to"))});
            if (!m.isObject() || !ends)
                return std::nullopt;
            r.moves << KivDropReceiptMove{ends->at(0), ends->at(1)};
        }
        out << r;
    }
    return out;
}

} // namespace quavelin
