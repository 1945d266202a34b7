/*
 * Maps each media format to its stored name, file extensions and display texts, and builds the
 * hover choice that exports to it. The raw value is the base: titles, option ids and most
 * extension sets derive from it. Running a choice goes through one launcher shared by the whole
 * program, which must be set with setLauncher() first.
 */
#include "shelf/KivDropMediaFormat.h"

#include "shelf/KivDropMP3.h"

#include <QMutex>

namespace quavelin {

namespace {

QMutex launcherMutex;
// Empty until setLauncher() is called; read and written only under launcherMutex.
KivDropMediaFormat::Launcher installedLauncher;

} // namespace

const QList<KivDropMediaFormat>& KivDropMediaFormat::allCases()
{
    static const QList<KivDropMediaFormat> all{mp3, m4a, wav, flac, aiff, opus, mp4, mov, gif};
    return all;
}

std::optional<KivDropMediaFormat> KivDropMediaFormat::fromRawValue(const QString& raw)
{
    // The match is exact and case-sensitive: "mp3" is found, "MP3" gives nullopt.
    for (KivDropMediaFormat f : allCases())
        if (f.rawValue() == raw)
            return f;
    return std::nullopt;
}

QList<KivDropMediaFormat> KivDropMediaFormat::audioChoices()
{
    QList<KivDropMediaFormat> choices;
    // The encoder is looked up on each call, so the list has five entries or four depending on
    // what is installed at that moment.
    if (KivDropMP3::encoder())
        choices << mp3;
    choices << m4a << wav << flac << aiff;
    return choices;
}

QString KivDropMediaFormat::rawValue() const
{
    switch (m_case) {
    case mp3: return QStringLiteral("mp3");
    case m4a: return QStringLiteral("m4a");
    case wav: return QStringLiteral("wav");
    case flac: return QStringLiteral("flac");
    case aiff: return QStringLiteral("aiff");
    case opus: return QStringLiteral("opus");
    case mp4: return QStringLiteral("mp4");
    case mov: return QStringLiteral("mov");
    case gif: return QStringLiteral("gif");
    }
    return {};
}

QString KivDropMediaFormat::title() const { return rawValue().toUpper(); }

QSet<QString> KivDropMediaFormat::extensions() const
{
    switch (m_case) {
    case m4a: return {QStringLiteral("m4a"), QStringLiteral("aac")};
    case aiff: return {QStringLiteral("aiff"), QStringLiteral("aif")};
    default: return {rawValue()};
    }
}

QString KivDropMediaFormat::description() const
{
    switch (m_case) {
    case mp3: return QStringLiteral("MP3 audio, plays everywhere.");
    case m4a: return QStringLiteral("M4A (AAC) audio, small and high quality.");
    case wav: return QStringLiteral("WAV audio, uncompressed, for editing.");
    case flac: return QStringLiteral("FLAC audio, lossless and smaller than WAV.");
    case aiff: return QStringLiteral("AIFF audio, uncompressed, for Apple apps.");
    case opus: return QStringLiteral("Opus audio, very small, great for voice.");
    case mp4: return QStringLiteral("MP4 video, plays everywhere.");
    case mov: return QStringLiteral("MOV video, QuickTime.");
    case gif: return QStringLiteral("An animated GIF (up to 15 seconds, 480 px).");
    }
    return {};
}

QString KivDropMediaFormat::symbol() const
{
    switch (m_case) {
    case mp4:
    case mov: return QStringLiteral("film.fill");
    case gif: return QStringLiteral("photo.stack.fill");
    default: return QStringLiteral("waveform");
    }
}

KivDropSideOption KivDropMediaFormat::option(const QString& verb) const
{
    const KivDropMediaFormat format = *this;
    KivDropSideOption o;
    o.id = rawValue();
    o.title = title();
    o.symbol = symbol();
    // With the verb "Export" and mp3 this reads "Export MP3. MP3 audio, plays everywhere."
    o.help = verb + QLatin1Char(' ') + title() + QStringLiteral(". ") + description();
    // The closure holds its own copy of the format, so it stays valid after this object is gone.
    o.run = [format](KivDropShelf& shelf, const QList<KivDropItem::Content>& contents) {
        Launcher launcher;
        {
            // The launcher is copied under the lock and called after it is released. The mutex is
            // not recursive, so a launcher that called setLauncher() while it was held would
            // deadlock.
            QMutexLocker lock(&launcherMutex);
            launcher = installedLauncher;
        }
        // With no launcher installed the choice does nothing.
        if (launcher)
            launcher(shelf, format, contents);
    };
    return o;
}

void KivDropMediaFormat::setLauncher(Launcher launcher)
{
    QMutexLocker lock(&launcherMutex);
    installedLauncher = std::move(launcher);
}

} // namespace quavelin
