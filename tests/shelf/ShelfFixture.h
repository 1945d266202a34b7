#pragma once

#include "platform/Platform.h"
#include "platform/UserDefaults.h"
#include "platform/GlobalHotKeys.h"
#include "platform/fakes/FakeDragWatcher.h"
#include "platform/fakes/FakeHotKeyCenter.h"
#include "platform/fakes/FakeScreens.h"
#include "platform/fakes/FakeWorkspace.h"
#include "platform/fakes/ManualMainQueue.h"
#include "shelf/KivDropController.h"
#include "support/TestHome.h"
#include "ui/KivDropActionToast.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>

namespace quavelin::test {

// A temporary home with the manual clock, one 1440 × 900 built-in screen
// whose visible frame is (0, 25, 1440, 850), a scripted pointer and an
// in-memory settings domain.
class ShelfFixture : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        queue = &Platform::current().installNew<MainQueue, ManualMainQueue>();
        ScreenInfo screen = FakeScreens::make(QStringLiteral("eDP-1"), QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 850));
        screen.builtIn = true;
        screen.number = 1;
        screens = &Platform::current().installNew<Screens, FakeScreens>(QList<ScreenInfo>{screen});
        watcher = &Platform::current().installNew<DragWatcher, FakeDragWatcher>();
        workspace = &Platform::current().installNew<Workspace, FakeWorkspace>();
        hotKeyCenter = &Platform::current().installNew<HotKeyCenter, FakeHotKeyCenter>();
        Platform::current().install<GlobalHotKeys>(std::make_unique<GlobalHotKeys>(*hotKeyCenter));
        installDefaults();
        // Each test starts without a toast left by the one before.
        KivDropActionToast::resetShared();
    }

    void TearDown() override
    {
        KivDropActionToast::resetShared();
        TestHome::TearDown();
    }

    virtual void installDefaults() { Platform::current().install<UserDefaults>(UserDefaults::inMemory()); }

    UserDefaults& defaults() { return UserDefaults::standard(); }
    void advance(double seconds) { queue->advance(seconds); }
    // Background work (the duplicate scan) reports through the Qt event loop.
    template <class Pred>
    bool waitFor(Pred done, int ms = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }

    ManualMainQueue* queue = nullptr;
    FakeScreens* screens = nullptr;
    FakeDragWatcher* watcher = nullptr;
    FakeWorkspace* workspace = nullptr;
    FakeHotKeyCenter* hotKeyCenter = nullptr;
};

// A shelf fixture with a live shelf controller, gone before the platform fakes.
class ShelfControllerFixture : public ShelfFixture {
protected:
    void SetUp() override
    {
        ShelfFixture::SetUp();
        controller = std::make_unique<KivDropController>();
    }
    void TearDown() override
    {
        controller.reset();
        ShelfFixture::TearDown();
    }
    std::unique_ptr<KivDropController> controller;
};

} // namespace quavelin::test
