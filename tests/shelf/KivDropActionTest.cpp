/*
 * Pins down the shelf's action catalogue together with the settings and helper types around it.
 * Most tests walk a table of cases and compare whole lists of titles or raw values, so the order
 * counts as much as the choice. Tests that store settings or write files use the fixture, which
 * gives each of them a home folder and an in-memory settings store; the others call the value
 * types directly. The MP3 encoder search is replaced through a static override, so the fixture
 * takes it back after each test.
 */
#include "platform/Platform.h"
#include "platform/UserDefaults.h"
#include "shelf/KivDropAction.h"
#include "shelf/KivDropImageFormat.h"
#include "shelf/KivDropMP3.h"
#include "shelf/KivDropMediaFormat.h"
#include "shelf/KivDropVideoTool.h"
#include "support/TestHome.h"

#include <QFile>

#include <gtest/gtest.h>

namespace quavelin {
// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of KivDropAction. It makes a failed comparison name the action by its raw value.
inline void PrintTo(KivDropAction a, std::ostream* os) { *os << a.rawValue().toStdString(); }
} // namespace quavelin

using namespace quavelin;

namespace {

using A = KivDropAction;
using K = KivDropKind;

// Keeps the order of the input, so comparing the result also checks the position of each action.
QStringList titles(const QList<KivDropAction>& actions)
{
    QStringList out;
    for (KivDropAction a : actions)
        out << a.title();
    return out;
}

class KivDropActionTest : public test::TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        // A new in-memory store for each test keeps stored corners and formats from leaking into
        // the next one.
        Platform::current().install<UserDefaults>(UserDefaults::inMemory());
    }
    void TearDown() override
    {
        // The override is static and would outlive the test, so it is cleared here even when the
        // test failed halfway.
        KivDropMP3::setCandidatesForTesting(std::nullopt);
        TestHome::TearDown();
    }
    UserDefaults& defaults() { return UserDefaults::standard(); }
};

} // namespace

TEST(KivDropAction, rawValuesRoundTripInDeclarationOrder)
{
    // Has to stop the test on a mismatch, because first() and last() below must not be called on
    // an empty list. Adding an action means changing this number and, if it goes at the end, the
    // last() check as well.
    ASSERT_EQ(A::allCases().size(), 23);
    EXPECT_EQ(A::allCases().first(), A::add);
    EXPECT_EQ(A::allCases().last(), A::sendToMac);
    for (KivDropAction a : A::allCases())
        EXPECT_EQ(A::fromRawValue(a.rawValue()), a);
    // Lookup is case-sensitive: "compress" is a raw value, "Compress" is not, and an unknown value
    // gives nullopt instead of a default.
    EXPECT_EQ(A::fromRawValue(QStringLiteral("Compress")), std::nullopt);
    // The title is separate from the raw value: the action stored as "compress" is shown as
    // "Reduce Size". Renaming a title therefore leaves stored settings readable.
    EXPECT_EQ(A(A::compress).title(), QStringLiteral("Reduce Size"));
    EXPECT_EQ(A(A::removeBackground).symbol(), QStringLiteral("person.and.background.dotted"));
    EXPECT_EQ(A(A::extract).explanation(), QStringLiteral("Unpack ZIP, TAR, GZIP and RAR archives into a folder beside them."));
}

TEST(KivDropAction, acceptsTheKindsOfItsTable)
{
    // The five actions of the empty set turn up in every row, so they do not depend on the kind.
    // One fitting kind is enough for the others: archive with text still offers zip and extract,
    // though link with text offers neither.
    const struct {
        KivDropKinds kinds;
        QStringList accepted;
    } cases[] = {
        {{}, {"add", "airdrop", "messages", "mail", "sendToMac"}},
        {{K::folder}, {"add", "zip", "airdrop", "messages", "mail", "copyPath", "getInfo", "rename", "trash", "sendToMac"}},
        {{K::link, K::text}, {"add", "airdrop", "messages", "mail", "sendToMac"}},
        {{K::video},
         {"add", "compress", "extractAudio", "convert", "zip", "airdrop", "messages", "mail", "copyPath", "getInfo", "rename",
          "trash", "videoTools", "sendToMac"}},
        {{K::pdf},
         {"add", "compress", "extractText", "zip", "airdrop", "messages", "mail", "copyPath", "getInfo", "rename", "trash",
          "pdfPages", "mergePDF", "sendToMac"}},
        {{K::archive, K::text},
         {"add", "zip", "airdrop", "messages", "mail", "copyPath", "getInfo", "rename", "trash", "extract", "sendToMac"}},
        {{K::image},
         {"add", "compress", "convert", "extractText", "removeBackground", "zip", "airdrop", "messages", "mail", "resize",
          "removeMetadata", "makePDF", "copyPath", "getInfo", "rename", "trash", "sendToMac"}},
        {{K::audio},
         {"add", "convert", "zip", "airdrop", "messages", "mail", "copyPath", "getInfo", "rename", "trash", "audioTools",
          "sendToMac"}},
    };
    for (const auto& c : cases) {
        // Collected in declaration order, so the expected lists above must follow that order too.
        QStringList accepted;
        for (KivDropAction a : A::allCases())
            if (a.accepts(c.kinds))
                accepted << a.rawValue();
        EXPECT_EQ(accepted, c.accepted);
    }
}

TEST(KivDropAction, sideButtonsAndBarToolsFollowTheKinds)
{
    // Both lists depend on the whole set and are not a simple filter by accepts(). The pair of
    // image and PDF has no bar tools, though each alone offers Extract Text, and a PDF next to
    // another kind loses Reduce Size. With no kinds, the side buttons match those of an image but
    // the two bar tools swap places.
    const struct {
        KivDropKinds kinds;
        QStringList side;
        QStringList bar;
    } cases[] = {
        {{}, {"AirDrop", "Send to Mac", "Reduce Size", "Convert"}, {"Extract Text", "Remove Background"}},
        {{K::image}, {"AirDrop", "Send to Mac", "Reduce Size", "Convert"}, {"Remove Background", "Extract Text"}},
        {{K::video}, {"AirDrop", "Send to Mac", "Reduce Size", "Convert"}, {"Extract Audio", "Video Tools"}},
        {{K::audio}, {"AirDrop", "Send to Mac", "Convert", "Audio Tools"}, {}},
        {{K::pdf}, {"AirDrop", "Send to Mac", "Reduce Size", "Pages as Images"}, {"Extract Text", "Merge PDFs"}},
        {{K::archive}, {"AirDrop", "Send to Mac", "Extract"}, {}},
        {{K::link, K::text}, {"AirDrop", "Send to Mac", "Messages", "Mail"}, {}},
        {{K::image, K::pdf}, {"AirDrop", "Send to Mac", "Reduce Size", "Convert"}, {}},
        {{K::video, K::audio}, {"AirDrop", "Send to Mac", "Reduce Size", "Convert"}, {"Extract Audio"}},
        {{K::pdf, K::other}, {"AirDrop", "Send to Mac"}, {}},
        {{K::folder}, {"AirDrop", "Send to Mac"}, {}},
        {{K::other}, {"AirDrop", "Send to Mac"}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(titles(A::sideActions(c.kinds)), c.side);
        EXPECT_EQ(titles(A::barTools(c.kinds)), c.bar);
    }
}

TEST_F(KivDropActionTest, cornersFallBackPositionByPosition)
{
    // An empty field is dropped before places are counted, so "compress,,zip" puts Make ZIP in the
    // second place and the last two use their defaults. An unknown name or "add" keeps its place
    // and takes the default of that place. Repeats are allowed, and fields after the fourth are
    // ignored.
    const struct {
        std::optional<QString> stored;
        QStringList corners;
    } cases[] = {
        {std::nullopt, {"AirDrop", "Messages", "Mail", "Extract Audio"}},
        {QStringLiteral("compress,,zip"), {"Reduce Size", "Make ZIP", "Mail", "Extract Audio"}},
        {QStringLiteral("add,nonsense,mail,trash"), {"AirDrop", "Messages", "Mail", "Move to Trash"}},
        {QStringLiteral("zip,zip,zip,zip,zip"), {"Make ZIP", "Make ZIP", "Make ZIP", "Make ZIP"}},
    };
    for (const auto& c : cases) {
        if (c.stored)
            defaults().set(QString::fromLatin1(A::cornersKey), *c.stored);
        else
            defaults().remove(QString::fromLatin1(A::cornersKey));
        // The stored text is added to the failure message, because the loop would not otherwise
        // tell which row failed.
        EXPECT_EQ(titles(A::currentCorners()), c.corners) << c.stored.value_or(QStringLiteral("(none)")).toStdString();
    }
}

TEST_F(KivDropActionTest, setCornerWritesAllFourFields)
{
    defaults().set(QString::fromLatin1(A::cornersKey), QStringLiteral("compress,,zip"));
    // The corners are resolved first and then written back whole. "compress,,zip" reads as
    // compress, zip, mail, extractAudio; replacing index 3 gives the four fields expected below.
    A::setCorner(3, A::trash);
    EXPECT_EQ(defaults().stringValue(QString::fromLatin1(A::cornersKey)), QStringLiteral("compress,zip,mail,trash"));
    // Add to Shelf can be stored but reads back as the default of its place.
    A::setCorner(0, A::add);
    EXPECT_EQ(defaults().stringValue(QString::fromLatin1(A::cornersKey)), QStringLiteral("add,zip,mail,trash"));
    EXPECT_EQ(A::currentCorners().first(), A::airdrop);
}

TEST_F(KivDropActionTest, convertFormatFallsBackToPNG)
{
    const QString key = QString::fromLatin1(KivDropImageFormat::convertFormatKey);
    EXPECT_EQ(KivDropImageFormat::current(), KivDropImageFormat::png);
    defaults().set(key, QStringLiteral("heic"));
    EXPECT_EQ(KivDropImageFormat::current(), KivDropImageFormat::heic);
    // The match is exact, so a stored value in capitals counts as unknown and gives PNG.
    defaults().set(key, QStringLiteral("HEIC"));
    EXPECT_EQ(KivDropImageFormat::current(), KivDropImageFormat::png);
    // A value of another type is treated like a missing one.
    defaults().set(key, 3);
    EXPECT_EQ(KivDropImageFormat::current(), KivDropImageFormat::png);
}

TEST_F(KivDropActionTest, audioChoicesOfferMP3OnlyWithAnEncoder)
{
    // The first candidate is never created, so finding the second shows that the search goes on
    // past a missing path.
    KivDropMP3::setCandidatesForTesting(QStringList{home() + QStringLiteral("/none/lame"), home() + QStringLiteral("/lame")});
    QStringList titlesOfChoices;
    for (KivDropMediaFormat f : KivDropMediaFormat::audioChoices())
        titlesOfChoices << f.title();
    EXPECT_EQ(titlesOfChoices, (QStringList{"M4A", "WAV", "FLAC", "AIFF"}));
    EXPECT_EQ(KivDropMP3::encoder(), std::nullopt);

    // A file that is there but cannot run is no encoder either.
    const QString lame = writeFile(QStringLiteral("lame"), "#!/bin/sh\n");
    EXPECT_EQ(KivDropMP3::encoder(), std::nullopt);
    // Adds the owner's execute bit to the permissions the file already has; nothing else changes
    // between the two lookups.
    QFile::setPermissions(lame, QFile::permissions(lame) | QFile::ExeOwner);
    // The earlier lookups gave nullopt, so this also shows that a failed search is not remembered.
    EXPECT_EQ(KivDropMP3::encoder(), lame);
    // With an encoder present MP3 is not just added but comes first.
    EXPECT_EQ(KivDropMediaFormat::audioChoices().first(), KivDropMediaFormat::mp3);
}

TEST(KivDropMediaFormat, optionsTellTheFormatInTheirHelp)
{
    const KivDropSideOption o = KivDropMediaFormat(KivDropMediaFormat::m4a).option(QStringLiteral("Save the sound as"));
    EXPECT_EQ(o.id, QStringLiteral("m4a"));
    EXPECT_EQ(o.title, QStringLiteral("M4A"));
    EXPECT_EQ(o.symbol, QStringLiteral("waveform"));
    // The help is the caller's words, the title, a full stop and the format's own explanation, so
    // the words passed in must read well before "M4A.".
    EXPECT_EQ(o.help, QStringLiteral("Save the sound as M4A. M4A (AAC) audio, small and high quality."));
    EXPECT_EQ(KivDropMediaFormat(KivDropMediaFormat::gif).option(QStringLiteral("Make")).symbol, QStringLiteral("photo.stack.fill"));
    // A format may own more than one extension; the first two sets here hold a common alternative
    // spelling, while opus has one.
    EXPECT_EQ(KivDropMediaFormat(KivDropMediaFormat::m4a).extensions(), (QSet<QString>{"m4a", "aac"}));
    EXPECT_EQ(KivDropMediaFormat(KivDropMediaFormat::aiff).extensions(), (QSet<QString>{"aiff", "aif"}));
    EXPECT_EQ(KivDropMediaFormat(KivDropMediaFormat::opus).extensions(), (QSet<QString>{"opus"}));
}

TEST(KivDropVideoTool, storiesNameTheTool)
{
    const QString s = QStringLiteral("clip.mov");
    // Above 1 the heading says "Sped up"; exactly 1 falls on the "Slowed down" side. Whole factors
    // are written without decimals, and 0.5 becomes the ½ sign.
    const struct {
        KivDropVideoTool tool;
        const char* heading;
        const char* did;
    } cases[] = {
        {KivDropVideoTool::removeAudio(), "Sound removed", "Took the sound out of clip.mov"},
        {KivDropVideoTool::saveFrame(), "Frame saved", "Saved a still frame from clip.mov"},
        {KivDropVideoTool::speed(2.0), "Sped up", "Made clip.mov play at 2× speed"},
        {KivDropVideoTool::speed(0.5), "Slowed down", "Made clip.mov play at ½× speed"},
        {KivDropVideoTool::speed(1.0), "Slowed down", "Made clip.mov play at 1× speed"},
        {KivDropVideoTool::speed(1.5), "Sped up", "Made clip.mov play at 1.5× speed"},
    };
    for (const auto& c : cases) {
        const KivDropJobStory story = c.tool.story();
        // The table holds × and ½ as UTF-8 bytes, so a Latin-1 conversion would garble them.
        EXPECT_EQ(story.heading(), QString::fromUtf8(c.heading));
        EXPECT_EQ(story.did(s), QString::fromUtf8(c.did));
        EXPECT_FALSE(story.subject.has_value());
        EXPECT_FALSE(story.sizes);
    }
}
