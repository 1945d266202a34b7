#include "media/MediaBackends.h"

#include "MediaFixtures.h"
#include "platform/ProcessRunner.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quavelin;

namespace {

TEST(MediaBackends, findsTheModuleOnlyByTheProgramsOwnPlace)
{
    const QString built = QStringLiteral("/src/q/build/lib/quavelin/quavelin-media-backends.so");
    struct Case {
        const char* executable;
        const char* buildDir;
        QString expected;
    } cases[] = {
        {"/src/q/build/src/app/quavelin", "/src/q/build", built},
        {"/src/q/build/tests/media/test_media", "/src/q/build/", built},
        {"/usr/bin/quavelin", "/src/q/build", QStringLiteral("/usr/lib/quavelin/quavelin-media-backends.so")},
        {"/opt/q/bin/quavelin", "", QStringLiteral("/opt/q/lib/quavelin/quavelin-media-backends.so")},
        // A neighbour whose name only starts like the build folder is not in it.
        {"/src/q/build-old/bin/quavelin", "/src/q/build", QStringLiteral("/src/q/build-old/lib/quavelin/quavelin-media-backends.so")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MediaBackends::modulePath(QString::fromLatin1(c.executable), QString::fromLatin1(c.buildDir), built), c.expected)
            << c.executable;
}

TEST(MediaBackends, loadsTheBuiltModuleWithATableOfThisVersion)
{
    const auto table = MediaBackends::load(QStringLiteral(QUAVELIN_MEDIA_BACKENDS_BUILD_PATH));
    ASSERT_TRUE(table) << table.error().toStdString();
    EXPECT_EQ((*table)->version, MediaBackendTable::currentVersion);
    EXPECT_NE((*table)->transcode, nullptr);
    EXPECT_NE((*table)->recognizeLines, nullptr);
    EXPECT_EQ(MediaBackends::shared(), *table) << "the program's own module is the one in the build tree";
}

TEST(MediaBackends, refusesMissingRelativeAndBrokenModulesWithTheLoadersWords)
{
    QTemporaryDir dir;
    const QString junk = dir.filePath(QStringLiteral("junk.so"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a library");
    file.close();
    const QString missing = dir.filePath(QStringLiteral("missing.so"));

    for (const QString& path : {missing, junk, QStringLiteral("quavelin-media-backends.so")}) {
        const auto table = MediaBackends::load(path);
        ASSERT_FALSE(table) << path.toStdString();
        EXPECT_TRUE(table.error().contains(path)) << table.error().toStdString();
    }
}

// The helper run from a copy of its own, as an installed program would be.
class MediaBackendsInstalled : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(QDir(m_root.path()).mkpath(QStringLiteral("bin")));
        ASSERT_TRUE(QDir(m_root.path()).mkpath(QStringLiteral("scratch")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(MEDIA_BACKENDS_HOST), host()));
        m_photo = m_root.filePath(QStringLiteral("photo.png"));
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(m_photo));
    }

    QString host() const { return m_root.filePath(QStringLiteral("bin/media_backends_host")); }

    void installModule(const QString& from)
    {
        ASSERT_TRUE(QDir(m_root.path()).mkpath(QStringLiteral("lib/quavelin")));
        ASSERT_TRUE(QFile::copy(from, m_root.filePath(QStringLiteral("lib/quavelin/quavelin-media-backends.so"))));
    }

    // Each call's outcome by its name.
    QMap<QString, QString> run()
    {
        LinuxProcessRunner runner;
        const auto r = runner.run(ProcessRequest(host(), {m_photo, m_root.filePath(QStringLiteral("scratch"))}));
        QMap<QString, QString> outcomes;
        if (!r || !r->succeeded()) {
            ADD_FAILURE() << "the helper failed: " << (r ? r->standardError.toStdString() : describe(r.error()).toStdString());
            return outcomes;
        }
        for (const QString& line : QString::fromUtf8(r->standardOutput).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const qsizetype colon = line.indexOf(QStringLiteral(": "));
            outcomes.insert(line.left(colon), line.mid(colon + 2));
        }
        return outcomes;
    }

    QTemporaryDir m_root;
    QString m_photo;
};

TEST_F(MediaBackendsInstalled, loadsTheModuleFromLibBesideTheProgram)
{
    installModule(QStringLiteral(QUAVELIN_MEDIA_BACKENDS_BUILD_PATH));
    const auto outcomes = run();
    EXPECT_EQ(outcomes.value(QStringLiteral("ImageCodec::info")), QStringLiteral("40x30"));
    EXPECT_EQ(outcomes.value(QStringLiteral("ImageMetadata::mimeType")), QStringLiteral("image/png"));
    EXPECT_EQ(outcomes.value(QStringLiteral("ImageCodec::reencode")), QStringLiteral("ok"));
    EXPECT_EQ(outcomes.value(QStringLiteral("PdfTools::fromImages")), QStringLiteral("ok"));
    for (auto it = outcomes.begin(); it != outcomes.end(); ++it)
        EXPECT_FALSE(it.value().startsWith(QStringLiteral("unavailable"))) << it.key().toStdString();
}

TEST_F(MediaBackendsInstalled, everyCallAnswersPlainlyWhenTheModuleIsMissingOrBroken)
{
    const QMap<QString, QString> plain = {
        {QStringLiteral("ImageMetadata::mimeType"), QString()},
        {QStringLiteral("ImageMetadata::orientation"), QStringLiteral("0")},
        {QStringLiteral("MediaTranscoder::canEncodeHEVC"), QStringLiteral("no")},
        {QStringLiteral("PdfDocument::open"), QStringLiteral("none")},
    };
    const QString unavailable = QStringLiteral("unavailable: The media tools could not be loaded.");
    const QString broken = m_root.filePath(QStringLiteral("broken.so"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x7f" "ELF but nothing more");
    file.close();

    for (const QString& module : {QString(), broken}) {
        if (!module.isEmpty())
            installModule(module);
        const auto outcomes = run();
        EXPECT_EQ(outcomes.size(), 18);
        for (auto it = outcomes.begin(); it != outcomes.end(); ++it)
            EXPECT_EQ(it.value(), plain.value(it.key(), unavailable)) << it.key().toStdString() << " with module '" << module.toStdString() << "'";
    }
}

} // namespace
