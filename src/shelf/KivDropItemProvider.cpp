/*
 * Answers type and file queries through the virtual functions of providers and boards, and keeps
 * the current board in one static shared pointer.
 */
#include "shelf/KivDropItemProvider.h"

#include "shelf/KivDropTypes.h"

namespace quavelin {

bool KivDropItemProvider::hasItemConforming(const QString& type) const
{
    for (const QString& t : registeredTypes())
        if (KivDropTypes::conforms(t, type))
            return true;
    return false;
}

QList<QUrl> KivDropDragBoard::fileURLs() const
{
    QList<QUrl> out;
    for (const QUrl& u : urls())
        if (u.isLocalFile())
            out << u;
    return out;
}

namespace {
std::shared_ptr<const KivDropDragBoard>& currentBoard()
{
    static std::shared_ptr<const KivDropDragBoard> b;
    return b;
}
} // namespace

// The pointer is borrowed: a later setCurrent may destroy the board, so it must not be kept beyond
// that.
const KivDropDragBoard* KivDropDragBoard::current() { return currentBoard().get(); }

void KivDropDragBoard::setCurrent(std::shared_ptr<const KivDropDragBoard> board) { currentBoard() = std::move(board); }

} // namespace quavelin
