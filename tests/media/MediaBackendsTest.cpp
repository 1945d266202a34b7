/*
 * Tests how the media modules are located, loaded and shared, and what callers get when one is
 * absent. The first three tests call MediaBackends in the test's own process. The rest copy a
 * helper program into a temporary tree with bin, lib/quavelin and scratch folders and run it
 * there, because the place of the running program decides where its modules are sought. The helper
 * prints one "name: outcome" line for each call, and the tests compare those outcomes.
 */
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

using Module = MediaBackends::Module;

// The build folder comes in as a macro that must be a string literal, since it is joined to "/" at
// compile time.
QString builtModule(Module module)
{
    return QStringLiteral(QUAVELIN_MEDIA_MODULE_BUILD_DIR "/") + MediaBackends::moduleFileName(module);
}

TEST(MediaBackends, findsTheModulesOnlyByTheProgramsOwnPlace)
{
    const QString builtDir = QStringLiteral("/src/q/build/lib/quavelin");
    const QString name = QStringLiteral("quavelin-media-video.so");
    const QString built = builtDir + QLatin1Char('/') + name;
    // A program inside the build folder gets builtDir, with or without a slash at the end of that
    // folder's name. Otherwise the path goes from the program's bin folder to its sibling
    // lib/quavelin, so /usr/bin/quavelin leads to /usr/lib/quavelin. An empty build folder matches
    // no program, as the /opt/q case shows.
    struct Case {
        const char* executable;
        const char* buildDir;
        QString expected;
    } cases[] = {
        {"/src/q/build/src/app/quavelin", "/src/q/build", built},
        {"/src/q/build/tests/media/test_media", "/src/q/build/", built},
        {"/usr/bin/quavelin", "/src/q/build", QStringLiteral("/usr/lib/quavelin/quavelin-media-video.so")},
        {"/opt/q/bin/quavelin", "", QStringLiteral("/opt/q/lib/quavelin/quavelin-media-video.so")},
        // A neighbour whose name only starts like the build folder is not in it.
        {"/src/q/build-old/bin/quavelin", "/src/q/build", QStringLiteral("/src/q/build-old/lib/quavelin/quavelin-media-video.so")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MediaBackends::modulePath(QString::fromLatin1(c.executable), QString::fromLatin1(c.buildDir), builtDir, name),
                  c.expected)
            << c.executable;
    EXPECT_EQ(MediaBackends::moduleFileName(Module::images), QStringLiteral("quavelin-media-images.so"));
}

TEST(MediaBackends, eachBuiltModuleHoldsItsOwnCallsAndNoOthers)
{
    struct Case {
        Module module;
        // Each flag stands for a group of table entries, and one is true in each row. A call in
        // the wrong module shows up as a non-null pointer where null is expected.
        bool images, video, text, cutout;
    } cases[] = {
        {Module::images, true, false, false, false},
        {Module::video, false, true, false, false},
        {Module::text, false, false, true, false},
        {Module::cutout, false, false, false, true},
    };
    for (const Case& c : cases) {
        const auto table = MediaBackends::load(builtModule(c.module));
        ASSERT_TRUE(table) << table.error().toStdString();
        // The first star unwraps the result, which the assertion above has shown to hold a value;
        // the second follows the pointer to the table.
        const MediaBackendTable& t = **table;
        EXPECT_EQ(t.version, MediaBackendTable::currentVersion);
        const std::string name = MediaBackends::moduleFileName(c.module).toStdString();
        EXPECT_EQ(t.imageLoad != nullptr, c.images) << name;
        EXPECT_EQ(t.pdfRender != nullptr, c.images) << name;
        EXPECT_EQ(t.pdfFromImages != nullptr, c.images) << name;
        EXPECT_EQ(t.transcode != nullptr, c.video) << name;
        EXPECT_EQ(t.frameAt != nullptr, c.video) << name;
        EXPECT_EQ(t.recognizeLines != nullptr, c.text) << name;
        EXPECT_EQ(t.cutOut != nullptr, c.cutout) << name;
        // This compares addresses, not contents, so it holds only if both ways of loading end at
        // the same table.
        EXPECT_EQ(MediaBackends::shared(c.module), *table) << "the program's own module is the one in the build tree: " << name;
    }
}

TEST(MediaBackends, refusesMissingRelativeAndBrokenModulesWithTheLoadersWords)
{
    QTemporaryDir dir;
    const QString junk = dir.filePath(QStringLiteral("junk.so"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a library");
    // Closing flushes the text to disk before the loader reads it.
    file.close();
    const QString missing = dir.filePath(QStringLiteral("missing.so"));

    // The bare file name stands for a relative path, which must be refused. In all three cases the
    // error has to name the path that was asked for.
    for (const QString& path : {missing, junk, QStringLiteral("quavelin-media-images.so")}) {
        const auto table = MediaBackends::load(path);
        ASSERT_FALSE(table) << path.toStdString();
        EXPECT_TRUE(table.error().contains(path)) << table.error().toStdString();
    }
}

// The helper run from a copy of its own, as an installed program would be.
class MediaBackendsInstalled : public ::testing::Test {
protected:
    // A failed assertion in SetUp keeps the test body from running. The bin folder must exist
    // before the copy, because QFile::copy creates no folders.
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(QDir(m_root.path()).mkpath(QStringLiteral("bin")));
        ASSERT_TRUE(QDir(m_root.path()).mkpath(QStringLiteral("scratch")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(MEDIA_BACKENDS_HOST), host()));
        m_photo = m_root.filePath(QStringLiteral("photo.png"));
        // These dimensions come back as the "40x30" that the tests expect from ImageCodec::info.
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(m_photo));
    }

    QString host() const { return m_root.filePath(QStringLiteral("bin/media_backends_host")); }

    // Puts `from` (the built module when empty) where the installed program looks for `module`.
    void installModule(Module module, const QString& from = {})
    {
        ASSERT_TRUE(QDir(m_root.path()).mkpath(QStringLiteral("lib/quavelin")));
        const QString to = m_root.filePath(QStringLiteral("lib/quavelin/") + MediaBackends::moduleFileName(module));
        // QFile::copy never overwrites, so a module can be installed only once in each test. A
        // failed assertion here leaves only this function; the test itself goes on.
        ASSERT_TRUE(QFile::copy(from.isEmpty() ? builtModule(module) : from, to));
    }

    // Each call's outcome by its name.
    QMap<QString, QString> run()
    {
        LinuxProcessRunner runner;
        const auto r = runner.run(ProcessRequest(host(), {m_photo, m_root.filePath(QStringLiteral("scratch"))}));
        QMap<QString, QString> outcomes;
        // ASSERT macros need a void function, so the failure is recorded by hand and an empty map
        // returned.
        if (!r || !r->succeeded()) {
            ADD_FAILURE() << "the helper failed: " << (r ? r->standardError.toStdString() : describe(r.error()).toStdString());
            return outcomes;
        }
        for (const QString& line : QString::fromUtf8(r->standardOutput).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // Splits at the first colon followed by a space. The "::" in a call's name does not
            // match, and a later ": " stays in the value: "MediaProbe::probe: unavailable: The
            // media…" gives the key "MediaProbe::probe" and a value starting with "unavailable: ".
            const qsizetype colon = line.indexOf(QStringLiteral(": "));
            outcomes.insert(line.left(colon), line.mid(colon + 2));
        }
        return outcomes;
    }

    // Made anew for each test and deleted with it, so installed modules never carry over.
    QTemporaryDir m_root;
    QString m_photo;
};

TEST_F(MediaBackendsInstalled, loadsTheModulesFromLibBesideTheProgram)
{
    for (Module module : MediaBackends::allModules)
        installModule(module);
    const auto outcomes = run();
    EXPECT_EQ(outcomes.value(QStringLiteral("ImageCodec::info")), QStringLiteral("40x30"));
    EXPECT_EQ(outcomes.value(QStringLiteral("ImageMetadata::mimeType")), QStringLiteral("image/png"));
    EXPECT_EQ(outcomes.value(QStringLiteral("ImageCodec::reencode")), QStringLiteral("ok"));
    EXPECT_EQ(outcomes.value(QStringLiteral("PdfTools::fromImages")), QStringLiteral("ok"));
    // The remaining calls may fail for reasons of their own; only an outcome of "unavailable"
    // would mean a module was not loaded.
    for (auto it = outcomes.begin(); it != outcomes.end(); ++it)
        EXPECT_FALSE(it.value().startsWith(QStringLiteral("unavailable"))) << it.key().toStdString();
}

TEST_F(MediaBackendsInstalled, aMissingModuleTakesOnlyItsOwnCallsAway)
{
    // Video and cutout stay out, so their calls must report the loading error while images and
    // text keep working. canEncodeHEVC gives a yes or no, so its answer without a module is "no".
    installModule(Module::images);
    installModule(Module::text);
    const auto outcomes = run();
    EXPECT_EQ(outcomes.value(QStringLiteral("ImageCodec::info")), QStringLiteral("40x30"));
    EXPECT_EQ(outcomes.value(QStringLiteral("PdfTools::fromImages")), QStringLiteral("ok"));
    EXPECT_FALSE(outcomes.value(QStringLiteral("TextRecognizer::recognizeLines")).startsWith(QStringLiteral("unavailable")));
    const QString unavailable = QStringLiteral("unavailable: The media tools could not be loaded.");
    EXPECT_EQ(outcomes.value(QStringLiteral("MediaProbe::probe")), unavailable);
    EXPECT_EQ(outcomes.value(QStringLiteral("MediaTranscoder::transcode")), unavailable);
    EXPECT_EQ(outcomes.value(QStringLiteral("MediaTranscoder::canEncodeHEVC")), QStringLiteral("no"));
    EXPECT_EQ(outcomes.value(QStringLiteral("SubjectCutout::cutOut")), unavailable);
}

TEST_F(MediaBackendsInstalled, everyCallAnswersPlainlyWhenTheModuleIsMissingOrBroken)
{
    // These calls have their own empty answer instead of an error message. The check below expects
    // the unavailable text for any name not listed here.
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
    // The literal is split because a hex escape takes in every hex digit that follows, and the E
    // of "ELF" is one.
    file.write("\x7f" "ELF but nothing more");
    file.close();

    // The empty name goes first, for the run without modules. Nothing is removed between passes,
    // so the broken files must come second.
    for (const QString& module : {QString(), broken}) {
        if (!module.isEmpty())
            for (Module m : MediaBackends::allModules)
                installModule(m, module);
        const auto outcomes = run();
        // The loop below sees only the lines that were printed, so the count catches a call that
        // is left out.
        EXPECT_EQ(outcomes.size(), 18);
        for (auto it = outcomes.begin(); it != outcomes.end(); ++it)
            EXPECT_EQ(it.value(), plain.value(it.key(), unavailable)) << it.key().toStdString() << " with module '" << module.toStdString() << "'";
    }
}

} // namespace
