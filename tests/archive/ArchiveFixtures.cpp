/*
 * Makes the inputs for archive tests and reads back the results: file trees, tar and zip archives
 * written entry by entry with libarchive, a RAR put together byte by byte, and shell scripts that
 * act as command line tools. A folder can be reduced to a map from relative path to a short
 * description, so two trees are compared with one check. The two fixtures change where
 * KivArchiveTools looks for programs and clear that setting again afterwards.
 */
#include "ArchiveFixtures.h"

#include "archive/KivArchiveOptions.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace quavelin::test {

TreeSnapshot snapshot(const QString& root)
{
    TreeSnapshot out;
    // Hidden and System bring in dot files, broken links and special files. Linked folders are
    // listed but not entered.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString rel = QDir(root).relativeFilePath(path);
        // Has to come before isDir(), which follows links and would report a link to a folder as a
        // folder.
        if (info.isSymLink()) {
            char buf[4096];
            // Reads the target exactly as stored, relative or not. readlink() adds no ending zero,
            // so the length comes from n.
            const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buf, sizeof buf);
            out[rel] = QStringLiteral("link:") + QString::fromUtf8(buf, n < 0 ? 0 : int(n));
        } else if (info.isDir()) {
            out[rel] = QStringLiteral("dir");
        } else {
            out[rel] = QStringLiteral("file:")
                + QString::fromLatin1(QCryptographicHash::hash(readBytes(path), QCryptographicHash::Sha256).toHex());
        }
    }
    return out;
}

QByteArray randomBytes(qint64 size, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray out(int(size), '\0');
    // Works in steps of four bytes and leaves a remainder at zero: a size of 10 gives 8 random
    // bytes and 2 zeros. The same seed repeats the same bytes.
    for (qint64 i = 0; i + 4 <= size; i += 4) {
        const quint32 v = gen.generate();
        memcpy(out.data() + i, &v, 4);
    }
    return out;
}

// Creates missing parent folders and replaces an existing file.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file that can't be opened and an empty one both give an empty array.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString makeTrickyTree(const QString& parent, const QString& name)
{
    const QString top = QDir(parent).filePath(name);
    QDir().mkpath(top + QStringLiteral("/Leer"));                      // an empty folder
    writeBytes(top + QStringLiteral("/naïve – 日本語.txt"), "Grüße\n"); // non-ASCII name and text
    writeBytes(top + QStringLiteral("/sub/empty.bin"), {});
    // Random bytes hardly compress, so the packed file stays above 2 MB too.
    writeBytes(top + QStringLiteral("/sub/big.bin"), randomBytes(2 * 1048576 + 12345));
    // The target is relative, so the link still works after the whole tree is moved or unpacked
    // elsewhere.
    QFile::link(QStringLiteral("sub/empty.bin"), top + QStringLiteral("/link to empty"));
    return top;
}

ToolRun runTool(const QString& program, const QStringList& args, const QByteArray& input)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted())
        return {};
    p.write(input);
    // Lets a program that reads its input to the end finish.
    p.closeWriteChannel();
    p.waitForFinished(120000);
    // A program ended by a signal has no exit code of its own and is reported as -1.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAll()};
}

namespace {

// Names and link targets are passed to libarchive without a check here, so a test can write
// entries that no ordinary tool would produce. The password matters for zip alone.
bool writeRaw(const QString& output, const QList<RawEntry>& entries, bool zip, const QString& password)
{
    std::unique_ptr<archive, decltype(&archive_write_free)> a(archive_write_new(), &archive_write_free);
    if (zip) {
        archive_write_set_format_zip(a.get());
        if (!password.isEmpty()) {
            archive_write_set_options(a.get(), "zip:encryption=traditional");
            archive_write_set_passphrase(a.get(), password.toUtf8().constData());
        }
    } else {
        // Writes plain tar headers and adds pax ones just where an entry needs them.
        archive_write_set_format_pax_restricted(a.get());
    }
    if (archive_write_open_filename(a.get(), QFile::encodeName(output).constData()) != ARCHIVE_OK)
        return false;
    for (const RawEntry& r : entries) {
        archive_entry* e = archive_entry_new();
        archive_entry_copy_pathname(e, r.path.toUtf8().constData());
        archive_entry_set_perm(e, 0644);
        switch (r.type) {
        case RawEntry::Type::file:
            archive_entry_set_filetype(e, AE_IFREG);
            // The size is part of the header, so it must be set before any data is written.
            archive_entry_set_size(e, r.data.size());
            break;
        case RawEntry::Type::dir:
            archive_entry_set_filetype(e, AE_IFDIR);
            archive_entry_set_perm(e, 0755);
            break;
        case RawEntry::Type::symlink:
            archive_entry_set_filetype(e, AE_IFLNK);
            archive_entry_copy_symlink(e, r.target.toUtf8().constData());
            break;
        case RawEntry::Type::hardlink:
            archive_entry_set_filetype(e, AE_IFREG);
            // A hard link is a regular entry that names another one and carries no data.
            archive_entry_copy_hardlink(e, r.target.toUtf8().constData());
            break;
        case RawEntry::Type::charDevice:
            archive_entry_set_filetype(e, AE_IFCHR);
            archive_entry_set_rdev(e, makedev(1, 3));
            break;
        case RawEntry::Type::fifo:
            archive_entry_set_filetype(e, AE_IFIFO);
            break;
        }
        // Warnings count as success, since the entry is still written.
        const bool ok = archive_write_header(a.get(), e) >= ARCHIVE_WARN;
        if (ok && r.type == RawEntry::Type::file && !r.data.isEmpty())
            archive_write_data(a.get(), r.data.constData(), size_t(r.data.size()));
        // Freed before the early return below, so a failed header doesn't leak the entry.
        archive_entry_free(e);
        if (!ok)
            return false;
    }
    // Closing writes the end of the archive, so its result counts too.
    return archive_write_close(a.get()) == ARCHIVE_OK;
}

} // namespace

bool writeRawTar(const QString& output, const QList<RawEntry>& entries) { return writeRaw(output, entries, false, {}); }

bool writeRawZip(const QString& output, const QList<RawEntry>& entries, const QString& password)
{
    return writeRaw(output, entries, true, password);
}

QString writeFakeTool(const QString& folder, const QString& name, const QString& body)
{
    const QString path = QDir(folder).filePath(name);
    writeBytes(path, (QStringLiteral("#!/bin/sh\n") + body + QLatin1Char('\n')).toUtf8());
    // Without the execute bits the script couldn't be started as a program.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
    return path;
}

// Tries it on a real file, because support depends on the file system that holds the folder.
bool userXattrsWork(const QString& folder)
{
    const QString probe = QDir(folder).filePath(QStringLiteral(".xattr-probe"));
    writeBytes(probe, "x");
    const bool ok = ::setxattr(QFile::encodeName(probe).constData(), "user.probe", "1", 1, 0) == 0;
    QFile::remove(probe);
    return ok;
}

void SystemToolsHome::SetUp()
{
    TestHome::SetUp();
    KivArchiveTools::setFoldersForTesting(QStringList{QStringLiteral("/usr/bin")});
}

void SystemToolsHome::TearDown()
{
    // The setting is static and would otherwise carry over into the next test.
    KivArchiveTools::setFoldersForTesting(std::nullopt);
    TestHome::TearDown();
}

void ToolFolderHome::SetUp()
{
    TestHome::SetUp();
    // The folder starts out empty, so the tools found are the ones a test puts there, for example
    // with writeFakeTool().
    tools = home() + QStringLiteral("/tools");
    QDir().mkpath(tools);
    KivArchiveTools::setFoldersForTesting(QStringList{tools});
}

void ToolFolderHome::TearDown()
{
    KivArchiveTools::setFoldersForTesting(std::nullopt);
    TestHome::TearDown();
}

} // namespace quavelin::test

namespace quavelin::test {

namespace {

quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : bytes) {
        // The cast keeps bytes from 0x80 up from being sign-extended into the higher bits.
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Low byte first, as in put32(): 0x8004 becomes 04 80.
void put16(QByteArray& b, quint16 v) { b.append(char(v & 0xff)).append(char(v >> 8)); }
void put32(QByteArray& b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xff));
}

// A block: its CRC (low 16 bits of CRC-32 over everything after the CRC field), then the rest.
QByteArray block(const QByteArray& afterCrc)
{
    QByteArray out;
    put16(out, quint16(crc32(afterCrc) & 0xffff));
    return out + afterCrc;
}

} // namespace

bool writeLockedRar(const QString& output, const QString& name, const QByteArray& data)
{
    // The length is given because the signature contains a zero byte.
    QByteArray rar("Rar!\x1a\x07\x00", 7);
    QByteArray main;
    main.append(char(0x73));
    put16(main, 0);
    // Full header size: 2 bytes of CRC and the 11 appended here.
    put16(main, 13);
    put16(main, 0);
    put32(main, 0);
    rar += block(main);

    const QByteArray fileName = name.toUtf8();
    QByteArray file;
    file.append(char(0x74));
    put16(file, 0x8000 | 0x0004); // long block, locked with a password
    // 32 fixed bytes, CRC included, plus the name in UTF-8 bytes: "a.txt" gives 37.
    put16(file, quint16(32 + fileName.size()));
    put32(file, quint32(data.size()));
    put32(file, quint32(data.size()));
    file.append(char(3)); // Unix
    put32(file, crc32(data));
    put32(file, 0x5A210000);
    file.append(char(29));
    file.append(char(0x30)); // stored
    put16(file, quint16(fileName.size()));
    put32(file, 0100644);
    file += fileName;
    // The data follows the header as given and isn't covered by the header's CRC.
    rar += block(file) + data;
    rar += QByteArray("\xc4\x3d\x7b\x00\x40\x07\x00", 7);
    return writeBytes(output, rar);
}

} // namespace quavelin::test
