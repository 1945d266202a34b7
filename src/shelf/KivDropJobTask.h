#pragma once

#include "platform/CancelToken.h"
#include "shelf/KivDropJob.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <optional>
#include <thread>

namespace quavelin {

class KivDropShelf;

// The task of one shelf job: works the inputs one after another, each on a
// worker thread, and takes every result back on the main thread before it
// touches the shelf. At the end it reports on the shelf, in a toast and in
// one receipt, and deletes itself. It outlives a shelf that closes meanwhile.
class KivDropJobTask : public QObject {
    Q_OBJECT
public:
    static constexpr const char* cancelHelp = "Stop. Anything half made is removed; your originals aren't touched.";
    static constexpr double resultToastSeconds = 3.0;

    // What a job made, as the Undo of its toast takes it away again.
    struct Made {
        QString path;
        bool folder = false;
        // The file as it was made; a file changed since is trashed instead of deleted.
        qulonglong device = 0;
        qulonglong inode = 0;
        qint64 size = 0;
        qint64 modified = 0;
    };

    KivDropJobTask(KivDropShelf* shelf, KivDropJobRequest request);
    ~KivDropJobTask() override;

    // Begins on the next turn of the main queue.
    void start();
    void cancel();
    bool isCancelled() const { return m_cancel.isCancelled(); }

    // The done sentence, the size part and where the results went, as the
    // success toast reads ("Made a.jpg smaller, from 4 MB to 1 MB. a-smaller.jpg is now on your shelf.").
    static QString successDetail(const QString& doneSentence, const QString& sizes, const QList<QUrl>& outputs, bool text);

    // Takes away what a job made: its files and the items it added. Files
    // changed since go to the Trash. Returns the paths that stayed.
    static QStringList removeMade(const QList<Made>& made);

signals:
    void ended();

private:
    void next();
    void finishedInput(const KivDropResult& result);
    void finishedCombined(const KivDropCombinedResult& result);
    void end();
    KivDropProgress progressFor(qsizetype index) const;
    std::function<void()> undoAction(const QUuid& receiptID) const;

    QPointer<KivDropShelf> m_shelf;
    KivDropJobRequest m_request;
    CancelToken m_cancel;
    std::jthread m_worker;
    qsizetype m_index = 0;
    bool m_ended = false;

    // Tallies of the run.
    int m_done = 0;
    QList<QUrl> m_outputs;
    QStringList m_failures;
    std::optional<QUrl> m_lastOutput;
    bool m_textMark = false;
    bool m_stopped = false;
    QList<QUuid> m_addedItems;
    QList<Made> m_made;
};

} // namespace quavelin
