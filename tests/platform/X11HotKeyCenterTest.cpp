// Hot keys grabbed on a private Xvfb and pressed through XTest.
#include "platform/GlobalHotKeys.h"
#include "platform/X11Connection.h"
#include "platform/fakes/ManualMainQueue.h"
#include "support/TestHome.h"
#include "support/VirtualDisplay.h"

#include <QElapsedTimer>
#include <QThread>


#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <gtest/gtest.h>

#include <functional>

#include <cstdlib>

using namespace quavelin;
using Slot = GlobalHotKeys::Slot;

namespace {

// X keysyms, which the typist turns into keycodes of the running server.
constexpr quint32 Control_L = 0xffe3, Alt_L = 0xffe9, Super_L = 0xffeb, Shift_L = 0xffe1, Num_Lock = 0xff7f, Caps_Lock = 0xffe5;
// Modifier bits in the form registerSlot takes. They are separate bits, so they combine with |.
constexpr qint64 cmd = 0x100000, shift = 0x20000, option = 0x80000, control = 0x40000;

// A second X client that types through XTest.
class Typist {
public:
    explicit Typist(const QByteArray& display)
    {
        m_conn = xcb_connect(display.constData(), nullptr);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data->root;
        m_syms = xcb_key_symbols_alloc(m_conn);
    }
    // The symbol table was allocated for this connection, so it is freed before the connection
    // closes.
    ~Typist()
    {
        xcb_key_symbols_free(m_syms);
        xcb_disconnect(m_conn);
    }
    xcb_connection_t* connection() const { return m_conn; }
    xcb_window_t root() const { return m_root; }
    // Gives the first keycode that produces the keysym, or 0 if the keyboard map has none. The
    // library allocates the list, so it is freed here.
    xcb_keycode_t code(quint32 keysym)
    {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(m_syms, keysym);
        const xcb_keycode_t c = codes ? codes[0] : 0;
        free(codes);
        return c;
    }
    // Presses the keys in order and releases them in reverse.
    void chord(std::initializer_list<quint32> keysyms)
    {
        // A press stamped with the last release's time reads as key repeat;
        // no hand is that fast, so keep chords a few milliseconds apart.
        QThread::msleep(3);
        for (quint32 k : keysyms)
            send(XCB_KEY_PRESS, k);
        for (auto it = std::rbegin(keysyms); it != std::rend(keysyms); ++it)
            send(XCB_KEY_RELEASE, *it);
        sync();
    }
    void tap(quint32 keysym) { chord({keysym}); }
    // XCB_CURRENT_TIME asks the server for no delay. The request may stay buffered until sync or
    // another flush.
    void send(quint8 type, quint32 keysym) { xcb_test_fake_input(m_conn, type, code(keysym), XCB_CURRENT_TIME, m_root, 0, 0, 0); }
    // Waits for a reply, which the server sends only after handling the earlier requests on this
    // connection. The reply itself is of no interest and is freed.
    void sync() { free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr)); }

private:
    xcb_connection_t* m_conn = nullptr;
    xcb_window_t m_root = 0;
    xcb_key_symbols_t* m_syms = nullptr;
};

// Runs the real hot key code against a private X server. Key presses come from the typist's own
// connection, reach the centre through the grabbing connection and end as actions on the manual
// queue, where they add to runs.
class X11HotKeyCenterTest : public test::TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        display = std::make_unique<test::VirtualDisplay>();
        if (!display->isRunning())
            GTEST_SKIP() << "no Xvfb: " << display->failure().toStdString();
        // Installed before the centre is built. Actions posted to this queue wait until
        // settleUntil runs them.
        queue = &Platform::current().installNew<MainQueue, ManualMainQueue>();
        connection = X11Connection::open(display->display());
        ASSERT_TRUE(connection);
        center = std::make_unique<X11HotKeyCenter>(connection.get());
        hotKeys = std::make_unique<GlobalHotKeys>(*center);
        typist = std::make_unique<Typist>(display->display());
    }
    // Takes things down from user to used: the hot keys refer to the centre, the centre to the
    // connection, and both clients need the server. This also runs after a skipped SetUp, where
    // resetting an empty pointer does nothing.
    void TearDown() override
    {
        hotKeys.reset();
        center.reset();
        typist.reset();
        connection.reset();
        display.reset();
        TestHome::TearDown();
    }
    // The typist's requests are done; a round trip on the grabbing
    // connection then has every event they caused queued before its reply.
    // The server handles fake input on its own schedule: poll, bounded,
    // until the expectation holds (or, with none, for a short while).
    void settleUntil(const std::function<bool()>& done, int ms = 3000)
    {
        QElapsedTimer t;
        t.start();
        do {
            free(xcb_get_input_focus_reply(connection->connection(), xcb_get_input_focus(connection->connection()), nullptr));
            // Events first, then the queue: dispatching a key press is what posts the action, so
            // this order lets it run in the same round.
            connection->dispatchPending();
            queue->runPending();
            // An empty function never ends the loop early, so it runs for the full time given.
            if (done && done())
                return;
            QThread::msleep(5);
        } while (t.elapsed() < ms);
    }
    // For checks that something did not happen: there is no condition to wait for, so wrong events
    // get 150 ms to show up.
    void settle() { settleUntil({}, 150); }
    bool reg(Slot slot, qint64 key, qint64 mods)
    {
        // Counts runs under the slot's numeric value, which is why the tests read entries such as
        // runs[3] for kivDropNewShelf.
        return hotKeys->registerSlot(slot, key, mods, [this, slot] { ++runs[quint32(slot)]; });
    }

    std::unique_ptr<test::VirtualDisplay> display;
    ManualMainQueue* queue = nullptr;
    std::unique_ptr<X11Connection> connection;
    std::unique_ptr<X11HotKeyCenter> center;
    std::unique_ptr<GlobalHotKeys> hotKeys;
    std::unique_ptr<Typist> typist;
    // Reading a slot that never fired adds an entry of 0, so the tests need no check for a missing
    // key.
    std::map<quint32, int> runs;
};

} // namespace

TEST_F(X11HotKeyCenterTest, registeredCombinationFiresItsActionOnTheMainQueue)
{
    ASSERT_TRUE(reg(Slot::kivDropNewShelf, 40, control | option)); // ⌃⌥K

    typist->chord({Control_L, Alt_L, 'k'});
    settleUntil([&] { return runs[3] == 1; });
    EXPECT_EQ(runs[3], 1);

    // Not without its modifiers, nor with others added.
    typist->tap('k');
    typist->chord({Control_L, 'k'});
    typist->chord({Control_L, Alt_L, Shift_L, 'k'});
    settle();
    // Still 1 from the first chord: the modifiers have to match exactly.
    EXPECT_EQ(runs[3], 1);

    // Num Lock and Caps Lock do not hide it.
    typist->tap(Num_Lock);
    typist->chord({Control_L, Alt_L, 'k'});
    settleUntil([&] { return runs[3] == 2; });
    // A second tap turns Num Lock off again, so Caps Lock is tested on its own.
    typist->tap(Num_Lock);
    typist->tap(Caps_Lock);
    typist->chord({Control_L, Alt_L, 'k'});
    settleUntil([&] { return runs[3] == 3; });
    typist->tap(Caps_Lock);
    EXPECT_EQ(runs[3], 3);
}

TEST_F(X11HotKeyCenterTest, commandIsTheSuperKeyAndSlotsStayApart)
{
    ASSERT_TRUE(reg(Slot::kivWindowsLeft, 123, cmd | shift)); // ⌘⇧←
    ASSERT_TRUE(reg(Slot::kivWindowsRight, 124, cmd | shift));
    typist->chord({Super_L, Shift_L, 0xff51});
    settleUntil([&] { return runs[20] == 1; });
    // The wanted action has already run. This extra wait gives the other slot time to fire by
    // mistake before it is checked.
    settle();
    EXPECT_EQ(runs[20], 1);
    EXPECT_EQ(runs[21], 0);
    typist->chord({Super_L, Shift_L, 0xff53});
    settleUntil([&] { return runs[21] == 1; });
    EXPECT_EQ(runs[21], 1);

    hotKeys->unregister(Slot::kivWindowsLeft);
    typist->chord({Super_L, Shift_L, 0xff51});
    settle();
    EXPECT_EQ(runs[20], 1);
}

TEST_F(X11HotKeyCenterTest, combinationHeldByAnotherClientIsReportedTaken)
{
    // The typist's connection doubles as the competing client, since the X server refuses a grab
    // only when a different client holds it.
    xcb_connection_t* other = typist->connection();
    const xcb_keycode_t j = typist->code('j');
    xcb_grab_key(other, 0, typist->root(), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, j, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    // The grab must have reached the server before ours is tried, or ours could win.
    typist->sync();

    EXPECT_FALSE(reg(Slot::kivSelectShow, 38, control | option)); // ⌃⌥J
    EXPECT_EQ(hotKeys->lastError(Slot::kivSelectShow), HotKeyError::alreadyTaken);
    EXPECT_FALSE(hotKeys->isRegistered(Slot::kivSelectShow));

    // Nothing of ours is left grabbed: once the other client lets go, we can take it.
    xcb_ungrab_key(other, j, typist->root(), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
    typist->sync();
    // Goes through only if the failed attempt left no stale state behind for this slot.
    EXPECT_TRUE(reg(Slot::kivSelectShow, 38, control | option));
}

TEST_F(X11HotKeyCenterTest, releasedCombinationIsFreeForOthers)
{
    ASSERT_TRUE(reg(Slot::cycleOutputs, 45, control | option)); // ⌃⌥N
    hotKeys->unregister(Slot::cycleOutputs);
    // The round trip on the grabbing connection makes sure the server has handled the release
    // before the other client tries.
    settle();
    const xcb_keycode_t n = typist->code('n');
    // Tried both plain and with Caps Lock, because a registered combination also fires while Caps
    // Lock is on and neither form may stay grabbed.
    for (quint16 lock : {quint16(0), quint16(XCB_MOD_MASK_LOCK)}) {
        const xcb_void_cookie_t c = xcb_grab_key_checked(typist->connection(), 0, typist->root(),
                                                         quint16(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | lock), n,
                                                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        // Waits for the server's verdict on this one request: null means the grab was granted.
        xcb_generic_error_t* e = xcb_request_check(typist->connection(), c);
        EXPECT_EQ(e, nullptr);
        free(e);
    }
}

TEST_F(X11HotKeyCenterTest, heldCombinationFiresOnceThroughKeyRepeat)
{
    ASSERT_TRUE(reg(Slot::kivXDRBrighter, 40, control | option));
    const xcb_keycode_t k = typist->code('k');
    int presses = 0;
    // Counts the raw presses of this key as they arrive, to prove that repeats really reached the
    // connection. The 0x7f mask drops the top bit, which X sets on events sent by another client.
    connection->addListener([&](xcb_generic_event_t* e) {
        if ((e->response_type & 0x7f) == XCB_KEY_PRESS && reinterpret_cast<xcb_key_press_event_t*>(e)->detail == k)
            ++presses;
    });
    // Sent one by one because chord would release the keys straight away.
    typist->send(XCB_KEY_PRESS, Control_L);
    typist->send(XCB_KEY_PRESS, Alt_L);
    typist->send(XCB_KEY_PRESS, 'k');
    typist->sync();
    // The server repeats a held key after its delay; wait past a few repeats.
    QElapsedTimer held;
    held.start();
    while (held.elapsed() < 1500) {
        // Keeps events and queued actions flowing while the key is held, so a repeat that fired
        // the action would be counted.
        settle();
        QThread::msleep(20);
    }
    // Releases before any skip or check, so the keys do not stay down on the server.
    typist->send(XCB_KEY_RELEASE, 'k');
    typist->send(XCB_KEY_RELEASE, Alt_L);
    typist->send(XCB_KEY_RELEASE, Control_L);
    typist->sync();
    settle();
    // With fewer than two presses no repeat took place, and a count of one would prove nothing.
    if (presses < 2)
        GTEST_SKIP() << "this X server does not repeat held keys";
    EXPECT_EQ(runs[6], 1) << presses << " presses arrived";
}
