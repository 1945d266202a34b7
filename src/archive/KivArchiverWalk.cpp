/*
 * Walks the chosen items and everything below them depth first, handing out one entry per call of
 * next. A stack of frames replaces recursion: enter reads and sorts one folder's names into a new
 * frame, and next takes names from the top frame until it is used up, then turns to the next
 * chosen item. totalSize makes the same walk just to add up sizes.
 */
#include "archive/KivArchiverWalk.h"

#include "archive/KivArchiver.h"

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <dirent.h>

namespace quavelin {

namespace {

// A name as it goes into the archive: its bytes when they are UTF-8, else
// what the file system's encoding makes of them.
QByteArray archiveName(const QByteArray& native)
{
    if (QByteArrayView(native).isValidUtf8())
        return native;
    return QFile::decodeName(native).toUtf8();
}

} // namespace

bool KivArchiveWalk::isMacClutter(QByteArrayView name)
{
    static constexpr QByteArrayView names[] = {".DS_Store", "__MACOSX",        ".Spotlight-V100", ".fseventsd",
                                               ".Trashes",  ".TemporaryItems", "Icon\r"};
    if (name.startsWith("._"))
        return true;
    // Whole names are compared byte for byte, case included; only the "._" test above goes by a
    // prefix.
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

KivArchiveWalk::KivArchiveWalk(QStringList items, bool leaveOutMacFiles)
    : m_items(std::move(items)), m_leaveOut(leaveOutMacFiles)
{
}

void KivArchiveWalk::enter(const Item& folder)
{
    Frame frame;
    frame.folder = folder.source;
    frame.prefix = folder.path;
    // A folder that cannot be read is written empty; the walk goes on.
    if (DIR* dir = ::opendir(folder.source.constData())) {
        while (const dirent* d = ::readdir(dir)) {
            const QByteArrayView name(d->d_name);
            if (name == "." || name == "..")
                continue;
            if (m_leaveOut && isMacClutter(name))
                continue;
            // Copied, because the directory entry's memory belongs to the open directory and
            // doesn't outlast it.
            frame.names.emplace_back(name.toByteArray());
        }
        ::closedir(dir);
    }
    std::sort(frame.names.begin(), frame.names.end());
    m_stack.push_back(std::move(frame));
}

bool KivArchiveWalk::next(Item& item)
{
    while (!m_stack.empty()) {
        Frame& top = m_stack.back();
        // A used-up folder is dropped and the loop goes on with its parent. An empty folder ends
        // here too, after its own entry has gone out.
        if (top.at == top.names.size()) {
            m_stack.pop_back();
            continue;
        }
        const QByteArray& name = top.names[top.at++];
        item.source = top.folder + '/' + name;
        item.path = top.prefix + '/' + archiveName(name);
        item.readable = ::lstat(item.source.constData(), &item.st) == 0;
        // enter grows the stack and may move its frames, so `top` and `name` must not be used
        // after it.
        if (item.isDirectory())
            enter(item);
        return true;
    }
    if (m_nextItem >= m_items.size())
        return false;

    const QFileInfo info(m_items[m_nextItem++]);
    // A chosen item is always written, clutter or not.
    item.source = QFile::encodeName(info.absoluteFilePath());
    // Chosen items can come from different folders and share a name; the second then gets a
    // number, and all it holds is stored under that new name.
    item.path = KivArchiver::uniqueName(info.fileName(), m_topNames).toUtf8();
    item.readable = ::lstat(item.source.constData(), &item.st) == 0;
    if (item.isDirectory())
        enter(item);
    return true;
}

qint64 KivArchiveWalk::totalSize(const QStringList& items, bool leaveOutMacFiles)
{
    KivArchiveWalk walk(items, leaveOutMacFiles);
    Item item;
    qint64 total = 0;
    while (walk.next(item))
        total += item.size();
    return total;
}

} // namespace quavelin
