#include "platform/FileManager.h"
#include "platform/Paths.h"
#include "platform/Platform.h"
#include "platform/fakes/FakeWorkspace.h"
#include "support/FileManagerStandIn.h"
#include "support/PrivateSessionBus.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace quavelin;

namespace {

// A file that cannot be opened reads as empty, so the comparisons with expected text below also
// fail when the file is missing.
QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class TrashAndPutBack : public test::TestHome {
protected:
    QString trash() const { return Paths::dataHome() + QStringLiteral("/Trash"); }
};

} // namespace

TEST_F(TrashAndPutBack, putBackReturnsAnItemToWhereItWasAndForgetsItsRecord)
{
    LinuxFileManager files;
    const QString a = writeFile(QStringLiteral("docs/report.txt"), "first");
    QDir().mkpath(home() + QStringLiteral("/docs/Album/inner"));

    const auto trashed = files.trash(a);
    ASSERT_TRUE(trashed) << trashed.error().toStdString();
    EXPECT_EQ(*trashed, trash() + QStringLiteral("/files/report.txt"));
    const QString info = LinuxFileManager::infoFileFor(*trashed);
    EXPECT_EQ(info, trash() + QStringLiteral("/info/report.txt.trashinfo"));
    // In the home trash the record holds the absolute path, percent-encoded with the slashes kept.
    EXPECT_TRUE(read(info).startsWith("[Trash Info]\nPath=" + QUrl::toPercentEncoding(a, "/")));
    const auto folder = files.trash(home() + QStringLiteral("/docs/Album"));
    ASSERT_TRUE(folder);

    // A new file in the old place is never replaced; the trashed one stays where it is.
    writeFile(QStringLiteral("docs/report.txt"), "newer");
    const auto refused = files.putBack(*trashed, a);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), FileMoves::Error::targetExists);
    EXPECT_EQ(read(a), "newer");
    // A refusal leaves both the item and its record untouched, which is what lets the same
    // put-back succeed further down.
    EXPECT_EQ(read(*trashed), "first");
    EXPECT_TRUE(QFileInfo::exists(info));

    // With the newer file out of the way, the identical call goes through and the record
    // disappears along with the trashed file.
    QFile::remove(a);
    ASSERT_TRUE(files.putBack(*trashed, a));
    EXPECT_EQ(read(a), "first");
    EXPECT_FALSE(QFileInfo::exists(*trashed));
    EXPECT_FALSE(QFileInfo::exists(info));
    ASSERT_TRUE(files.putBack(*folder, home() + QStringLiteral("/docs/Album")));
    // The empty inner folder shows that the folder came back with its structure.
    EXPECT_TRUE(QFileInfo(home() + QStringLiteral("/docs/Album/inner")).isDir());

    EXPECT_FALSE(files.trash(home() + QStringLiteral("/docs/missing.txt")));
    writeFile(QStringLiteral("docs/again.txt"), "x");
    const auto inside = files.trash(home() + QStringLiteral("/docs/again.txt"));
    ASSERT_TRUE(inside);
    EXPECT_FALSE(files.trash(*inside)) << "something already in the Trash stays there";
}

TEST_F(TrashAndPutBack, anotherDriveKeepsItsOwnTrashWithPathsRelativeToItsTop)
{
    // Different device numbers prove two file systems. With equal ones the item would belong in
    // the home trash and the paths expected below would not apply.
    struct stat shm {}, tmp {};
    if (::stat("/dev/shm", &shm) != 0 || ::stat(QFile::encodeName(home()).constData(), &tmp) != 0 || shm.st_dev == tmp.st_dev)
        GTEST_SKIP() << "no second file system (/dev/shm) to trash on";
    QTemporaryDir place(QStringLiteral("/dev/shm/quavelin-trash-XXXXXX"));
    ASSERT_TRUE(place.isValid());
    const QString item = place.path() + QStringLiteral("/notes.txt");
    {
        // The inner scope closes the file, so its contents are written out before it is trashed.
        QFile f(item);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("on the other drive");
    }
    LinuxFileManager files;
    const auto trashed = files.trash(item);
    ASSERT_TRUE(trashed) << trashed.error().toStdString();
    // The per-user trash folder at the top of a volume carries the numeric user id in its name.
    const QString volumeTrash = QStringLiteral("/dev/shm/.Trash-") + QString::number(::getuid());
    EXPECT_TRUE(trashed->startsWith(volumeTrash + QStringLiteral("/files/notes.txt")));
    const QString info = LinuxFileManager::infoFileFor(*trashed);
    // The path starts below the volume's top, as in "quavelin-trash-XXXXXX/notes.txt" with the X's
    // filled in, so the record does not depend on where the volume is mounted.
    const QString relative = QDir(QStringLiteral("/dev/shm")).relativeFilePath(item);
    EXPECT_TRUE(read(info).contains("Path=" + QUrl::toPercentEncoding(relative, "/") + "\n")) << read(info).toStdString();

    ASSERT_TRUE(files.putBack(*trashed, item));
    EXPECT_EQ(read(item), "on the other drive");
    EXPECT_FALSE(QFileInfo::exists(info));
    // What this test made of the drive's trash goes again when nobody else uses it.
    QDir().rmdir(volumeTrash + QStringLiteral("/files"));
    // rmdir refuses a folder that still has entries, so items trashed by others survive. The
    // subfolders go first, because the parent counts as occupied until then.
    QDir().rmdir(volumeTrash + QStringLiteral("/info"));
    QDir().rmdir(volumeTrash);
}

TEST_F(TrashAndPutBack, getInfoAsksTheFileManagerElseOpensTheFolders)
{
    test::PrivateSessionBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << "no private D-Bus daemon could be started";
    // Two separate connections, so that the request really crosses the bus from a client to a
    // service.
    QDBusConnection caller = QDBusConnection::connectToBus(bus.address(), QStringLiteral("info-caller"));
    QDBusConnection service = QDBusConnection::connectToBus(bus.address(), QStringLiteral("info-file-manager"));
    ASSERT_TRUE(caller.isConnected() && service.isConnected());
    // The fake replaces the real workspace: it records the URLs it is asked to open and can be
    // told to fail.
    auto& workspace = Platform::current().installNew<Workspace, FakeWorkspace>();
    LinuxFileManager files(caller);
    const QUrl a = QUrl::fromLocalFile(QStringLiteral("/tmp/out/Client logo.png"));
    const QUrl b = QUrl::fromLocalFile(QStringLiteral("/tmp/out/second.pdf"));

    // No file manager answers: the folder opens instead.
    std::optional<bool> done;
    files.showItemProperties({a, b}, [&](bool shown) { done = shown; });
    // The answer arrives through the event loop. An optional tells "not answered yet" apart from
    // an answer of false.
    ASSERT_TRUE(test::waitForEvents([&] { return done.has_value(); }));
    EXPECT_TRUE(*done);
    // Both files lie in the same folder, so it is opened once, not twice.
    EXPECT_EQ(workspace.opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/out"))});

    // With no file manager and a failing fallback, nothing can be shown, and the callback has to
    // say so.
    workspace.openSucceeds = false;
    done.reset();
    files.showItemProperties({a}, [&](bool shown) { done = shown; });
    ASSERT_TRUE(test::waitForEvents([&] { return done.has_value(); }));
    EXPECT_FALSE(*done);

    test::FileManagerStandIn manager;
    // The object is registered before the service name, so a caller that finds the name also finds
    // something to answer it.
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    done.reset();
    // The fake workspace still refuses to open anything, so a true answer can only come from the
    // file manager.
    files.showItemProperties({a, b}, [&](bool shown) { done = shown; });
    ASSERT_TRUE(test::waitForEvents([&] { return done.has_value(); }));
    EXPECT_TRUE(*done);
    // Both items travel in one call, as encoded file URIs in the order given.
    ASSERT_EQ(manager.properties.size(), 1);
    EXPECT_EQ(manager.properties.first(), (QStringList{"file:///tmp/out/Client%20logo.png", "file:///tmp/out/second.pdf"}));

    // Qt keeps named connections in a global list until they are dropped by name.
    QDBusConnection::disconnectFromBus(QStringLiteral("info-caller"));
    QDBusConnection::disconnectFromBus(QStringLiteral("info-file-manager"));
}

