// Runs one of the media engine's operations on one file, so that bench/media.sh
// can time it beside the vips and ffmpeg tools doing the same work.
//
//   bench-media-driver <operation> <input> <outdir>
//
// Operations: reduce (Reduce Size at its plain level), convert (Convert),
// jpeg and png (Convert to a chosen photo format); idle only loads the picture
// module, for the start-up and memory every photo job starts from. The engine writes beside
// its input, so the input is linked into <outdir> first (copied when a link
// cannot be made) and the result lands there. Prints the result's path.
#include "media/MediaBackends.h"
#include "shelf/KivDropProcessor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

using namespace quavelin;

namespace {

int usage()
{
    std::fprintf(stderr, "usage: bench-media-driver reduce|convert|jpeg|png <input> <outdir>\n       bench-media-driver idle\n");
    return 2;
}

// The input as a name inside `outdir`.
QString placeInput(const QString& input, const QString& outdir)
{
    const QString placed = QDir(outdir).absoluteFilePath(QFileInfo(input).fileName());
    if (QFileInfo::exists(placed))
        return placed;
    if (::link(QFile::encodeName(input).constData(), QFile::encodeName(placed).constData()) == 0 || QFile::copy(input, placed))
        return placed;
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], "idle") == 0)
        return MediaBackends::shared(MediaBackends::Module::images) ? 0 : 1;
    if (argc != 4)
        return usage();
    const QString operation = QString::fromLocal8Bit(argv[1]);
    const QString input = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    const QString outdir = QString::fromLocal8Bit(argv[3]);
    if (!QFileInfo(input).isFile() || !QDir().mkpath(outdir)) {
        std::fprintf(stderr, "bench-media-driver: no input file or no output folder\n");
        return 2;
    }
    const QString placed = placeInput(input, outdir);
    if (placed.isEmpty()) {
        std::fprintf(stderr, "bench-media-driver: the input could not be put in the output folder\n");
        return 1;
    }
    const QUrl url = QUrl::fromLocalFile(placed);

    KivDropResult result = std::unexpected(KivDropActionError::unsupported(QStringLiteral("Unknown operation.")));
    if (operation == QLatin1String("reduce"))
        result = KivDropProcessor::compress(url, KivDropCompressLevel::balanced);
    else if (operation == QLatin1String("convert"))
        result = KivDropProcessor::convert(url);
    else if (operation == QLatin1String("jpeg"))
        result = KivDropProcessor::convertImage(url, KivDropImageFormat::jpeg);
    else if (operation == QLatin1String("png"))
        result = KivDropProcessor::convertImage(url, KivDropImageFormat::png);
    else
        return usage();

    if (!result) {
        std::fprintf(stderr, "bench-media-driver: %s\n", qPrintable(result.error().message()));
        return 1;
    }
    const auto* file = std::get_if<KivDropItem::File>(&*result);
    if (!file) {
        std::fprintf(stderr, "bench-media-driver: the result is not a file\n");
        return 1;
    }
    std::printf("%s\n", qPrintable(file->url.toLocalFile()));
    return 0;
}
