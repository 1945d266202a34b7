#pragma once

#include "support/TestHome.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace quavelin::test {

// What a folder tree holds: relative path -> "dir", "link:<target>" or "file:<sha256>".
using TreeSnapshot = QMap<QString, QString>;
TreeSnapshot snapshot(const QString& root);

// A tree with the things archives get wrong: non-ASCII names, an empty
// folder, a relative link, and a file larger than one copy block.
// Returns the path of the top folder it made below `parent`.
QString makeTrickyTree(const QString& parent, const QString& name = QStringLiteral("Fotos été"));

QByteArray randomBytes(qint64 size, quint32 seed = 7);
bool writeBytes(const QString& path, const QByteArray& bytes);
QByteArray readBytes(const QString& path);

struct ToolRun {
    int exitCode = -1;
    QByteArray output;
};
// Runs a reference tool directly (no shell).
ToolRun runTool(const QString& program, const QStringList& args, const QByteArray& input = {});

// One raw entry for a hand-made tar, to build archives no honest tool would make.
struct RawEntry {
    enum class Type { file, dir, symlink, hardlink, charDevice, fifo };
    QString path;
    Type type = Type::file;
    QByteArray data = {};
    QString target = {}; // symlink or hard-link target
};
bool writeRawTar(const QString& output, const QList<RawEntry>& entries);
// A ZIP made with libarchive, optionally with traditional encryption.
bool writeRawZip(const QString& output, const QList<RawEntry>& entries, const QString& password = {});

// An executable shell script standing in for a tool the user installs.
QString writeFakeTool(const QString& folder, const QString& name, const QString& body);

bool userXattrsWork(const QString& folder);

// A test home that finds the user's archive tools only in /usr/bin.
class SystemToolsHome : public TestHome {
protected:
    void SetUp() override;
    void TearDown() override;
};

// A test home whose only folder of user-installed tools is its own `tools`.
class ToolFolderHome : public TestHome {
protected:
    void SetUp() override;
    void TearDown() override;
    QString tools;
};

} // namespace quavelin::test

#include <ostream>

// Readable QStrings in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace quavelin::test {
// A RAR 4 archive of one stored file, marked as locked with a password (its
// data is not really encrypted: only the user's rar tools could read it).
bool writeLockedRar(const QString& output, const QString& name, const QByteArray& data);
} // namespace quavelin::test

#include "archive/KivArchiveError.h"
namespace quavelin {
inline void PrintTo(const KivArchiveError& e, std::ostream* os) { *os << int(e.kind) << ": " << e.description().toStdString(); }
}
