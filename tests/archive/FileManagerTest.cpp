/*
 * Sends two files of the same name and one folder to the trash with the Linux file manager, then
 * checks on disk where each landed and which origin was recorded.
 */
#include "ArchiveFixtures.h"
#include "support/TestHome.h"

#include "platform/FileManager.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

using namespace quavelin;
using namespace quavelin::test;

using LinuxTrash = TestHome;

TEST_F(LinuxTrash, movesItemsIntoTheHomeTrashWithTheirOrigin)
{
    LinuxFileManager files;
    const QString a = writeFile(QStringLiteral("docs/a b.zip"), "one");
    const QString again = writeFile(QStringLiteral("other/a b.zip"), "two");
    QDir().mkpath(home() + QStringLiteral("/docs/Folder/inner"));
    ASSERT_TRUE(files.moveToTrash(a));
    ASSERT_TRUE(files.moveToTrash(again));
    ASSERT_TRUE(files.moveToTrash(home() + QStringLiteral("/docs/Folder")));
    EXPECT_FALSE(QFileInfo::exists(a));

    const QString trash = Paths::dataHome() + QStringLiteral("/Trash");
    EXPECT_EQ(readBytes(trash + QStringLiteral("/files/a b.zip")), "one");
    // Both files are called `a b.zip`, so the second gets its number after the whole name and the
    // first stays intact.
    EXPECT_EQ(readBytes(trash + QStringLiteral("/files/a b.zip.2")), "two");
    EXPECT_TRUE(QFileInfo(trash + QStringLiteral("/files/Folder/inner")).isDir());
    const QString info = QString::fromUtf8(readBytes(trash + QStringLiteral("/info/a b.zip.trashinfo")));
    // The origin is percent-encoded with slashes kept, so the space in `a b.zip` has to appear as
    // `%20`.
    EXPECT_TRUE(info.startsWith(QStringLiteral("[Trash Info]\nPath=") + QString::fromUtf8(QUrl::toPercentEncoding(a, "/"))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("\nDeletionDate=")));
    EXPECT_FALSE(files.moveToTrash(home() + QStringLiteral("/nothing here")));
}
