/*
 * Gives the processor tests a temporary home with a Work folder, makers for input media and
 * readers for results. Clips are generated once into a store shared by the whole process and
 * copied into Work for each test, while tones and images are written there directly. The makers
 * return file URLs that go straight into KivDropProcessor. The result helpers accept failures too,
 * so an assertion can print a reason instead of reading a value that isn't there.
 */
#pragma once

#include "media/MediaFixtures.h"
#include "media/MediaProbe.h"
#include "shelf/KivDropProcessor.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quavelin::test {

// A temporary home with a Work folder for inputs, and generated media kept
// for the whole run so each is made once.
class KivDropProcessorFixture : public TestHome {
protected:
    QString work() const { return home() + QStringLiteral("/Work"); }
    QString inWork(const QString& name) const { return work() + QLatin1Char('/') + name; }

    void SetUp() override
    {
        // home() belongs to the base fixture, so its setup has to come before the Work folder is
        // made.
        TestHome::SetUp();
        QDir().mkpath(work());
    }

    // A generated clip copied into Work under `name`.
    QUrl clip(const QString& name, const ClipSpec& spec = {})
    {
        // The key holds the spec's values and the file type. A field added to ClipSpec that
        // changes the clip must be added here too, or two different clips would share one file.
        const QString key = QStringLiteral("%1-%2x%3-%4-%5-%6-%7-%8")
                                .arg(spec.seconds)
                                .arg(spec.width)
                                .arg(spec.height)
                                .arg(spec.sound)
                                .arg(spec.soundChannels)
                                .arg(spec.rotate)
                                .arg(spec.brightnessIsTime)
                                .arg(QFileInfo(name).suffix().toLower());
        // Inserts an empty string for a new key and fills it in place below. Nothing may be added
        // to the hash while this reference is in use, as that could move the entry.
        QString& made = generated()[key];
        if (made.isEmpty())
            made = makeClip(store().path() + QLatin1Char('/') + key + QLatin1Char('.') + QFileInfo(name).suffix().toLower(), spec);
        // A test gets its own copy and may change it. QFile::copy doesn't overwrite, so a file
        // already there under this name would stay.
        QFile::copy(made, inWork(name));
        return QUrl::fromLocalFile(inWork(name));
    }

    QUrl tone(const QString& name, double seconds = 1.0, int channels = 2, int rate = 48000, const QStringList& codec = {})
    {
        return QUrl::fromLocalFile(makeTone(inWork(name), seconds, channels, rate, codec));
    }

    QUrl image(const QString& name, const QImage& picture, const char* format, int quality = 90)
    {
        return QUrl::fromLocalFile(writeImage(inWork(name), picture, format, quality));
    }

    // Empty for a failure and for contents that aren't a file, so nameOf() is empty as well and a
    // comparison fails without a crash.
    static QString pathOf(const KivDropResult& r)
    {
        if (!r)
            return {};
        const auto* f = std::get_if<KivDropItem::File>(&*r);
        return f ? f->url.toLocalFile() : QString();
    }
    static QString nameOf(const KivDropResult& r) { return QFileInfo(pathOf(r)).fileName(); }
    // Meant for assertion messages: the error's text, or "ok" when there is no error to ask.
    static std::string why(const KivDropResult& r) { return r ? std::string("ok") : r.error().message().toStdString(); }
    static QString pathOf(const KivDropCombinedResult& r)
    {
        // A combined result keeps its content in a member, so it is reached one step deeper than
        // above.
        const auto* f = r ? std::get_if<KivDropItem::File>(&r->content) : nullptr;
        return f ? f->url.toLocalFile() : QString();
    }
    static QString nameOf(const KivDropCombinedResult& r) { return QFileInfo(pathOf(r)).fileName(); }
    static std::string why(const KivDropCombinedResult& r) { return r ? std::string("ok") : r.error().message().toStdString(); }

    // Everything in Work, hidden names included: nothing half-written stays.
    QStringList workFiles() const
    {
        // Sorted by name, so a test can compare it with a fixed list.
        return QDir(work()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

private:
    static QTemporaryDir& store()
    {
        // Made on first use and removed with its clips when the process ends, not after a test.
        static QTemporaryDir dir;
        return dir;
    }
    static QHash<QString, QString>& generated()
    {
        static QHash<QString, QString> map;
        return map;
    }
};

} // namespace quavelin::test
