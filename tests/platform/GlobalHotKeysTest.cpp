/*
 * Drives the hot key registry against a fake key centre and a main queue that is run by hand. A
 * press goes from the centre to the registry, which queues the action; it runs when the test calls
 * runPending(). That gap lets the tests unregister a slot or destroy the registry between press
 * and action. The rest covers which combinations are accepted, how errors are kept per slot, and
 * the translation between Mac key codes and X keysyms.
 */
#include "platform/GlobalHotKeys.h"
#include "platform/MacKeyCodes.h"
#include "platform/fakes/FakeHotKeyCenter.h"
#include "platform/fakes/ManualMainQueue.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

using namespace quavelin;
using Slot = GlobalHotKeys::Slot;

namespace {

constexpr qint64 kKey = 40, f5Key = 96, leftKey = 123;
// These are the masks callers pass in. The key centre receives Carbon ones instead: 0x100 for cmd,
// 0x200 for shift, 0x800 for option and 0x1000 for control.
constexpr qint64 cmd = 0x100000, shift = 0x20000, option = 0x80000, control = 0x40000;
// Bits that may be set in a mask but take no part in a combination.
constexpr qint64 capsLock = 0x10000, function = 0x800000, numericPad = 0x200000;

class GlobalHotKeysTest : public test::TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        // The manual queue is installed before the registry is created, so no press can end up on
        // another queue.
        queue = &Platform::current().installNew<MainQueue, ManualMainQueue>();
        hotKeys = std::make_unique<GlobalHotKeys>(center);
    }
    void TearDown() override
    {
        // The registry goes first, while the platform set up by the base class is still in place.
        hotKeys.reset();
        TestHome::TearDown();
    }
    // Registers the slot with an action that counts its runs.
    bool reg(Slot slot, qint64 key, qint64 mods)
    {
        // Runs are counted under the slot's numeric id, the same number the key centre sees.
        // Reading a slot that never ran yields 0.
        return hotKeys->registerSlot(slot, key, mods, [this, slot] { ++runs[quint32(slot)]; });
    }

    FakeHotKeyCenter center;
    ManualMainQueue* queue = nullptr;
    std::unique_ptr<GlobalHotKeys> hotKeys;
    std::map<quint32, int> runs;
};

} // namespace

TEST_F(GlobalHotKeysTest, pressRunsTheActionLaterOnTheMainQueue)
{
    ASSERT_TRUE(reg(Slot::kivDropNewShelf, kKey, cmd | shift));
    // The slot's own number, 3, serves as the hot key id.
    const auto r = center.registrationFor(3);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->keyCode, 40u);
    EXPECT_EQ(r->modifiers, 0x300u); // cmdKey | shiftKey
    EXPECT_EQ(r->id.signature, 0x51564C4Eu);

    // The return value says that the press was recognised, not that the action has run.
    EXPECT_TRUE(center.press(40, 0x300));
    EXPECT_EQ(runs[3], 0); // never inside the event callback
    queue->runPending();
    EXPECT_EQ(runs[3], 1);
    EXPECT_EQ(center.installAttempts, 1);
}

TEST_F(GlobalHotKeysTest, reRegisteringReplacesTheEarlierCombination)
{
    ASSERT_TRUE(reg(Slot::kivWindowsLeft, leftKey, control | option));
    ASSERT_TRUE(reg(Slot::kivWindowsLeft, kKey, control | option));
    EXPECT_EQ(center.registrations.size(), 1u);
    // The mask 0x1800 is control plus option, 0x1000 + 0x800. The old key no longer answers, the
    // new one does.
    EXPECT_FALSE(center.press(123, 0x1800));
    EXPECT_TRUE(center.press(40, 0x1800));
    queue->runPending();
    EXPECT_EQ(runs[20], 1);

    // An unusable mask releases the old combination too and leaves the slot empty.
    EXPECT_FALSE(reg(Slot::kivWindowsLeft, kKey, 0));
    EXPECT_FALSE(hotKeys->isRegistered(Slot::kivWindowsLeft));
    EXPECT_EQ(hotKeys->lastError(Slot::kivWindowsLeft), HotKeyError::unusable);
    EXPECT_TRUE(center.registrations.empty());
    EXPECT_FALSE(center.press(40, 0x1800));
}

TEST_F(GlobalHotKeysTest, usableCombinations)
{
    struct Case {
        qint64 key, mods;
        bool usable;
    };
    // A combination needs cmd, option or control; shift alone is enough only for function keys.
    // The key must fit an unsigned 32-bit number, so 0xFFFFFFFF passes while -1 and 1 << 32 do
    // not. A negative mask is refused as a whole: -cmd still has the cmd bit set, so testing that
    // bit alone would let it through.
    const Case cases[] = {
        {kKey, cmd, true},
        {kKey, option, true},
        {kKey, control, true},
        {kKey, shift | control, true},
        {kKey, 0, false},
        {kKey, capsLock | function, false},
        // Shift alone would take a typed character away from every application.
        {kKey, shift, false},
        {leftKey, shift, false},
        {f5Key, shift, true},
        {122, shift, true}, // F1
        {90, shift, true},  // F20
        {-1, cmd, false},
        {qint64(1) << 32, cmd, false},
        {qint64(0xFFFFFFFF), cmd, true},
        {kKey, -cmd, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GlobalHotKeys::isUsable(c.key, c.mods), c.usable) << c.key << " " << std::hex << c.mods;

    // An unusable combination never reaches the key grabs nor installs the handler.
    EXPECT_FALSE(reg(Slot::kivSelectShow, kKey, shift));
    EXPECT_EQ(center.registerCalls, 0);
    EXPECT_EQ(center.installAttempts, 0);
}

TEST_F(GlobalHotKeysTest, lockFunctionAndKeypadBitsAreIgnored)
{
    ASSERT_TRUE(reg(Slot::kivXDRToggle, kKey, cmd | capsLock | function | numericPad));
    // Of the four bits passed in, cmd alone remains, as 0x100.
    EXPECT_EQ(center.registrationFor(4)->modifiers, 0x100u);
    // The sum is 0x100 + 0x200 + 0x800 + 0x1000; caps lock adds nothing.
    EXPECT_EQ(GlobalHotKeys::carbonModifiers(cmd | shift | option | control | capsLock), 0x1B00u);
}

TEST_F(GlobalHotKeysTest, foreignSignatureIsNotHandled)
{
    ASSERT_TRUE(reg(Slot::cycleOutputs, kKey, cmd));
    // Id 1 is a registered slot here, so the signature alone decides that this event is not ours.
    EXPECT_FALSE(center.deliver(HotKeyID{0x41424344, 1}));
    queue->runPending();
    EXPECT_EQ(runs[1], 0);
    // An id of ours with no slot behind it is handled but runs nothing.
    EXPECT_TRUE(center.deliver(HotKeyID{GlobalHotKeys::signature, 9}));
    queue->runPending();
    // Summing over all slots shows that no other action ran in place of the missing one.
    int total = 0;
    for (const auto& [slot, n] : runs)
        total += n;
    EXPECT_EQ(total, 0);
}

TEST_F(GlobalHotKeysTest, slotsAreIndependentAndFireOncePerPress)
{
    ASSERT_TRUE(reg(Slot::cycleOutputs, kKey, cmd));
    ASSERT_TRUE(reg(Slot::muteMicrophone, kKey, cmd | option));
    center.press(40, 0x100);
    center.press(40, 0x100);
    // 0x900 is cmd plus option, so this press belongs to the second slot. The two presses before
    // it are queued separately and not merged into one.
    center.press(40, 0x900);
    queue->runPending();
    EXPECT_EQ(runs[1], 2);
    EXPECT_EQ(runs[2], 1);

    // The same combination cannot serve two slots.
    EXPECT_FALSE(reg(Slot::kivXDRDim, kKey, cmd));
    EXPECT_EQ(hotKeys->lastError(Slot::kivXDRDim), HotKeyError::alreadyTaken);
}

TEST_F(GlobalHotKeysTest, unregisteringDropsAPressAlreadyQueued)
{
    ASSERT_TRUE(reg(Slot::kivWindowsOverview, kKey, control));
    center.press(40, 0x1000);
    // The press is already queued when the slot is emptied, so the slot has to be looked at again
    // when the queued work runs.
    hotKeys->unregister(Slot::kivWindowsOverview);
    queue->runPending();
    EXPECT_EQ(runs[35], 0);
    EXPECT_TRUE(center.registrations.empty());
    hotKeys->unregister(Slot::kivWindowsOverview); // an empty slot: nothing happens
    // The second call finds an empty slot and never reaches the key centre.
    EXPECT_EQ(center.unregisterCalls, 1);
}

TEST_F(GlobalHotKeysTest, takenCombinationLeavesTheSlotEmpty)
{
    // Marks the pair of key code and Carbon mask as held by someone else, so the centre refuses
    // it.
    center.taken.insert({40, 0x100});
    EXPECT_FALSE(reg(Slot::kivDropNewShelf, kKey, cmd));
    EXPECT_FALSE(hotKeys->isRegistered(Slot::kivDropNewShelf));
    EXPECT_EQ(hotKeys->lastError(Slot::kivDropNewShelf), HotKeyError::alreadyTaken);
}

TEST_F(GlobalHotKeysTest, handlerThatFailedToInstallRegistersNothingAndIsRetried)
{
    center.installSucceeds = false;
    EXPECT_FALSE(reg(Slot::kivDropNewShelf, kKey, cmd));
    // The event handler is installed before any key is grabbed, so a failed installation leaves no
    // grab behind.
    EXPECT_EQ(center.registerCalls, 0);
    EXPECT_EQ(hotKeys->lastError(Slot::kivDropNewShelf), HotKeyError::unavailable);

    center.installSucceeds = true;
    EXPECT_TRUE(reg(Slot::kivDropNewShelf, kKey, cmd));
    EXPECT_TRUE(reg(Slot::kivSelectShow, kKey, option));
    // One failed attempt and one that worked. The second slot reuses the installed handler. A
    // successful registration also clears the slot's earlier error.
    EXPECT_EQ(center.installAttempts, 2);
    EXPECT_EQ(center.handlers.size(), 1u);
    EXPECT_FALSE(hotKeys->lastError(Slot::kivDropNewShelf));
}

TEST_F(GlobalHotKeysTest, actionMayUnregisterItsOwnSlot)
{
    int ran = 0;
    // The action empties the slot that holds it, so the registry has to keep the function alive
    // until it returns.
    ASSERT_TRUE(hotKeys->registerSlot(Slot::kivXDRBrighter, kKey, cmd, [&] {
        ++ran;
        hotKeys->unregister(Slot::kivXDRBrighter);
    }));
    center.press(40, 0x100);
    queue->runPending();
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(hotKeys->isRegistered(Slot::kivXDRBrighter));
}

TEST_F(GlobalHotKeysTest, pressQueuedBeforeTheRegistryWentAwayRunsNothing)
{
    ASSERT_TRUE(reg(Slot::kivXDRDimmer, kKey, cmd));
    center.press(40, 0x100);
    // The queued press outlives the registry and must not touch it when it runs. The handler is
    // gone as well, so a new event is reported as not handled.
    hotKeys.reset();
    queue->runPending();
    EXPECT_EQ(runs[7], 0);
    EXPECT_FALSE(center.deliver(HotKeyID{GlobalHotKeys::signature, 7}));
}

TEST(GlobalHotKeysSlots, onlyTheTwentyFourIdsAreSlots)
{
    int found = 0;
    // The ids have gaps, such as 8, 19 and 36, so a number must go through slotFromId before it is
    // used as a slot. The range ends well above 40, the highest id used here.
    for (quint32 id = 0; id < 64; ++id)
        if (GlobalHotKeys::slotFromId(id))
            ++found;
    EXPECT_EQ(found, 24);
    EXPECT_FALSE(GlobalHotKeys::slotFromId(8));
    EXPECT_FALSE(GlobalHotKeys::slotFromId(19));
    EXPECT_FALSE(GlobalHotKeys::slotFromId(36));
    EXPECT_EQ(GlobalHotKeys::slotFromId(40), Slot::kivSelectShow);
}

TEST(MacKeyCodes, translateToAndFromKeysyms)
{
    struct Case {
        quint32 mac;
        quint32 keysym;
    };
    // Printable characters have their character code as keysym, so those entries can be written as
    // literals. Letters are listed in lower case.
    const Case cases[] = {{0, 'a'}, {40, 'k'}, {29, '0'}, {22, '6'}, {36, 0xff0d}, {49, ' '}, {51, 0xff08}, {117, 0xffff},
                          {122, 0xffbe}, {90, 0xffd1}, {123, 0xff51}, {126, 0xff52}, {76, 0xff8d}, {82, 0xffb0}};
    for (const Case& c : cases) {
        EXPECT_EQ(MacKeyCodes::keysym(c.mac), c.keysym) << c.mac;
        // Each pair has to hold in both directions, so that a stored shortcut survives the round
        // trip.
        EXPECT_EQ(MacKeyCodes::fromKeysym(c.keysym), c.mac) << c.mac;
    }
    // Modifier keys and the ISO section key have no shortcut form.
    for (quint32 mac : {10u, 55u, 56u, 57u, 58u, 59u, 63u, 200u})
        EXPECT_FALSE(MacKeyCodes::keysym(mac)) << mac;
    // What Shift makes of a key still names that key.
    EXPECT_EQ(MacKeyCodes::fromKeysym('K'), 40u);
    // These mappings work in one direction only: 'K' leads to key 40, but key 40 leads back to
    // 'k'.
    EXPECT_EQ(MacKeyCodes::fromKeysym('+'), 24u);
    EXPECT_EQ(MacKeyCodes::fromKeysym(0xfe20), 48u);
    EXPECT_EQ(MacKeyCodes::fromKeysym(0xff9c), 83u); // keypad 1 with Num Lock off
}
