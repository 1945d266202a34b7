#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <vector>

namespace quavelin {

// The items to write, one entry at a time, in writing order: each chosen
// item, then everything below it when it is a folder, a folder before what it
// holds and names in byte order within a folder. Links are never followed.
// Only the folders on the way down are held, so a tree of any size walks in
// the same small space. Engine-internal.
class KivArchiveWalk {
public:
    struct Item {
        QByteArray source; // the native path on disk
        QByteArray path;   // inside the archive, UTF-8, "/"-joined
        struct stat st {};
        bool readable = false; // whether `st` holds the item's own status

        bool isLink() const { return readable && S_ISLNK(st.st_mode); }
        bool isDirectory() const { return readable && S_ISDIR(st.st_mode); }
        bool isFile() const { return readable && S_ISREG(st.st_mode); }
        qint64 size() const { return isFile() ? qint64(st.st_size) : 0; }
    };

    KivArchiveWalk(QStringList items, bool leaveOutMacFiles);

    // The next entry into `item`; false after the last.
    bool next(Item& item);

    // The sum of the regular files' sizes, walked without keeping the entries.
    static qint64 totalSize(const QStringList& items, bool leaveOutMacFiles);
    // The clutter rule on a file name's bytes.
    static bool isMacClutter(QByteArrayView name);

private:
    struct Frame {
        QByteArray folder;
        QByteArray prefix;
        std::vector<QByteArray> names;
        size_t at = 0;
    };
    void enter(const Item& folder);

    QStringList m_items;
    qsizetype m_nextItem = 0;
    bool m_leaveOut;
    QSet<QString> m_topNames;
    std::vector<Frame> m_stack;
};

} // namespace quavelin
