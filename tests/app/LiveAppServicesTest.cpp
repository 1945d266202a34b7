/*
 * Checks which permissions the live services report as missing, and in which order, by setting the
 * shared permission states by hand.
 */
#include "app/QuavelinAppServices.h"
#include "mixer/MixerModel.h"
#include "permissions/KivPermissions.h"
#include "support/TestHome.h"
#include "system/KeepAwakeController.h"
#include "system/SystemMonitor.h"

#include <gtest/gtest.h>

using namespace quavelin;

class LiveAppServicesTest : public test::TestHome {};

// Screen capture is named although its state is onFirstUse, so that counts as not yet granted.
// Network is missing but not named.
TEST_F(LiveAppServicesTest, missingPermissionsAreNamedInTheNoticesOrder)
{
    SystemMonitor monitor;
    MixerModel audio;
    KeepAwakeController awake;
    auto services = makeLiveAppServices(monitor, audio, awake);
    using K = KivPermissions::Kind;
    using S = KivPermissions::State;
    // The states are shared by the process, so they are saved here and put back at the end.
    const auto before = KivPermissions::shared().states();
    // Audio comes first among the kinds, but the notice names it last.
    KivPermissions::shared().setStates({{K::audio, S::missing}, {K::automation, S::granted}, {K::accessibility, S::missing},
                                        {K::fullDisk, S::granted}, {K::screenCapture, S::onFirstUse},
                                        {K::finderMenu, S::granted}, {K::network, S::missing}});
    EXPECT_EQ(services->missingRecommendedNames(),
              (QStringList{"Accessibility", "Screen & System Audio Recording", "System audio"}));
    KivPermissions::shared().setStates(before);
}
