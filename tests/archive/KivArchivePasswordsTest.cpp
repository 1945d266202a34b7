/*
 * Checks where the default archive password is kept and when it is offered. The secret goes to the
 * keyring, here a fake that can be inspected, while the settings hold only a flag saying that one
 * exists. Two separate switches decide whether it is offered for new archives and for opening
 * existing ones. In the shelf's test mode the password lives in memory instead, and neither the
 * keyring nor the flag is touched.
 */
#include "support/TestHome.h"

#include "archive/KivArchivePasswords.h"
#include "archive/KivArchiveShelfBridge.h"
#include "platform/Keychain.h"
#include "platform/Platform.h"
#include "platform/UserDefaults.h"
#include "platform/fakes/FakeKeychain.h"

#include <gtest/gtest.h>

using namespace quavelin;

namespace {

class ArchivePasswords : public test::TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        // The password class keeps static state, so it is reset both before and after each test.
        // Otherwise a password held in memory could carry over into the next one.
        KivArchivePasswords::resetForTesting();
        keychain = &Platform::current().installNew<Keychain, FakeKeychain>();
    }
    void TearDown() override
    {
        KivArchivePasswords::resetForTesting();
        KivArchiveShelfBridge::setTestModeForTesting(std::nullopt);
        TestHome::TearDown();
    }
    void set(const char* key, bool on) { UserDefaults::standard().set(QString::fromLatin1(key), on); }
    FakeKeychain* keychain = nullptr;
};

// The key under which the fake stores the entry. The stored value is a pair too: the visible label
// first, then the password.
const auto item = qMakePair(QStringLiteral("Quavelin KivArchive"), QStringLiteral("default archive password"));

} // namespace

TEST_F(ArchivePasswords, theSavedPasswordIsOfferedOnlyWhereItsSwitchIsOn)
{
    KivArchivePasswords::setDefault(QStringLiteral("Grüße"));
    EXPECT_EQ(keychain->items.value(item).second, QStringLiteral("Grüße"));
    EXPECT_EQ(keychain->items.value(item).first, QStringLiteral("Quavelin default archive password"));
    EXPECT_EQ(UserDefaults::standard().boolValue(QStringLiteral("quavelinArchiveHasDefaultPassword")), true);

    // Saving a password does not offer it anywhere by itself, as both switches are off by default.
    EXPECT_FALSE(KivArchivePasswords::forNewArchives().has_value());
    EXPECT_FALSE(KivArchivePasswords::forOpening().has_value());
    set(KivArchivePasswords::tryDefaultKey, true);
    // The opening switch has no effect on new archives. Each use needs its own.
    EXPECT_FALSE(KivArchivePasswords::forNewArchives().has_value());
    EXPECT_EQ(KivArchivePasswords::forOpening(), QStringLiteral("Grüße"));
    set(KivArchivePasswords::useDefaultKey, true);
    EXPECT_EQ(KivArchivePasswords::forNewArchives(), QStringLiteral("Grüße"));

    // A password removed from the keyring by other means leaves nothing to offer.
    keychain->items.clear();
    // The flag in the settings still says that a password exists, so the keyring's content has to
    // be what decides here.
    EXPECT_FALSE(KivArchivePasswords::forNewArchives().has_value());
}

TEST_F(ArchivePasswords, anEmptyPasswordRemovesTheSavedOne)
{
    set(KivArchivePasswords::useDefaultKey, true);
    set(KivArchivePasswords::tryDefaultKey, true);
    KivArchivePasswords::setDefault(QStringLiteral("x"));
    KivArchivePasswords::setDefault(QString());
    // Both switches are on in this test, so the empty results below come from the removal and not
    // from a switch being off.
    EXPECT_TRUE(keychain->items.isEmpty());
    EXPECT_EQ(UserDefaults::standard().boolValue(QStringLiteral("quavelinArchiveHasDefaultPassword")), false);
    EXPECT_FALSE(KivArchivePasswords::forNewArchives().has_value());
    EXPECT_FALSE(KivArchivePasswords::forOpening().has_value());
    KivArchivePasswords::setDefault(QStringLiteral("y"));
    // No value at all works like an empty string and removes the entry.
    KivArchivePasswords::setDefault(std::nullopt);
    EXPECT_TRUE(keychain->items.isEmpty());
}

TEST_F(ArchivePasswords, aPasswordTheKeyringRefusesIsNotMarkedSaved)
{
    set(KivArchivePasswords::useDefaultKey, true);
    set(KivArchivePasswords::tryDefaultKey, true);
    EXPECT_TRUE(KivArchivePasswords::setDefault(QStringLiteral("old")));
    keychain->refuseStores = true;
    EXPECT_FALSE(KivArchivePasswords::setDefault(QStringLiteral("new")));
    // A failed replacement also clears the flag set by the first save. The old password is then no
    // longer offered, so the user is not given one they meant to replace.
    EXPECT_EQ(UserDefaults::standard().boolValue(QStringLiteral("quavelinArchiveHasDefaultPassword")), false);
    EXPECT_FALSE(KivArchivePasswords::forNewArchives().has_value());
    EXPECT_FALSE(KivArchivePasswords::forOpening().has_value());
}

TEST_F(ArchivePasswords, scriptedShelfTestsNeverTouchTheKeyringOrTheSettings)
{
    KivArchiveShelfBridge::setTestModeForTesting(true);
    set(KivArchivePasswords::tryDefaultKey, true);
    KivArchivePasswords::setDefault(QStringLiteral("memory"));
    // Counts calls instead of looking at the items, so even a lookup that changes nothing would be
    // noticed.
    EXPECT_EQ(keychain->calls, 0);
    EXPECT_FALSE(UserDefaults::standard().hasStoredValue(QStringLiteral("quavelinArchiveHasDefaultPassword")));
    // The use switch is not asked in this mode.
    EXPECT_EQ(KivArchivePasswords::forNewArchives(), QStringLiteral("memory"));
    EXPECT_EQ(KivArchivePasswords::forOpening(), QStringLiteral("memory"));
    KivArchivePasswords::setDefault(QString());
    EXPECT_FALSE(KivArchivePasswords::forNewArchives().has_value());
    // Checked again at the end because reading and removing the password must avoid the keyring as
    // well, not just saving it.
    EXPECT_EQ(keychain->calls, 0);
}
