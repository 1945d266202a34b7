/*
 * Checks how pinned and recent shelves are turned into JSON and read back. Encoding is tested
 * field by field and as a round trip; decoding is tested with unknown keys, damaged entries and
 * input that is no list. Damage is dropped at the smallest level possible, first the item and then
 * the shelf, and counted for the caller. Recent shelves are also filtered by age against a time
 * the caller passes in.
 */
#include "shelf/KivDropShelfSnapshot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace quavelin;
namespace S = KivDropStoredShelves;

namespace {

// A fixed time handed to decodeRecent, so the age limits can be tested to the second whatever the
// real clock says.
const QDateTime now = QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);

// Picks values that are easy to lose on the way: a space and an accent in the path, milliseconds,
// quotes, a line break and a symbol in the text, and fractional and negative origins.
KivDropShelfSnapshot sample()
{
    KivDropItem a = KivDropItem::make(KivDropItem::File{QUrl::fromLocalFile(QStringLiteral("/tmp/a folder/é.png"))});
    a.addedAt = QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5, 678), Qt::UTC);
    KivDropItem b = KivDropItem::make(KivDropItem::Link{QUrl(QStringLiteral("https://example.org/x/y"))});
    KivDropItem c = KivDropItem::make(KivDropItem::Text{QStringLiteral("line \"quoted\"\nnext ✓")});
    return {{a, b, c}, 1043.8, -91.56, true};
}

// The closing time is `ageSeconds` before `now`, so a negative age lies in the future. Each text
// is the entry's index, which tells afterwards which entries were kept.
QByteArray recentList(int count, qint64 ageSeconds)
{
    QList<KivDropRecentShelf> list;
    for (int i = 0; i < count; ++i) {
        KivDropRecentShelf r;
        r.closedAt = now.addSecs(-ageSeconds);
        r.snapshot.items = {KivDropItem::make(KivDropItem::Text{QString::number(i)})};
        list << r;
    }
    return S::encodeRecent(list);
}

} // namespace

TEST(KivDropStoredShelves, writesTheDocumentedForm)
{
    KivDropShelfSnapshot s = sample();
    // A fixed id in lower case with braces; it must be written in upper case without them.
    s.items[0].id = QUuid::fromString(QStringLiteral("{1b4e28ba-2fa1-11d2-883f-0016d3cca427}"));
    const QByteArray bytes = S::encodePinned({s});
    // The third item's text has a line break, so this also shows that it is written escaped and
    // not raw.
    EXPECT_FALSE(bytes.contains('\n'));
    const QJsonObject shelf = QJsonDocument::fromJson(bytes).array().first().toObject();
    const QJsonObject item = shelf["items"].toArray().first().toObject();
    EXPECT_EQ(item["id"].toString(), QStringLiteral("1B4E28BA-2FA1-11D2-883F-0016D3CCA427"));
    EXPECT_EQ(item["content"].toObject()["file"].toObject()["_0"].toString(), QStringLiteral("file:///tmp/a%20folder/%C3%A9.png"));
    // Seconds since the start of 2001 in UTC. 2 January 2025 is 8767 days later, or 757468800 s,
    // and 03:04:05.678 adds 11045.678.
    EXPECT_DOUBLE_EQ(item["addedAt"].toDouble(), 757479845.678);
    EXPECT_EQ(shelf["items"].toArray()[2].toObject()["content"].toObject()["text"].toObject()["_0"].toString(), QStringLiteral("line \"quoted\"\nnext ✓"));
    EXPECT_DOUBLE_EQ(shelf["originY"].toDouble(), -91.56);
    EXPECT_TRUE(shelf["pinned"].toBool());
}

TEST(KivDropStoredShelves, readsBackWhatItWrote)
{
    const KivDropShelfSnapshot s = sample();
    // The same shelf twice gives two equal entries; duplicates are not merged.
    EXPECT_EQ(S::decodePinned(S::encodePinned({s, s})), (QList<KivDropShelfSnapshot>{s, s}));
    KivDropRecentShelf r;
    // Closed a minute ago, well inside the age limit, so the entry is not dropped on reading.
    r.closedAt = now.addSecs(-60);
    r.snapshot = s;
    EXPECT_EQ(S::decodeRecent(S::encodeRecent({r}), now), QList<KivDropRecentShelf>{r});
}

TEST(KivDropStoredShelves, acceptsEscapedSlashesAndUnknownKeys)
{
    // Extra keys stand at each level: in the shelf, the item, the content and the link. They are
    // ignored, and the lower-case id is read as well.
    const QByteArray json = R"([{"items":[{"id":"1b4e28ba-2fa1-11d2-883f-0016d3cca427","extra":1,
        "content":{"link":{"_0":"https:\/\/example.org\/a","more":true},"note":"x"},"addedAt":0}],
        "originX":1,"originY":2,"pinned":false,"future":[1]}])";
    const auto list = S::decodePinned(json);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].items[0].content, KivDropItem::Content(KivDropItem::Link{QUrl(QStringLiteral("https://example.org/a"))}));
    EXPECT_EQ(list[0].items[0].addedAt, QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
}

TEST(KivDropStoredShelves, damagedEntriesAreLeftOutOneByOne)
{
    const QByteArray good = R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","content":{"text":{"_0":"t"}},"addedAt":1})";
    const QByteArray goodShelf = "{\"items\":[" + good + "],\"originX\":0,\"originY\":0,\"pinned\":true}";
    // Builds two shelves: one with the good item followed by the one under test, and one that is
    // whole.
    auto list = [&](const QByteArray& bad) {
        return "[{\"items\":[" + good + "," + bad + "],\"originX\":0,\"originY\":0,\"pinned\":true}," + goodShelf + "]";
    };
    // Starts at -1 so that a 0 afterwards proves the decoder wrote the count.
    int skipped = -1;
    // Here the good item appears twice with the same id, and neither copy is skipped.
    ASSERT_EQ(S::decodePinned(list(good), &skipped).size(), 2);
    EXPECT_EQ(skipped, 0);
    // In order: two kinds of content at once, no date, empty content, a malformed id, a link with
    // a space in its host, a number as text, and a date given as a string.
    const QByteArray badItems[] = {
        R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","content":{"file":{"_0":"file:///a"},"text":{"_0":"t"}},"addedAt":1})",
        R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","content":{"text":{"_0":"t"}}})",
        R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","content":{},"addedAt":1})",
        R"({"id":"not-a-uuid","content":{"text":{"_0":"t"}},"addedAt":1})",
        R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","content":{"link":{"_0":"http://a b"}},"addedAt":1})",
        R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","content":{"text":{"_0":5}},"addedAt":1})",
        R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","content":{"text":{"_0":"t"}},"addedAt":"1"})",
    };
    for (const QByteArray& b : badItems) {
        // The damaged item goes; its shelf keeps the good one, the other shelf stays whole.
        const auto shelves = S::decodePinned(list(b), &skipped);
        ASSERT_EQ(shelves.size(), 2) << b.constData();
        EXPECT_EQ(shelves[0].items.size(), 1) << b.constData();
        EXPECT_EQ(shelves[1].items.size(), 1) << b.constData();
        EXPECT_EQ(skipped, 1) << b.constData();
    }
    // A damaged shelf goes alone.
    const auto kept = S::decodePinned("[{\"items\":[],\"originX\":0,\"originY\":0,\"pinned\":1}," + goodShelf + ",7]", &skipped);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].items.size(), 1);
    // One for the shelf whose pinned is the number 1 and not a boolean, one for the bare 7.
    EXPECT_EQ(skipped, 2);
    // What is no list at all gives nothing.
    EXPECT_TRUE(S::decodePinned(QByteArray("[{")).isEmpty());
    // Valid JSON, but an object where a list is needed.
    EXPECT_TRUE(S::decodePinned(QByteArray("{}")).isEmpty());
    EXPECT_TRUE(S::decodePinned(std::nullopt).isEmpty());
}

TEST(KivDropStoredShelves, recentEntriesAgeOutAtSevenDaysAndStopAtTwelve)
{
    // Seven days are 604800 s. One second less is kept, and exactly seven days is already too old.
    EXPECT_EQ(S::decodeRecent(recentList(1, 604799), now).size(), 1);
    EXPECT_TRUE(S::decodeRecent(recentList(1, 604800), now).isEmpty());
    EXPECT_EQ(S::decodeRecent(recentList(1, -3600), now).size(), 1); // closed in the future
    // Thirteen entries carry the texts 0 to 12. The first twelve are kept in order, so the last
    // one reads 11.
    const auto twelve = S::decodeRecent(recentList(13, 10), now);
    ASSERT_EQ(twelve.size(), 12);
    EXPECT_EQ(twelve.last().snapshot.items.first().title(), QStringLiteral("11"));
}
