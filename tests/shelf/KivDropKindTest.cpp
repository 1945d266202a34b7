/*
 * Checks how KivDropKind sorts file URLs and shelf contents into kinds. The tests create none of
 * the files they name, so the answers come from the text of the URL: first a trailing slash, then
 * the extension without regard to case. Content that holds a link or a text keeps that kind even
 * when it looks like a picture path, while content that holds a file is judged by its name.
 */
#include "shelf/KivDropKind.h"

#include <gtest/gtest.h>

namespace quavelin {
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KivDropKind; a failed comparison then shows the kind's name.
inline void PrintTo(KivDropKind kind, std::ostream* os) { *os << kind.name().toStdString(); }
} // namespace quavelin

using namespace quavelin;

namespace {

QUrl fileURL(const QString& path) { return QUrl::fromLocalFile(path); }

} // namespace

TEST(KivDropKind, classifiesFilesByNameAlone)
{
    const struct {
        const char* path;
        KivDropKind kind;
    } cases[] = {
        {"/tmp/photo.PNG", KivDropKind::image},
        {"/tmp/shot.heic", KivDropKind::image},
        {"/tmp/raw.dng", KivDropKind::image},
        {"/tmp/clip.mov", KivDropKind::video},
        {"/tmp/clip.MP4", KivDropKind::video},
        {"/tmp/clip.m4v", KivDropKind::video},
        {"/tmp/song.m4a", KivDropKind::audio},
        {"/tmp/song.flac", KivDropKind::audio},
        {"/tmp/doc.pdf", KivDropKind::pdf},
        {"/tmp/notes.txt", KivDropKind::other},
        {"/tmp/Setup.dmg", KivDropKind::other},
        {"/tmp/README", KivDropKind::other},
        {"/tmp/.profile", KivDropKind::other},
        {"/tmp/Archive.ZIP", KivDropKind::archive},
        {"/tmp/Backup.tar.gz", KivDropKind::archive},
        {"/tmp/Part.001", KivDropKind::archive},
        {"/tmp/bundle.7z", KivDropKind::archive},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KivDropKind(fileURL(QString::fromLatin1(c.path))), c.kind) << c.path;
}

TEST(KivDropKind, trailingSlashMakesAFolderBeforeAnyExtensionCounts)
{
    // The slash outranks the extension: Stuff.zip/ is a folder, while Archive.ZIP in the table
    // above is an archive.
    EXPECT_EQ(KivDropKind(QUrl(QStringLiteral("file:///tmp/Stuff.zip/"))), KivDropKind::folder);
    EXPECT_EQ(KivDropKind(QUrl(QStringLiteral("file:///tmp/Photos/"))), KivDropKind::folder);
    // Without the slash the name decides, whatever is on disk.
    EXPECT_EQ(KivDropKind(fileURL(QStringLiteral("/tmp"))), KivDropKind::other);
}

TEST(KivDropKind, linksAndTextKeepTheirOwnKinds)
{
    EXPECT_EQ(KivDropKind(KivDropItem::Content{KivDropItem::Link{QUrl(QStringLiteral("https://example.com/cat.jpg"))}}),
              KivDropKind::link);
    EXPECT_EQ(KivDropKind(KivDropItem::Content{KivDropItem::Text{QStringLiteral("/tmp/photo.png")}}), KivDropKind::text);
    EXPECT_EQ(KivDropKind(KivDropItem::Content{KivDropItem::File{fileURL(QStringLiteral("/tmp/a.jpg"))}}), KivDropKind::image);
}
