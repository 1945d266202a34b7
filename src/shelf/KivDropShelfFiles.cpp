// The shelf's check that its files are still there.
#include "shelf/KivDropShelf.h"

#include "shelf/KivDropDragState.h"
#include "shelf/KivDropPanel.h"
#include "shelf/KivDropShakeLog.h"
#include "ui/KivDropActionToast.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace quavelin {

namespace {
// A file that left by a drag this recently went where it was dropped.
constexpr double quietAfterDragOut = 15.0;
} // namespace

// Only every tenth call starts a check: the 10th, the 20th and so on.
void KivDropShelf::proximityTick()
{
    ++m_presenceTicks;
    if (m_presenceTicks % 10 == 0)
        checkFilesStillThere();
}

void KivDropShelf::checkFilesStillThere()
{
    // A running job or a drag of this shelf's own items may be moving these very files, and a
    // second check must not overlap one still out.
    if (m_job || KivDropDragState::source() == this || m_checkingFiles)
        return;
    QList<KivDropFileCheck::Request> requests;
    // Only items with a file URL are asked about. Each takes its stored bookmark along, or nullopt
    // when none has been kept yet.
    for (const KivDropItem& i : std::as_const(m_items))
        if (const auto u = i.fileURL())
            requests.push_back({i.id, *u, m_bookmarks.contains(i.id) ? std::optional(m_bookmarks.value(i.id)) : std::nullopt});
    if (requests.isEmpty())
        return;
    m_checkingFiles = true;
    // Listing the mounts can stall on a network drive: done with the rest, off the main thread.
    const std::optional<KivDropFileCheck::Surroundings> given =
        fileCheckSurroundings ? std::optional(fileCheckSurroundings()) : std::nullopt;
    QPointer<KivDropShelf> self(this);
    auto* watcher = new QFutureWatcher<QList<KivDropFileCheck::Result>>(this);
    // The watcher is a child of the shelf, so it and this connection go when the shelf does. The
    // flag is cleared before the answer is applied, so even an answer that gets dropped leaves the
    // next check free to start.
    connect(watcher, &QFutureWatcherBase::finished, this, [self, watcher] {
        watcher->deleteLater();
        if (!self)
            return;
        self->m_checkingFiles = false;
        self->applyFileCheck(watcher->result());
    });
    // The worker gets copies of the requests and surroundings, so it never touches the shelf's own
    // state.
    watcher->setFuture(QtConcurrent::run([requests, given] {
        return KivDropFileCheck::classify(requests, given ? *given : KivDropFileCheck::Surroundings::current());
    }));
}

void KivDropShelf::applyFileCheck(const QList<KivDropFileCheck::Result>& answer)
{
    using V = KivDropFileCheck::Verdict;
    // Asked again because a job or drag can have begun while the worker ran. The whole answer is
    // then dropped, and a later check asks afresh.
    if (m_job || KivDropDragState::source() == this)
        return;
    const double now = MainQueue::shared().now();
    QSet<QUuid> quiet;
    QList<KivDropItem> gone;
    QSet<QString> reasons;
    for (const KivDropFileCheck::Result& r : answer) {
        // The item may have left the shelf since the request was made. Searching anew for each
        // result also keeps the iterator valid after replaceFile.
        const auto it = std::find_if(m_items.cbegin(), m_items.cend(), [&](const KivDropItem& i) { return i.id == r.id; });
        if (it == m_items.cend())
            continue;
        switch (r.verdict) {
        case V::present:
            if (!m_bookmarks.contains(r.id) && r.bookmark)
                m_bookmarks.insert(r.id, *r.bookmark);
            break;
        case V::moved:
            replaceFile(r.id, r.movedTo);
            // The old bookmark was kept for the earlier place, so it is replaced or forgotten,
            // never left behind.
            if (r.bookmark)
                m_bookmarks.insert(r.id, *r.bookmark);
            else
                m_bookmarks.remove(r.id);
            break;
        case V::trashed:
        case V::ejected:
        case V::deleted:
            // Dragged out at 100, a file found missing at 110 goes quietly; at 115 the difference
            // is no longer below 15 and it is reported.
            if (m_draggedOutAt.contains(r.id) && now - m_draggedOutAt.value(r.id) < quietAfterDragOut) {
                quiet.insert(r.id);
            } else {
                gone << *it;
                reasons.insert(KivDropFileCheck::reasonWord(r.verdict));
            }
            break;
        }
    }
    if (!quiet.isEmpty())
        remove(quiet, false);
    if (gone.isEmpty())
        return;
    QSet<QUuid> ids;
    for (const KivDropItem& i : std::as_const(gone)) {
        m_bookmarks.remove(i.id);
        ids.insert(i.id);
    }
    // The gone list holds copies, so the toast can still read the first title after this removal.
    remove(ids, true);
    const int count = int(gone.size());
    KivDropShakeLog::write(KivDropFileCheck::logLine(count, reasons));
    KivToastResult toast;
    toast.success = false;
    toast.title = KivDropFileCheck::title(count);
    toast.detail = KivDropFileCheck::detail(gone.first().title(), count, reasons);
    toast.icon = KivDropFileCheck::icon(reasons);
    toast.near = m_window;
    toast.kind = KivToastKind::shelves;
    KivDropActionToast::shared().show(toast);
}

} // namespace quavelin
