/*
 * Turns the pinned and recent shelf lists into JSON and back. The encoders build nested objects
 * that the decoders mirror key by key, so a key changed on one side must change on the other.
 * Small parse helpers throw DecodeError on a missing or mistyped value, and the catch blocks in
 * decodeSnapshot() and decodeEach() decide how much is lost: one item, one shelf or the whole
 * list. Both keep a running count of the losses for the caller.
 */
#include "shelf/KivDropShelfSnapshot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

namespace quavelin {

QString KivDropRecentShelf::title() const
{
    // An empty shelf takes the plural path too and reads "0 items".
    if (snapshot.items.size() == 1)
        return snapshot.items.first().title();
    return QStringLiteral("%1 items").arg(snapshot.items.size());
}

namespace KivDropStoredShelves {

namespace {

const QDateTime& referenceDate()
{
    static const QDateTime ref(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return ref;
}

// Decoding stops at the first error; every reader then gives an empty list.
struct DecodeError {};

QString uuidText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

QUuid parseUuid(const QJsonValue& v)
{
    if (!v.isString())
        throw DecodeError{};
    const QString s = v.toString();
    // QUuid::fromString also accepts the braced form of 38 characters; the length test admits only
    // the form uuidText() writes.
    if (s.size() != 36)
        throw DecodeError{};
    const QUuid id = QUuid::fromString(s);
    // A null id is how fromString reports bad text, so null passes only when the text really
    // spelled the null UUID.
    if (id.isNull() && s != QLatin1String("00000000-0000-0000-0000-000000000000"))
        throw DecodeError{};
    return id;
}

double parseNumber(const QJsonValue& v)
{
    // A missing key yields an undefined value, which fails this test like a wrong type does, so no
    // field is optional.
    if (!v.isDouble())
        throw DecodeError{};
    return v.toDouble();
}

QDateTime parseDate(const QJsonValue& v)
{
    auto d = dateFromReferenceSeconds(parseNumber(v));
    if (!d)
        throw DecodeError{};
    return *d;
}

QUrl parseUrl(const QJsonValue& v)
{
    if (!v.isString())
        throw DecodeError{};
    const QString s = v.toString();
    // Strict mode refuses malformed text that the default tolerant mode would quietly repair.
    const QUrl url(s, QUrl::StrictMode);
    if (s.isEmpty() || !url.isValid())
        throw DecodeError{};
    return url;
}

QJsonObject requireObject(const QJsonValue& v)
{
    if (!v.isObject())
        throw DecodeError{};
    return v.toObject();
}

QJsonArray requireArray(const QJsonValue& v)
{
    if (!v.isArray())
        throw DecodeError{};
    return v.toArray();
}

QJsonValue payload(const QJsonObject& content, const char* key)
{
    // Unwraps the inner object: from {"link":{"_0":"x"}} and the key "link" it returns "x". The
    // type of that value is left to the caller.
    const QJsonObject inner = requireObject(content.value(QLatin1String(key)));
    if (!inner.contains(QLatin1String("_0")))
        throw DecodeError{};
    return inner.value(QLatin1String("_0"));
}

KivDropItem::Content decodeContent(const QJsonValue& v)
{
    const QJsonObject o = requireObject(v);
    const bool file = o.contains(QLatin1String("file"));
    const bool link = o.contains(QLatin1String("link"));
    const bool text = o.contains(QLatin1String("text"));
    // "Invalid number of keys found, expected one."
    if (int(file) + int(link) + int(text) != 1)
        throw DecodeError{};
    if (file)
        return KivDropItem::File{parseUrl(payload(o, "file"))};
    if (link)
        return KivDropItem::Link{parseUrl(payload(o, "link"))};
    const QJsonValue t = payload(o, "text");
    if (!t.isString())
        throw DecodeError{};
    return KivDropItem::Text{t.toString()};
}

KivDropItem decodeItem(const QJsonValue& v)
{
    const QJsonObject o = requireObject(v);
    KivDropItem item;
    // A throw from any of these three fields discards the half-filled item with the stack frame.
    item.id = parseUuid(o.value(QLatin1String("id")));
    item.content = decodeContent(o.value(QLatin1String("content")));
    item.addedAt = parseDate(o.value(QLatin1String("addedAt")));
    return item;
}

bool parseBool(const QJsonValue& v)
{
    if (!v.isBool())
        throw DecodeError{};
    return v.toBool();
}

// A damaged item is left out and counted; the rest of its shelf stays.
KivDropShelfSnapshot decodeSnapshot(const QJsonValue& v, int& skipped)
{
    const QJsonObject o = requireObject(v);
    KivDropShelfSnapshot s;
    // This throw is outside the inner try: a missing or mistyped "items" fails the whole shelf, as
    // do the fields after the loop.
    for (const QJsonValue& item : requireArray(o.value(QLatin1String("items")))) {
        try {
            s.items << decodeItem(item);
        } catch (const DecodeError&) {
            // The count stands even if the shelf itself fails later: two bad items and then a
            // missing "pinned" add up to 3. A shelf whose items are all bad is still returned,
            // empty.
            ++skipped;
        }
    }
    s.originX = parseNumber(o.value(QLatin1String("originX")));
    s.originY = parseNumber(o.value(QLatin1String("originY")));
    s.pinned = parseBool(o.value(QLatin1String("pinned")));
    return s;
}

KivDropRecentShelf decodeRecentShelf(const QJsonValue& v, int& skipped)
{
    const QJsonObject o = requireObject(v);
    KivDropRecentShelf r;
    r.id = parseUuid(o.value(QLatin1String("id")));
    r.closedAt = parseDate(o.value(QLatin1String("closedAt")));
    // Passes the same counter down, so damaged items inside a recent shelf reach the caller's
    // total.
    r.snapshot = decodeSnapshot(o.value(QLatin1String("snapshot")), skipped);
    return r;
}

QJsonArray parseTopArray(const QByteArray& data)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        throw DecodeError{};
    return doc.array();
}

QJsonObject encodeContent(const KivDropItem::Content& c)
{
    // URLs are written fully encoded so that the strict parser in parseUrl() can read them back.
    if (const auto* f = std::get_if<KivDropItem::File>(&c))
        return {{QStringLiteral("file"), QJsonObject{{QStringLiteral("_0"), f->url.toString(QUrl::FullyEncoded)}}}};
    if (const auto* l = std::get_if<KivDropItem::Link>(&c))
        return {{QStringLiteral("link"), QJsonObject{{QStringLiteral("_0"), l->url.toString(QUrl::FullyEncoded)}}}};
    // Whatever is neither file nor link must be text; a further alternative in Content would make
    // std::get throw here.
    return {{QStringLiteral("text"), QJsonObject{{QStringLiteral("_0"), std::get<KivDropItem::Text>(c).text}}}};
}

QJsonObject encodeSnapshot(const KivDropShelfSnapshot& s)
{
    QJsonArray items;
    for (const KivDropItem& item : s.items)
        items.append(QJsonObject{{QStringLiteral("id"), uuidText(item.id)},
                                 {QStringLiteral("content"), encodeContent(item.content)},
                                 {QStringLiteral("addedAt"), referenceSeconds(item.addedAt)}});
    return {{QStringLiteral("items"), items},
            {QStringLiteral("originX"), s.originX},
            {QStringLiteral("originY"), s.originY},
            {QStringLiteral("pinned"), s.pinned}};
}

// One damaged entry never takes the others with it; a list that is not a list counts as one.
template <class T, class Decode>
QList<T> decodeEach(const QByteArray& data, Decode decode, int* skipped)
{
    // Handed to each decode call by reference, so it gathers lost items as well as lost entries.
    int bad = 0;
    QList<T> out;
    // The outer try covers unreadable JSON or a root that is no array, giving an empty list and a
    // count of 1. The inner one confines a bad entry to itself.
    try {
        for (const QJsonValue& v : parseTopArray(data)) {
            try {
                out << decode(v, bad);
            } catch (const DecodeError&) {
                ++bad;
            }
        }
    } catch (const DecodeError&) {
        ++bad;
    }
    if (skipped)
        *skipped = bad;
    return out;
}

} // namespace

// Whole milliseconds become a fraction, 1500 ms giving 1.5; dates before the reference come out
// negative.
double referenceSeconds(const QDateTime& date) { return double(referenceDate().msecsTo(date)) / 1000.0; }

std::optional<QDateTime> dateFromReferenceSeconds(double seconds)
{
    // About ±290 million years keeps milliseconds inside 64 bits; anything past that is not a date.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 9.0e15)
        return std::nullopt;
    // Rounds because the product can fall just short of the stored millisecond: 1.005 * 1000 is
    // slightly below 1005 and truncation would lose 1 ms.
    return referenceDate().addMSecs(qint64(std::llround(seconds * 1000.0)));
}

QByteArray encodePinned(const QList<KivDropShelfSnapshot>& shelves)
{
    QJsonArray a;
    for (const KivDropShelfSnapshot& s : shelves)
        a.append(encodeSnapshot(s));
    return QJsonDocument(a).toJson(QJsonDocument::Compact);
}

QByteArray encodeRecent(const QList<KivDropRecentShelf>& shelves)
{
    QJsonArray a;
    for (const KivDropRecentShelf& r : shelves)
        a.append(QJsonObject{{QStringLiteral("id"), uuidText(r.id)},
                             {QStringLiteral("closedAt"), referenceSeconds(r.closedAt)},
                             {QStringLiteral("snapshot"), encodeSnapshot(r.snapshot)}});
    return QJsonDocument(a).toJson(QJsonDocument::Compact);
}

QList<KivDropShelfSnapshot> decodePinned(const std::optional<QByteArray>& data, int* skipped)
{
    if (!data) {
        if (skipped)
            *skipped = 0;
        return {};
    }
    return decodeEach<KivDropShelfSnapshot>(*data, decodeSnapshot, skipped);
}

QList<KivDropRecentShelf> decodeRecentEntries(const QByteArray& data, int* skipped)
{
    return decodeEach<KivDropRecentShelf>(data, decodeRecentShelf, skipped);
}

QList<KivDropRecentShelf> decodeRecent(const std::optional<QByteArray>& data, const QDateTime& now, int* skipped)
{
    // Set before the early return so that a missing value reports no losses; the decoder
    // overwrites it otherwise.
    if (skipped)
        *skipped = 0;
    if (!data)
        return {};
    const QList<KivDropRecentShelf> all = decodeRecentEntries(*data, skipped);
    QList<KivDropRecentShelf> out;
    for (const KivDropRecentShelf& r : all) {
        // An age of exactly 604800000 ms is already too old, while a closing time in the future
        // gives a negative age and stays. Entries dropped here are not added to the skipped count.
        if (r.closedAt.msecsTo(now) >= recentMaxAgeSeconds * 1000)
            continue;
        out << r;
        // The limit counts only entries that passed the age test, in stored order, so which 12
        // remain depends on how the list was ordered when saved.
        if (out.size() == recentLimit)
            break;
    }
    return out;
}

} // namespace KivDropStoredShelves

} // namespace quavelin
