/*
 * Supplies the naming, staging and error handling that the shelf's file operations share. An
 * operation hands produce a function that finds a free name and one that writes the content;
 * produce lets it write to a staged path and then commits the result under its final name. Names
 * are only looked up, not reserved, so the commit can find one taken and ask for the next. The
 * steps return an error instead of throwing, and it travels up to the caller unchanged.
 */
#include "shelf/KivDropProcessor.h"

#include "media/FileType.h"
#include "media/ImageCodec.h"
#include "platform/Paths.h"
#include "platform/ProcessRunner.h"
#include "shelf/KivDropCache.h"
#include "shelf/KivDropProcessorSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace quavelin {

using namespace processing;

QUrl KivDropProcessor::outputURL(const QUrl& input, const QString& suffix, const QString& ext)
{
    const QFileInfo info(path(input));
    // The cache folder below is cleaned in the same way, so the prefix test compares paths spelled
    // alike.
    QString folder = QDir::cleanPath(info.absolutePath());
    // Files in the shelf's own cache (promised files, pasted pictures) are
    // not where the user looks; neither is a folder we cannot write to.
    if (!QFileInfo(folder).isWritable() || folder.startsWith(QDir::cleanPath(KivDropCache::folder())))
        folder = Paths::ensure(Paths::downloads());
    const QString base = FileType::deletingExtension(info.fileName());
    // Plain concatenation: names may hold "%1" themselves.
    const QString stem = folder + QLatin1Char('/') + base + suffix;
    QString candidate = stem + QLatin1Char('.') + ext;
    // For a stem of photo-clean the names tried are photo-clean.png, photo-clean 2.png,
    // photo-clean 3.png and so on.
    for (int n = 2; occupied(candidate); ++n)
        candidate = stem + QLatin1Char(' ') + QString::number(n) + QLatin1Char('.') + ext;
    return QUrl::fromLocalFile(candidate);
}

qint64 KivDropProcessor::fileSize(const QUrl& url)
{
    // Through links: a linked photo is as large as the photo.
    struct stat st;
    // A file that can't be examined counts as 0 bytes, so callers can't tell it from an empty one.
    if (::stat(QFile::encodeName(path(url)).constData(), &st) != 0)
        return 0;
    return qint64(st.st_size);
}

namespace processing {

bool occupied(const QString& path)
{
    struct stat st;
    // lstat looks at the link itself, so a link whose target is gone still counts as taken.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QString freeName(const QString& folder, const QString& base)
{
    // The number goes after the whole base, with no extension split off: a.txt becomes "a.txt 2".
    QString candidate = folder + QLatin1Char('/') + base;
    for (int n = 2; occupied(candidate); ++n)
        candidate = folder + QLatin1Char('/') + base + QLatin1Char(' ') + QString::number(n);
    return candidate;
}

// Maps one stage's 0 to 1 onto its share of the whole: with from 0.5 and span 0.25, a fraction of
// 0.4 is reported as 0.6. An empty progress stays empty, since calling an empty std::function
// throws.
KivDropProgress scaled(const KivDropProgress& progress, double from, double span)
{
    if (!progress)
        return {};
    return [progress, from, span](double f) { progress(from + f * span); };
}

KivDropResult produce(const std::function<QString()>& name, StagedOutput::Type type,
                      const std::function<Step(const QString& staged)>& write, const CancelToken& cancel)
{
    if (cancel.isCancelled())
        return cancelled();
    StagedOutput staged(name(), type);
    if (staged.path().isEmpty())
        return fail(QStringLiteral("The new folder couldn't be created."));
    if (Step written = write(staged.path()); !written)
        return std::unexpected(written.error());
    // The last point where a cancel counts; once the commit is done the file is returned.
    if (cancel.isCancelled())
        return cancelled();
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // The name is asked for again because writing may have taken long enough for another file
        // to claim the first one. Each lost race leads to a fresh lookup, and the limit keeps the
        // loop from running forever.
        const QString target = name();
        switch (staged.commit(target)) {
        case StagedOutput::Commit::done:
            return file(target);
        case StagedOutput::Commit::exists:
            continue;
        case StagedOutput::Commit::failed:
            return fail(QStringLiteral("The new file couldn't be saved."));
        }
    }
    return fail(QStringLiteral("The new file couldn't be saved."));
}

Step sizeGuard(const QString& staged, const QUrl& input, const QString& message)
{
    // An equal size is refused too: the new file must be strictly smaller to be worth keeping.
    if (KivDropProcessor::fileSize(QUrl::fromLocalFile(staged)) < KivDropProcessor::fileSize(input))
        return {};
    return fail(message);
}

KivDropActionError imageError(const MediaError& error)
{
    switch (error.code) {
    // A cancel stays a cancel here, so it isn't shown as a failed conversion.
    case MediaError::Code::cancelled:
        return KivDropActionError::cancelled();
    case MediaError::Code::unreadable:
        return KivDropActionError::failed(QStringLiteral("This image couldn't be read."));
    case MediaError::Code::writeFailed:
        return KivDropActionError::failed(QStringLiteral("The new image couldn't be saved."));
    default:
        return KivDropActionError::failed(QStringLiteral("This image couldn't be converted."));
    }
}

ImageEncoding encodingFor(KivDropImageFormat format)
{
    switch (format) {
    case KivDropImageFormat::png: return ImageEncoding::png;
    case KivDropImageFormat::jpeg: return ImageEncoding::jpeg;
    case KivDropImageFormat::heic: return ImageEncoding::heic;
    case KivDropImageFormat::tiff: return ImageEncoding::tiff;
    }
    return ImageEncoding::png;
}

Step reencode(const QUrl& input, const QString& output, ImageEncoding encoding, double quality, int maxSide)
{
    if (auto done = ImageCodec::reencode(path(input), output, encoding, quality, maxSide); !done)
        return std::unexpected(imageError(done.error()));
    return {};
}

Step runEncoder(const QString& tool, const QStringList& arguments, const QString& output, const CancelToken& cancel)
{
    auto result = ProcessRunner::shared().run(ProcessRequest(tool, arguments), cancel);
    if (!result)
        return fail(describe(result.error()));
    // Tested before success, because a tool stopped halfway would otherwise be reported as a
    // failed conversion. Either way the partial output is removed.
    if (result->cancelled || cancel.isCancelled()) {
        QFile::remove(output);
        return cancelled();
    }
    if (!result->succeeded()) {
        QFile::remove(output);
        return fail(QStringLiteral("This file couldn't be converted."));
    }
    return {};
}

Step writeText(const QString& staged, const QString& text)
{
    QFile out(staged);
    // NewOnly makes the open fail if the file already exists, so nothing is overwritten.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fail(out.errorString());
    const QByteArray bytes = text.toUtf8();
    // QFile buffers its writes, so a full disk may only show at the flush; without it the error
    // would be lost when the file closes.
    if (out.write(bytes) != bytes.size() || !out.flush())
        return fail(out.errorString());
    return {};
}

} // namespace processing

} // namespace quavelin
