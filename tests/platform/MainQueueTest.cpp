/*
 * Checks two main queues and the notification centre. The manual queue is driven by advance, so
 * its timing tests finish without real waiting. The Qt queue and the cross-thread notification
 * test need the real event loop, so they pump processEvents until a flag captured by reference is
 * set, giving up after five seconds. Counters and logs filled by the callbacks are compared once
 * the work has run.
 */
#include "platform/NotificationCenter.h"
#include "platform/QtMainQueue.h"
#include "platform/fakes/ManualMainQueue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

using namespace quavelin;

TEST(ManualMainQueue, runsTasksAtTheirTimesInOrder)
{
    ManualMainQueue q;
    QStringList log;
    q.after(2.5, [&] { log << QStringLiteral("2.5"); });
    q.after(0.35, [&] { log << QStringLiteral("0.35"); });
    q.post([&] {
        log << QStringLiteral("post");
        // Posted from inside a running task, this still runs within the same advance(0.3) call,
        // after the task that queued it.
        q.post([&] { log << QStringLiteral("nested post"); });
    });
    const auto tick = q.every(1.0, [&] { log << QStringLiteral("tick@%1").arg(q.now()); });
    q.advance(0.3);
    EXPECT_EQ(log, (QStringList{"post", "nested post"}));
    // The clock goes from 0.3 to 2.6, passing 0.35, 1, 2 and 2.5. The tick entries show that now()
    // reads as the task's due time while it runs, not as the 2.6 being advanced to.
    q.advance(2.3);
    EXPECT_EQ(log, (QStringList{"post", "nested post", "0.35", "tick@1", "tick@2", "2.5"}));
    q.cancel(tick);
    // Ten more seconds would add ten ticks if the repeating task were still alive, and it would
    // also keep pendingCount above zero.
    q.advance(10);
    EXPECT_EQ(log.size(), 6);
    EXPECT_EQ(q.pendingCount(), 0u);
}

TEST(ManualMainQueue, skipsTasksWhoseContextIsGone)
{
    ManualMainQueue q;
    int runs = 0;
    auto* context = new QObject;
    q.after(1, context, [&] { ++runs; });
    q.every(1, context, [&] { ++runs; });
    // The context dies before either task is due, so both the one-shot and the repeating one must
    // be dropped.
    delete context;
    q.advance(3);
    EXPECT_EQ(runs, 0);
}

TEST(QtMainQueue, postFromAnotherThreadRunsOnTheMainThread)
{
    QtMainQueue q;
    QThread* ranOn = nullptr;
    bool done = false;
    std::thread worker([&] { q.post([&] { ranOn = QThread::currentThread(); done = true; }); });
    // The worker only queues the task. The flags are written later by processEvents on this
    // thread, so plain variables are enough.
    worker.join();
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(done);
    EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
}

TEST(QtMainQueue, cancelledTasksNeverRun)
{
    QtMainQueue q;
    int runs = 0;
    q.cancel(q.post([&] { ++runs; }));
    q.cancel(q.after(0.01, [&] { ++runs; }));
    bool sentinel = false;
    // Due after the cancelled 0.01 task, so once the sentinel has run, that task has had its
    // chance to fire.
    q.after(0.05, [&] { sentinel = true; });
    QElapsedTimer t;
    t.start();
    while (!sentinel && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(sentinel);
    EXPECT_EQ(runs, 0);
}

TEST(NotificationCenter, deliversByNameAndDropsObserversWithTheirContext)
{
    NotificationCenter nc;
    QStringList got;
    auto* context = new QObject;
    nc.observe(QStringLiteral("A"), context, [&](const Notification& n) { got << n.name + n.object.toString(); });
    const auto b = nc.observe(QStringLiteral("B"), nullptr, [&](const Notification& n) { got << n.name; });
    nc.post(QStringLiteral("A"), QStringLiteral("1"));
    nc.post(QStringLiteral("B"));
    nc.post(QStringLiteral("C"));
    delete context;
    nc.post(QStringLiteral("A"), QStringLiteral("2"));
    nc.remove(b);
    nc.post(QStringLiteral("B"));
    EXPECT_EQ(got, (QStringList{"A1", "B"}));
}

TEST(NotificationCenter, observerRemovedDuringDeliveryIsNotCalled)
{
    NotificationCenter nc;
    int second = 0;
    NotificationCenter::Token t2 = 0;
    // t2 is captured by reference: it is still 0 here and holds the second observer's token by the
    // time the post is delivered.
    nc.observe(QStringLiteral("X"), nullptr, [&](const Notification&) { nc.remove(t2); });
    t2 = nc.observe(QStringLiteral("X"), nullptr, [&](const Notification&) { ++second; });
    nc.post(QStringLiteral("X"));
    EXPECT_EQ(second, 0);
}

TEST(NotificationCenter, postFromAnotherThreadIsDeliveredOnTheMainThread)
{
    NotificationCenter nc;
    QThread* deliveredOn = nullptr;
    nc.observe(QStringLiteral("X"), nullptr, [&](const Notification&) { deliveredOn = QThread::currentThread(); });
    std::thread worker([&] { nc.post(QStringLiteral("X")); });
    worker.join();
    EXPECT_EQ(deliveredOn, nullptr); // queued, not run on the worker
    QElapsedTimer t;
    t.start();
    while (!deliveredOn && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(deliveredOn, QCoreApplication::instance()->thread());
}
