/*
 * Tests two one-time changes to the settings at launch: copying values from the preview domain,
 * and switching the prevent-sleep feature off. Each records a done flag in the same defaults, so
 * the tests run it, alter a value and run it again to see that nothing more happens. The target
 * defaults live in memory, while the preview domain is a real file in the test's home.
 */
#include "app/LaunchMigrations.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace quavelin;

namespace {

class LaunchMigrationsTest : public test::TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        // A variable inherited from the shell would make these count as preview runs, and nothing
        // would migrate.
        unsetenv("QUAVELIN_PREVIEW_SHOW_PANEL");
        defaults = UserDefaults::inMemory(QStringLiteral("com.glimmerfold.quavelin"));
    }
    void TearDown() override
    {
        unsetenv("QUAVELIN_PREVIEW_SHOW_PANEL");
        TestHome::TearDown();
    }
    // Writes through a separate defaults object and synchronises it, so the values are in the
    // preferences file before the migration looks there.
    void writePreviewDomain(const QVariantMap& values)
    {
        UserDefaults preview(QStringLiteral("com.glimmerfold.quavelin.preview"),
                             Paths::preferencesFile(QStringLiteral("com.glimmerfold.quavelin.preview")));
        for (auto it = values.begin(); it != values.end(); ++it)
            preview.set(it.key(), it.value());
        // ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(preview.synchronize());
    }
    std::unique_ptr<UserDefaults> defaults;
};

} // namespace

// Three kinds of keys are told apart: those only in the preview are copied, those already set here
// are kept, and the system and updater keys are left behind.
TEST_F(LaunchMigrationsTest, copiesPreviewSettingsOnceKeepingOwnValuesAndSystemKeys)
{
    writePreviewDomain({{"quavelinA", 1}, {"shared", QStringLiteral("preview")}, {"NSWindowFrame", 1},
                        {"SUEnableAutomaticChecks", true}, {"AppleLanguages", QVariantList{"en"}}, {"quavelinB", true}});
    // The types differ, 5 here against a string in the preview, so a value merged or overwritten
    // would show.
    defaults->set(QStringLiteral("shared"), 5);
    PreviewSettingsMigration::run(*defaults);
    EXPECT_EQ(defaults->integerValue("quavelinA"), 1);
    EXPECT_EQ(defaults->boolValue("quavelinB"), true);
    EXPECT_EQ(defaults->integerValue("shared"), 5); // both domains: ours wins, whatever its type
    EXPECT_FALSE(defaults->object("NSWindowFrame").has_value());
    EXPECT_FALSE(defaults->object("SUEnableAutomaticChecks").has_value());
    EXPECT_FALSE(defaults->object("AppleLanguages").has_value());
    EXPECT_EQ(defaults->boolValue(PreviewSettingsMigration::doneKey), true);

    // With the copied key removed, a second run that ignored the flag would bring it back.
    defaults->remove(QStringLiteral("quavelinA"));
    PreviewSettingsMigration::run(*defaults);
    EXPECT_FALSE(defaults->object("quavelinA").has_value()); // never again
}

// The flag marks that the migration ran, not that it copied something, so preview settings that
// appear later are ignored.
TEST_F(LaunchMigrationsTest, setsItsFlagEvenWhenThePreviewDomainIsMissing)
{
    PreviewSettingsMigration::run(*defaults);
    EXPECT_EQ(defaults->boolValue(PreviewSettingsMigration::doneKey), true);
    writePreviewDomain({{"quavelinLate", 1}});
    PreviewSettingsMigration::run(*defaults);
    EXPECT_FALSE(defaults->object("quavelinLate").has_value());
}

// Neither case may set the flag, or the next ordinary launch would skip its migration.
TEST_F(LaunchMigrationsTest, thePreviewBuildAndPreviewRunsMigrateNothing)
{
    writePreviewDomain({{"quavelinA", 1}});
    Paths::setBundleIdentifierForTesting(QStringLiteral("com.glimmerfold.quavelin.preview"));
    PreviewSettingsMigration::run(*defaults);
    EXPECT_FALSE(defaults->object("quavelinA").has_value());
    EXPECT_FALSE(defaults->object(PreviewSettingsMigration::doneKey).has_value());
    Paths::setBundleIdentifierForTesting(QString());

    // This time the environment variable has to stop both changes.
    setenv("QUAVELIN_PREVIEW_SHOW_PANEL", "1", 1);
    PreviewSettingsMigration::run(*defaults);
    PreventSleepDefaultOff::run(*defaults);
    EXPECT_FALSE(defaults->object("quavelinA").has_value());
    EXPECT_FALSE(defaults->object(PreviewSettingsMigration::doneKey).has_value());
    EXPECT_FALSE(defaults->object(PreventSleepDefaultOff::doneKey).has_value());
    unsetenv("QUAVELIN_PREVIEW_SHOW_PANEL");

    PreviewSettingsMigration::run(*defaults); // the next ordinary launch still migrates
    EXPECT_EQ(defaults->integerValue("quavelinA"), 1);
}

// Two places hold the choice: a switch of its own and the "awake" entry in a dictionary. Both turn
// false, while the neighbouring entries keep their values.
TEST_F(LaunchMigrationsTest, preventSleepSwitchOffKeepsOtherChoices)
{
    defaults->set(QStringLiteral("quavelinKeepAwakeTinkrelEnabled"), true);
    defaults->set(QStringLiteral("quavelinTinkrelChoicesV1"), QVariantMap{{"awake", true}, {"drop", true}, {"other", QStringLiteral("x")}});
    PreventSleepDefaultOff::run(*defaults);
    EXPECT_EQ(defaults->boolValue("quavelinKeepAwakeTinkrelEnabled"), false);
    const QVariantMap choices = *defaults->dictionaryValue("quavelinTinkrelChoicesV1");
    EXPECT_EQ(choices, (QVariantMap{{"awake", false}, {"drop", true}, {"other", QStringLiteral("x")}}));

    // Switching it on again stands for a later choice by the user, which the second run must
    // respect.
    defaults->set(QStringLiteral("quavelinKeepAwakeTinkrelEnabled"), true);
    PreventSleepDefaultOff::run(*defaults);
    EXPECT_EQ(defaults->boolValue("quavelinKeepAwakeTinkrelEnabled"), true); // once only
}

// An absent dictionary stays absent, and a value of another type is left as it is.
TEST_F(LaunchMigrationsTest, preventSleepSwitchOffCreatesNoChoices)
{
    PreventSleepDefaultOff::run(*defaults);
    EXPECT_FALSE(defaults->object("quavelinTinkrelChoicesV1").has_value());
    // A fresh store is needed, because the change is made once per store.
    auto d2 = UserDefaults::inMemory();
    d2->set(QStringLiteral("quavelinTinkrelChoicesV1"), QStringLiteral("not a dictionary"));
    PreventSleepDefaultOff::run(*d2);
    EXPECT_EQ(d2->stringValue("quavelinTinkrelChoicesV1"), QStringLiteral("not a dictionary"));
}
