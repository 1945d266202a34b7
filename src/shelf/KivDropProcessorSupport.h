#pragma once

// The building blocks the engine's operations share.

#include "media/ImageCodec.h"
#include "media/MediaError.h"
#include "media/MediaTranscoder.h"
#include "media/StagedOutput.h"
#include "shelf/KivDropProcessor.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <expected>
#include <functional>

namespace quavelin::processing {

using Step = std::expected<void, KivDropActionError>;

inline QString path(const QUrl& url) { return url.toLocalFile(); }
inline KivDropItem::Content file(const QUrl& url) { return KivDropItem::File{url}; }
inline KivDropItem::Content file(const QString& path) { return KivDropItem::File{QUrl::fromLocalFile(path)}; }
inline std::unexpected<KivDropActionError> fail(const QString& message) { return std::unexpected(KivDropActionError::failed(message)); }
inline std::unexpected<KivDropActionError> refuse(const QString& message)
{
    return std::unexpected(KivDropActionError::unsupported(message));
}
inline std::unexpected<KivDropActionError> cancelled() { return std::unexpected(KivDropActionError::cancelled()); }

// A progress callback that maps the work's fraction into [from, from + span].
KivDropProgress scaled(const KivDropProgress& progress, double from, double span);

// Writes through `write` into a staged output beside where `name` puts the
// result, then moves it there; should the name be taken meanwhile, `name`
// is asked again. Nothing is left behind when writing fails or is cancelled.
KivDropResult produce(const std::function<QString()>& name, StagedOutput::Type type,
                      const std::function<Step(const QString& staged)>& write, const CancelToken& cancel);

// Keeps a Reduce Size result only when it is smaller than its input.
Step sizeGuard(const QString& staged, const QUrl& input, const QString& message);

// The sentences of the image re-encoding steps.
KivDropActionError imageError(const MediaError& error);

ImageEncoding encodingFor(KivDropImageFormat format);

// The image re-encoding steps: the photo upright, whole or fitted in a
// square of `maxSide`, written in `encoding` without its metadata.
Step reencode(const QUrl& input, const QString& output, ImageEncoding encoding, double quality, int maxSide);

// One run of the export: the whole file written again by `request`.
Step runExport(TranscodeRequest request, const QString& output, const KivDropProgress& progress, const CancelToken& cancel);

// The sound of `source` copied into a new file as 16-bit PCM, or as AAC when
// a bit rate is given, at 44,100 Hz.
Step writePCM(const QUrl& source, const QString& output, const QString& container, int channels, int aacBitRate,
              const KivDropProgress& progress, const CancelToken& cancel);

// Runs a command-line encoder; its output is removed when it is cancelled or fails.
Step runEncoder(const QString& tool, const QStringList& arguments, const QString& output, const CancelToken& cancel);

// Writes text in UTF-8 as a new file.
Step writeText(const QString& staged, const QString& text);

// The first of base, "base 2", "base 3" … in `folder` that nothing has.
QString freeName(const QString& folder, const QString& base);

// Whether anything, even a dangling link, is at the path.
bool occupied(const QString& path);

} // namespace quavelin::processing
