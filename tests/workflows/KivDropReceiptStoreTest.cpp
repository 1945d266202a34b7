/*
 * Checks the receipt history both in memory and as the JSON file behind it. A store loads the file
 * when it is built, and record() puts the new receipt first, trims the list and saves, so a second
 * store on the same path must show the same history. The tests also cover the age and count
 * limits, the setting that turns recording off, and a file that cannot be understood.
 */
#include "support/TestHome.h"

#include "platform/UserDefaults.h"
#include "workflows/KivDropReceiptStore.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quavelin;

namespace {

// The default time is evaluated at each call. The output path has a space and non-ASCII letters,
// so it also tests that URLs survive saving and loading.
KivDropReceipt receipt(const QString& title, QDateTime at = QDateTime::currentDateTimeUtc())
{
    KivDropReceipt r;
    r.id = QUuid::createUuid();
    r.at = at;
    r.title = title;
    r.detail = QStringLiteral("Packed a/b.txt");
    r.outputs = {QUrl::fromLocalFile(QStringLiteral("/home/u/Ünïcode files/a.zip"))};
    return r;
}

class ReceiptStore : public test::TestHome {
protected:
    QString file() const { return home() + QStringLiteral("/receipts/receipts.json"); }
    // An unopenable file gives no bytes at all, which differs from the "[]" of a saved empty
    // history.
    QByteArray contents() const
    {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(ReceiptStore, recordsNewestFirstAndWritesTheFileFormat)
{
    KivDropReceiptStore store(file());
    KivDropReceipt first = receipt(QStringLiteral("Archive made"));
    first.inputs = {QUrl::fromLocalFile(QStringLiteral("/in/x"))};
    first.moves = {{QUrl::fromLocalFile(QStringLiteral("/a")), QUrl::fromLocalFile(QStringLiteral("/b"))}};
    store.record(first);
    store.record(receipt(QStringLiteral("Extracted")));
    ASSERT_EQ(store.receipts().size(), 2);
    EXPECT_EQ(store.receipts().first().title, QStringLiteral("Extracted"));

    const QByteArray json = contents();
    EXPECT_TRUE(json.startsWith("[{\"id\":\"")) << json.toStdString();
    EXPECT_TRUE(json.contains(first.id.toString(QUuid::WithoutBraces).toUpper().toUtf8()));
    EXPECT_TRUE(json.contains("\"outcome\":\"completed\""));
    EXPECT_TRUE(json.contains("file:\\/\\/\\/home\\/u\\/"));
    // Sorted keys would put "detail" first, so this pins the written order.
    EXPECT_LT(json.indexOf("\"title\""), json.indexOf("\"detail\""));
    EXPECT_EQ(QFileInfo(file()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), QFile::Permissions());

    // The first store is still alive, so record() must have saved before it returned.
    KivDropReceiptStore again(file());
    ASSERT_EQ(again.receipts().size(), 2);
    EXPECT_EQ(again.receipts().last().id, first.id);
    EXPECT_EQ(again.receipts().last().moves, first.moves);
    EXPECT_EQ(again.receipts().last().outputs, first.outputs);
}

TEST_F(ReceiptStore, keepsTheNewestHundredWithinTheRetention)
{
    KivDropReceiptStore store(file());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    store.record(receipt(QStringLiteral("old"), now.addDays(-8)));
    EXPECT_TRUE(store.receipts().isEmpty());
    // A time ahead of now earns no lasting place: after 100 more records "99" is first, "0" is
    // last and this one is gone.
    store.record(receipt(QStringLiteral("future"), now.addDays(3)));
    for (int i = 0; i < 100; ++i)
        store.record(receipt(QString::number(i)));
    ASSERT_EQ(store.receipts().size(), 100);
    EXPECT_EQ(store.receipts().first().title, QStringLiteral("99"));
    EXPECT_EQ(store.receipts().last().title, QStringLiteral("0"));

    // Switching off blocks new receipts but keeps the existing ones.
    UserDefaults::standard().set(QStringLiteral("quavelinKivDropReceipts"), false);
    store.record(receipt(QStringLiteral("off")));
    EXPECT_EQ(store.receipts().first().title, QStringLiteral("99"));
}

TEST_F(ReceiptStore, anUnreadableFileStartsAnEmptyHistory)
{
    QFile::remove(file());
    // The JSON is well formed, but "lost" is not an accepted outcome, and that one value discards
    // the list.
    writeFile(QStringLiteral("receipts/receipts.json"),
              "[{\"id\":\"6F9619FF-8B86-D011-B42D-00C04FC964FF\",\"at\":1,\"title\":\"t\",\"detail\":\"d\",\"outcome\":\"lost\","
              "\"inputs\":[],\"outputs\":[],\"moves\":[]}]");
    KivDropReceiptStore store(file());
    EXPECT_TRUE(store.receipts().isEmpty());
    // Loading alone has already replaced the file, with no record() call.
    EXPECT_EQ(contents(), "[]");
}
