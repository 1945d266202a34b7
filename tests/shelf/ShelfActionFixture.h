#pragma once

#include "ShelfFixture.h"

#include "platform/fakes/FakeFileManager.h"
#include "shelf/KivDropController.h"
#include "shelf/KivDropJobTask.h"
#include "shelf/KivDropShelf.h"
#include "ui/KivDropActionToast.h"
#include "ui/views/KivToastRootView.h"
#include "workflows/KivDropReceiptStore.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QElapsedTimer>
#include <QFile>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace quavelin::test {

// Shelf contents named as a shelf would hold them, under /work; "link:" and
// "text:" make the other two kinds.
inline QList<KivDropItem::Content> namedContents(const QStringList& names)
{
    QList<KivDropItem::Content> out;
    for (const QString& n : names) {
        if (n.startsWith(QLatin1String("link:")))
            out << KivDropItem::Link{QUrl(n.mid(5))};
        else if (n.startsWith(QLatin1String("text:")))
            out << KivDropItem::Text{n.mid(5)};
        else
            out << KivDropItem::File{QUrl::fromLocalFile(QStringLiteral("/work/") + n)};
    }
    return out;
}

// Lets a worker thread wait until the test opens it (never longer than ten seconds).
class Gate {
public:
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    bool wait()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// A shelf on screen with its controller, the toast presenter made afresh,
// and a Trash that keeps what it is given in a folder of the home.
class ShelfActionFixture : public ShelfFixture {
protected:
    void SetUp() override
    {
        ShelfFixture::SetUp();
        files = &Platform::current().installNew<FileManager, FakeFileManager>();
        files->trashFolder = home() + QStringLiteral("/Trash");
        KivDropActionToast::setPointerLocator([] { return std::optional<QPointF>(QPointF(700, 400)); });
        KivDropActionToast::resetShared();
        KivDropActionToast::shared().setRevealer([this](const QList<QUrl>& urls) { revealed += urls; });
        controller = std::make_unique<KivDropController>();
    }
    void TearDown() override
    {
        controller.reset();
        KivDropActionToast::resetShared();
        KivDropActionToast::setPointerLocator({});
        ShelfFixture::TearDown();
    }

    KivDropShelf* open(const QList<KivDropItem>& items = {})
    {
        KivDropShelf* s = controller->show(std::nullopt, items, std::nullopt, false);
        queue->runPending();
        return s;
    }
    QString file(const QString& name, const QByteArray& bytes = "x") { return writeFile(QStringLiteral("files/") + name, bytes); }
    static QUrl url(const QString& path) { return QUrl::fromLocalFile(path); }
    static KivDropItem::Content content(const QString& path) { return KivDropItem::File{QUrl::fromLocalFile(path)}; }
    static KivDropItem item(const QString& path) { return KivDropItem::make(content(path)); }

    // Turns the manual queue until the condition holds, while worker threads hand results back.
    template <class Pred>
    bool pump(Pred done)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 10000) {
            queue->runPending();
            QCoreApplication::processEvents();
            std::this_thread::yield();
        }
        return done();
    }
    bool finished(KivDropShelf* s)
    {
        return pump([s] { return !s->job() && !s->jobTask(); });
    }

    KivDropActionToast& toast() { return KivDropActionToast::shared(); }
    bool toastHas(const QString& control)
    {
        queue->runPending();
        KivToastRootView* root = toast().currentRoot();
        return root && !root->controlRect(control).isEmpty();
    }
    // Presses a button of the toast on screen, as the pointer would.
    void clickToast(const QString& control)
    {
        queue->runPending();
        KivToastRootView* root = toast().currentRoot();
        ASSERT_TRUE(root);
        const QRectF r = root->controlRect(control);
        ASSERT_FALSE(r.isEmpty()) << control.toStdString();
        const QPointF p = r.center();
        QMouseEvent move(QEvent::MouseMove, p, root->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(root, &move);
        QMouseEvent down(QEvent::MouseButtonPress, p, root->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(root, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, p, root->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(root, &up);
        queue->runPending();
    }
    // The newest receipt, when one was recorded after `before`.
    std::optional<KivDropReceipt> receiptSince(const std::optional<QUuid>& before)
    {
        const auto& all = KivDropReceiptStore::shared().receipts();
        if (all.isEmpty() || (before && all.first().id == *before))
            return std::nullopt;
        return all.first();
    }
    std::optional<QUuid> newestReceipt()
    {
        const auto& all = KivDropReceiptStore::shared().receipts();
        return all.isEmpty() ? std::nullopt : std::optional(all.first().id);
    }

    FakeFileManager* files = nullptr;
    std::unique_ptr<KivDropController> controller;
    QList<QUrl> revealed;
};

} // namespace quavelin::test
