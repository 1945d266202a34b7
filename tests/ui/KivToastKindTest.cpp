/*
 * Tests how a toast gets its kind and whether that kind may be shown. A source file name is mapped
 * to a kind, the kind names a settings key, and allows() combines that key's value with a master
 * switch. The mapping and naming tests need no settings, while the switch tests run on fresh
 * in-memory settings for each test. The last test covers the short text that sums up a list of
 * item names.
 */
#include "platform/Platform.h"
#include "platform/UserDefaults.h"
#include "support/TestHome.h"
#include "ui/KivToastKind.h"

#include <gtest/gtest.h>

#include <set>

using namespace quavelin;

TEST(KivToastKind, fileNamesGiveTheirFamilysKind)
{
    // Only the last path component counts, and a trailing slash is ignored, so "KivDrop/" still
    // gives shelves. Narrower names must win over the general KivDrop family: KivDropNearby is
    // sendToMac and KivDropArchiveDialog is archive, while KivDropActions stays with shelves.
    // Matching is case-sensitive, so kivDropShelf falls through to app, the kind for whatever
    // matches nothing.
    const struct {
        const char* file;
        KivToastKind::Value kind;
    } cases[] = {
        {"Quavelin/KivDropNearby", KivToastKind::sendToMac},
        {"Quavelin/KivDropPairingSheet", KivToastKind::sendToMac},
        {"Quavelin/KivDropArchiveDialog", KivToastKind::archive},
        {"Quavelin/KivArchiveCenter", KivToastKind::archive},
        {"Quavelin/KivDropCloseToast", KivToastKind::shelves},
        {"Quavelin/KivDropActions", KivToastKind::shelves},
        {"Quavelin/StorageMap", KivToastKind::storage},
        {"Quavelin/AppsWorkspaceView", KivToastKind::storage},
        {"Quavelin/DeepStoragePreview", KivToastKind::storage},
        {"Quavelin/KivNotify", KivToastKind::storage},
        {"Quavelin/KeepAwakeController", KivToastKind::preventSleep},
        {"Quavelin/KivSelectController", KivToastKind::kivSelect},
        {"Quavelin/KivWindowsDockPreview", KivToastKind::windows},
        {"Quavelin/KivXDRController", KivToastKind::xdr},
        {"Quavelin/VolumeMixerView", KivToastKind::volume},
        {"Quavelin/MixerModel", KivToastKind::volume},
        {"Quavelin/QuavelinView", KivToastKind::app},
        {"Quavelin/AppDelegate", KivToastKind::app},
        // Our own source paths, as std::source_location names them.
        {"/build/src/shelf/KivDropController.cpp", KivToastKind::shelves},
        {"/build/src/archive/KivArchiveCenter.cpp", KivToastKind::archive},
        {"/build/src/app/QuavelinAppDelegate.cpp", KivToastKind::app},
        // A text without a slash is used whole; nothing usable gives app.
        {"KivSelectToolbar", KivToastKind::kivSelect},
        {"", KivToastKind::app},
        {"/", KivToastKind::app},
        {"Quavelin/kivDropShelf", KivToastKind::app},
        {"Quavelin/storageMap", KivToastKind::app},
        {"KivDrop/", KivToastKind::shelves},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KivToastKind::fromFile(QString::fromUtf8(c.file)), c.kind) << c.file;
}

TEST(KivToastKind, rawValuesAreTheCaseNamesExactly)
{
    // The lookup is case-sensitive, and an unknown text yields an empty result, not a default
    // kind.
    EXPECT_FALSE(KivToastKind::fromRawValue(QStringLiteral("Storage")));
    EXPECT_EQ(KivToastKind::fromRawValue(QStringLiteral("storage")), KivToastKind(KivToastKind::storage));
    EXPECT_EQ(KivToastKind::fromRawValue(QStringLiteral("kivSelect")), KivToastKind(KivToastKind::kivSelect));

    // A set drops duplicates, so its size equals the number of kinds only if no two kinds share a
    // switch. A shared key would turn two kinds off at once.
    std::set<QString> keys;
    for (const KivToastKind k : KivToastKind::allCases()) {
        EXPECT_EQ(KivToastKind::fromRawValue(k.id()), k);
        EXPECT_FALSE(k.title().isEmpty());
        EXPECT_FALSE(k.explanation().isEmpty());
        EXPECT_FALSE(k.symbol().isEmpty());
        keys.insert(k.switchKey());
    }
    EXPECT_EQ(keys.size(), KivToastKind::allCases().size());
    EXPECT_EQ(KivToastKind::allCases().front().id(), QStringLiteral("shelves"));
    EXPECT_EQ(KivToastKind::allCases().back().id(), QStringLiteral("app"));
    // Shelves uses a key of its own. The sendToMac key below shows the usual pattern, the prefix
    // quavelinToasts_ followed by the kind's id.
    EXPECT_EQ(KivToastKind(KivToastKind::shelves).switchKey(), QStringLiteral("quavelinKivDropActionToasts"));
    EXPECT_EQ(KivToastKind(KivToastKind::sendToMac).switchKey(), QStringLiteral("quavelinToasts_sendToMac"));
    EXPECT_EQ(KivToastKind(KivToastKind::xdr).title(), QStringLiteral("KivXDR brightness"));
}

class KivToastSwitches : public test::TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        // New settings for each test, so the first check of a test sees no stored switches.
        Platform::current().install<UserDefaults>(UserDefaults::inMemory());
    }
    void set(const char* key, const QVariant& v) { UserDefaults::standard().set(QString::fromLatin1(key), v); }
};

TEST_F(KivToastSwitches, masterAndKindSwitchesDecide)
{
    const KivToastKind storage = KivToastKind::storage;
    // Nothing is stored yet, so a missing switch counts as on.
    EXPECT_TRUE(KivToastKind::allows(storage));

    set("quavelinToasts_storage", false);
    EXPECT_FALSE(KivToastKind::allows(storage));
    // Turning one kind off leaves the others alone.
    EXPECT_TRUE(KivToastKind::allows(KivToastKind::drives));

    set("quavelinToasts_storage", true);
    set("quavelinToastsEnabled", false);
    // The master switch wins: storage's own switch was just set back to true, yet it is blocked,
    // and so is app, which has no stored value.
    EXPECT_FALSE(KivToastKind::allows(storage));
    EXPECT_FALSE(KivToastKind::allows(KivToastKind::app));

    // Numbers read as Bools; texts are ignored, so they never block.
    set("quavelinToastsEnabled", 0);
    EXPECT_FALSE(KivToastKind::allows(storage));
    set("quavelinToastsEnabled", QStringLiteral("no"));
    // The text replaces the 0 in the master switch and counts as no value, so the default of on
    // applies. It stays stored for the rest of the test, which leaves the storage switch to decide
    // alone.
    EXPECT_TRUE(KivToastKind::allows(storage));
    set("quavelinToasts_storage", 0.0);
    EXPECT_FALSE(KivToastKind::allows(storage));
    set("quavelinToasts_storage", 2);
    // Any non-zero number is on, so 2 acts like true.
    EXPECT_TRUE(KivToastKind::allows(storage));
    set("quavelinToasts_storage", QStringLiteral("false"));
    EXPECT_TRUE(KivToastKind::allows(storage));
}

TEST_F(KivToastSwitches, shelvesFollowTheShelfSettingOnly)
{
    set("quavelinToasts_shelves", false);
    // The key built from the usual pattern has no effect for shelves; only the shelf setting below
    // blocks them.
    EXPECT_TRUE(KivToastKind::allows(KivToastKind::shelves));
    set("quavelinKivDropActionToasts", false);
    EXPECT_FALSE(KivToastKind::allows(KivToastKind::shelves));
}

TEST(KivDropOutcome, summaryNamesOneOrTwoAndCountsTheRest)
{
    EXPECT_EQ(KivDropOutcome::summary({QStringLiteral("a.png")}), QStringLiteral("a.png"));
    EXPECT_EQ(KivDropOutcome::summary({QStringLiteral("a.png"), QStringLiteral("b.png")}), QStringLiteral("a.png and b.png"));
    // From three names on, the text gives just the count.
    EXPECT_EQ(KivDropOutcome::summary({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}), QStringLiteral("3 items"));
    // An empty list takes the counting form as well, so callers get a readable text instead of an
    // empty one.
    EXPECT_EQ(KivDropOutcome::summary({}), QStringLiteral("0 items"));
}
