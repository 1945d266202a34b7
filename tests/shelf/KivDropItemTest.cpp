/*
 * Pins down the title, subtitle and symbol that an item shows for a text, a link or a file, and
 * when two contents count as equal. Small helpers build the items, and tables of cases run through
 * the same assertions. Files are judged by their URL, so the paths needn't exist. The file tests
 * use a temporary home because a folder below it is shortened to a tilde. A recent shelf's title
 * builds on these item titles.
 */
#include "platform/Paths.h"
#include "shelf/KivDropItem.h"
#include "shelf/KivDropShelfSnapshot.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

using namespace quavelin;

namespace {
KivDropItem text(const QString& s) { return KivDropItem::make(KivDropItem::Text{s}); }
KivDropItem link(const char* s) { return KivDropItem::make(KivDropItem::Link{QUrl(QString::fromUtf8(s))}); }
KivDropItem file(const QString& path) { return KivDropItem::make(KivDropItem::File{QUrl::fromLocalFile(path)}); }
} // namespace

TEST(KivDropItem, textTitlesAndSubtitles)
{
    // The title is the first line that isn't empty, and the count takes in line breaks: 2 + 17 + 1
    // + 5 = 25 in the first case. A line of spaces isn't empty, so "   " is a title of its own.
    // The last case has six code points but five characters, since an accent counts with its
    // letter.
    const struct {
        QString text;
        const char* title;
        const char* subtitle;
    } cases[] = {
        {QStringLiteral("\n\nSecond line first\nthird"), "Second line first", "Text \u00B7 25 characters"},
        {QString(), "Text", "Text \u00B7 0 characters"},
        {QStringLiteral("\n\n\n"), "Text", "Text \u00B7 3 characters"},
        {QStringLiteral("   \nnext"), "   ", "Text \u00B7 8 characters"},
        // A CR LF pair is one character and not a line feed.
        {QStringLiteral("one\r\ntwo"), "one\r\ntwo", "Text \u00B7 7 characters"},
        {QStringLiteral("x"), "x", "Text \u00B7 1 characters"},
        {QStringLiteral("cafe\u0301s"), "cafe\u0301s", "Text \u00B7 5 characters"},
    };
    for (const auto& c : cases) {
        const KivDropItem item = text(c.text);
        EXPECT_EQ(item.title(), QString::fromUtf8(c.title)) << c.text.toStdString();
        EXPECT_EQ(item.subtitle(), QString::fromUtf8(c.subtitle)) << c.text.toStdString();
        EXPECT_EQ(item.symbol(), QStringLiteral("text.alignleft"));
        // Callers tell files from other items by this being empty.
        EXPECT_FALSE(item.fileURL());
    }
}

TEST(KivDropItem, textsAreEqualWhenCanonicallyEquivalent)
{
    using Text = KivDropItem::Text;
    // "é" as one code point and as "e" with a combining accent; "Å" as the
    // letter and as the Ångström sign.
    EXPECT_EQ(Text{QStringLiteral("caf\u00E9")}, Text{QStringLiteral("cafe\u0301")});
    EXPECT_EQ(Text{QStringLiteral("\u00C5")}, Text{QStringLiteral("\u212B")});
    // The rule has to hold inside Content as well, the type in which the contents of items are
    // compared.
    EXPECT_EQ(KivDropItem::Content(Text{QStringLiteral("caf\u00E9")}), KivDropItem::Content(Text{QStringLiteral("cafe\u0301")}));
    // Look-alikes that only compatibility folding would join stay apart.
    EXPECT_NE(Text{QStringLiteral("\uFB01")}, Text{QStringLiteral("fi")});
    EXPECT_NE(Text{QStringLiteral("cafe")}, Text{QStringLiteral("caf\u00E9")});
}

TEST(KivDropItem, linksShowTheirHostOrTheWholeAddress)
{
    const KivDropItem web = link("https://example.org/path?q=1");
    EXPECT_EQ(web.title(), QStringLiteral("example.org"));
    EXPECT_EQ(web.subtitle(), QStringLiteral("https://example.org/path?q=1"));
    EXPECT_EQ(web.symbol(), QStringLiteral("link"));
    // A mailto address has no host, so the title falls back to the whole address and equals the
    // subtitle.
    const KivDropItem mail = link("mailto:someone@example.org");
    EXPECT_EQ(mail.title(), QStringLiteral("mailto:someone@example.org"));
    EXPECT_EQ(mail.subtitle(), mail.title());
}

class KivDropItemFiles : public test::TestHome {};

TEST_F(KivDropItemFiles, symbolsFollowTheExtensionAndTheTrailingSlashOnly)
{
    const struct {
        const char* path;
        const char* symbol;
    } cases[] = {
        {"/nowhere/Folder/", "folder.fill"}, {"/a/photo.PNG", "photo.fill"}, {"/a/clip.mp4", "film.fill"},
        {"/a/song.mp3", "waveform"},         {"/a/paper.pdf", "doc.richtext.fill"}, {"/a/Bundle.ZIP", "doc.fill"},
        {"/a/notes.txt", "doc.fill"},        {"/a/noext", "doc.fill"},         {"/a/b.tar.gz", "doc.fill"},
    };
    for (const auto& c : cases) {
        // Built from the text of the URL so that the trailing slash, which alone marks a folder
        // here, reaches the item as written. The extension is matched without regard to case, and
        // just its last part counts: "b.tar.gz" goes by "gz".
        const KivDropItem item = KivDropItem::make(KivDropItem::File{QUrl(QStringLiteral("file://") + QString::fromUtf8(c.path))});
        EXPECT_EQ(item.symbol(), QString::fromUtf8(c.symbol)) << c.path;
    }
    EXPECT_TRUE(kivDropArchiveExtensions().contains(QStringLiteral("001")));
    // The number is fixed on purpose of this check: a longer or shorter list has to be changed
    // here too.
    EXPECT_EQ(kivDropArchiveExtensions().size(), 16);
}

TEST_F(KivDropItemFiles, fileTitlesAndHomeAbbreviation)
{
    const KivDropItem top = file(Paths::home() + "/report.pdf");
    EXPECT_EQ(top.title(), QStringLiteral("report.pdf"));
    // The subtitle is the folder that holds the file, so a file directly in the home shows a bare
    // tilde without a slash.
    EXPECT_EQ(top.subtitle(), QStringLiteral("~"));
    EXPECT_EQ(file(Paths::home() + "/Documents/Work/a b.txt").subtitle(), QStringLiteral("~/Documents/Work"));
    // The trailing slash is dropped before the path is split. Otherwise the name would be empty
    // and the folder would be given as its own parent.
    const KivDropItem folder = KivDropItem::make(KivDropItem::File{QUrl::fromLocalFile(QStringLiteral("/srv/data/Shared/"))});
    EXPECT_EQ(folder.title(), QStringLiteral("Shared"));
    EXPECT_EQ(folder.subtitle(), QStringLiteral("/srv/data"));
}

TEST(KivDropRecentShelf, titleNamesTheOneItemOrCounts)
{
    KivDropRecentShelf r;
    EXPECT_EQ(r.title(), QStringLiteral("0 items"));
    // One item lends its own title, so the counted form doesn't need a singular.
    r.snapshot.items = {text(QStringLiteral("Hello"))};
    EXPECT_EQ(r.title(), QStringLiteral("Hello"));
    r.snapshot.items << link("https://a.b");
    EXPECT_EQ(r.title(), QStringLiteral("2 items"));
}

TEST(KivDropItem, contentsAreEqualOnlyInTheSameCase)
{
    const QUrl u("file:///tmp/a.txt");
    // The same URL as a file and as a link makes two different contents, because the kind is
    // compared too.
    EXPECT_NE(KivDropItem::Content(KivDropItem::File{u}), KivDropItem::Content(KivDropItem::Link{u}));
    // The slash makes one a folder and the other a file, so the URLs are compared without tidying
    // them first.
    EXPECT_NE(KivDropItem::Content(KivDropItem::File{QUrl("file:///tmp/x/")}), KivDropItem::Content(KivDropItem::File{QUrl("file:///tmp/x")}));
    // Precomposed "é" and "e" with a combining acute accent.
    EXPECT_EQ(KivDropItem::Content(KivDropItem::Text{QString::fromUtf8("caf\xc3\xa9")}),
              KivDropItem::Content(KivDropItem::Text{QString::fromUtf8("cafe\xcc\x81")}));
    // Canonical equivalence is as far as it goes: case and trailing spaces still tell two texts
    // apart.
    EXPECT_NE(KivDropItem::Content(KivDropItem::Text{"Cafe"}), KivDropItem::Content(KivDropItem::Text{"cafe"}));
    EXPECT_NE(KivDropItem::Content(KivDropItem::Text{"cafe "}), KivDropItem::Content(KivDropItem::Text{"cafe"}));
}
