/*
 * Turns a chosen tool and the given contents into a job request, or into a refusal text the shelf
 * can show. Each planning method filters the contents by kind, then hands plan() the texts and a
 * work function that calls the matching KivDropProcessor method for one input. Planning starts
 * nothing; the run and perform methods pass the plan to launch(), which either flashes the refusal
 * or gives the request to the shelf. Texts and work are used after planning has returned, so their
 * lambdas capture by value.
 */
#include "shelf/KivDropLauncher.h"

#include "media/FileType.h"

#include "shelf/KivDropKind.h"
#include "shelf/KivDropProcessor.h"
#include "shelf/KivDropShelf.h"


#include <initializer_list>

namespace quavelin {

namespace {

using Contents = KivDropLauncher::Contents;
using Sentence = KivDropJobStory::Sentence;

// The file URLs of the contents whose kind passes, in order.
QList<QUrl> filesOf(const Contents& contents, const std::function<bool(KivDropKind)>& fits)
{
    // Links and text have no file to work on and drop out before the kind is asked for; order and
    // duplicates stay as given.
    QList<QUrl> out;
    for (const KivDropItem::Content& c : contents)
        if (const auto* f = std::get_if<KivDropItem::File>(&c); f && fits(KivDropKind(f->url)))
            out << f->url;
    return out;
}

std::function<bool(KivDropKind)> kinds(std::initializer_list<KivDropKind::Case> wanted)
{
    // Copied into a list because the storage behind an initializer_list is gone once the caller's
    // full expression ends, while the lambda may live longer.
    const QList<KivDropKind::Case> list(wanted);
    return [list](KivDropKind k) { return list.contains(KivDropKind::Case(k)); };
}

// Builds the request the planning methods end in. An empty input list gives the refusal, so a
// request that comes out has at least one input. The subject stays unset, so the job names its
// inputs itself, and the two trailing fields stay empty because these jobs run once per input.
KivDropLaunch plan(const QList<QUrl>& inputs, const QString& refusal, QString title, QString heading, Sentence did, bool sizes,
                   KivDropJobWork work)
{
    if (inputs.isEmpty())
        return std::unexpected(refusal);
    KivDropJobStory story(std::move(heading), std::move(did));
    story.sizes = sizes;
    return KivDropJobRequest{std::move(title), std::move(story), inputs, std::move(work), {}, {}};
}

Sentence around(const QString& before, const QString& after = {})
{
    return [before, after](const QString& s) { return before + s + after; };
}

} // namespace

QString KivDropLauncher::label(KivDropImageFormat format) { return format.rawValue().toUpper(); }

QString KivDropLauncher::title(KivDropResize preset)
{
    switch (preset) {
    case KivDropResize::half: return QStringLiteral("Half size");
    case KivDropResize::quarter: return QStringLiteral("Quarter size");
    case KivDropResize::max2048: return QStringLiteral("Fit in 2048 pixels");
    case KivDropResize::max1080: return QStringLiteral("Fit in 1080 pixels");
    }
    return {};
}

bool KivDropLauncher::alreadyIn(const QUrl& photo, KivDropImageFormat format)
{
    // Through FileType, which knows that camera raw photos are no TIFFs.
    const auto type = FileType::forFileName(photo.fileName());
    // Judged by the file name, not the contents. A name with no known type counts as not yet in
    // the format, so the photo is converted.
    return type && type->conformsTo(format.typeName());
}

KivDropLaunch KivDropLauncher::compress(KivDropCompressLevel level, const Contents& contents)
{
    // Passing true for sizes lets the success text tell the change, such as "from 4 MB to 1 MB".
    return plan(filesOf(contents, kinds({KivDropKind::video, KivDropKind::image, KivDropKind::pdf})),
                QStringLiteral("Reduce Size works with videos and photos."), QStringLiteral("Reducing size…"), QStringLiteral("Size reduced"),
                around(QStringLiteral("Made "), QStringLiteral(" smaller")), true,
                [level](const QUrl& u, const KivDropProgress& p, const CancelToken& c) { return KivDropProcessor::compress(u, level, p, c); });
}

KivDropLaunch KivDropLauncher::mediaExport(KivDropMediaFormat format, const Contents& contents)
{
    // Sound alone can't become a video, so a video format takes videos only, while the others take
    // audio too. The refusal follows the same flag, so it names what the filter lets through.
    const bool videoOnly = format.isVideo();
    const auto fits = videoOnly ? kinds({KivDropKind::video}) : kinds({KivDropKind::video, KivDropKind::audio});
    const QString t = format.title();
    return plan(filesOf(contents, fits),
                t + QStringLiteral(" works with videos") + (videoOnly ? QString() : QStringLiteral(" and audio")) + QLatin1Char('.'),
                QStringLiteral("Saving ") + t + QStringLiteral("…"), QStringLiteral("Converted to ") + t,
                around(QStringLiteral("Converted "), QStringLiteral(" to ") + t), false,
                [format](const QUrl& u, const KivDropProgress& p, const CancelToken& c) {
                    return KivDropProcessor::exportMedia(u, format, p, c);
                });
}

KivDropLaunch KivDropLauncher::convert(KivDropImageFormat format, const Contents& contents)
{
    const QList<QUrl> photos = filesOf(contents, kinds({KivDropKind::image}));
    const QString l = label(format);
    if (photos.isEmpty())
        return std::unexpected(QStringLiteral("Convert Format works with photos."));
    // Photos already in the format are left out without a word as long as another remains: of
    // three with one already there, two are converted and the report counts "2 files". With none
    // left, the refusal says why.
    QList<QUrl> kept;
    for (const QUrl& u : photos)
        if (!alreadyIn(u, format))
            kept << u;
    if (kept.isEmpty())
        return std::unexpected(photos.size() == 1 ? QStringLiteral("This photo is already ") + l + QLatin1Char('.')
                                                  : QStringLiteral("These photos are already ") + l + QLatin1Char('.'));
    // The refusal can be empty because at least one photo is known to be left. The work ignores
    // its progress argument, so no fraction is reported while a photo is converted.
    return plan(kept, QString(), QStringLiteral("Converting to ") + l + QStringLiteral("…"), QStringLiteral("Converted to ") + l,
                around(QStringLiteral("Converted "), QStringLiteral(" to ") + l), false,
                [format](const QUrl& u, const KivDropProgress&, const CancelToken& c) { return KivDropProcessor::convertImage(u, format, c); });
}

KivDropLaunch KivDropLauncher::videoTool(const KivDropVideoTool& tool, const Contents& contents)
{
    QString running;
    switch (tool.kind()) {
    case KivDropVideoTool::Kind::removeAudio: running = QStringLiteral("Removing sound…"); break;
    case KivDropVideoTool::Kind::saveFrame: running = QStringLiteral("Saving frame…"); break;
    case KivDropVideoTool::Kind::speed: running = QStringLiteral("Changing speed…"); break;
    }
    // Only the heading and the done sentence are taken from the tool's story; plan() builds a new
    // one without a subject or sizes. The lambda keeps its own copy, since the job asks for the
    // sentence at its end.
    const KivDropJobStory story = tool.story();
    return plan(filesOf(contents, kinds({KivDropKind::video})), QStringLiteral("Video Tools work with videos."), running, story.heading(),
                [story](const QString& s) { return story.did(s); }, false,
                [tool](const QUrl& u, const KivDropProgress& p, const CancelToken& c) { return KivDropProcessor::videoTool(u, tool, p, c); });
}

KivDropLaunch KivDropLauncher::audioTool(KivDropAudioTool tool, const Contents& contents)
{
    // One flag picks the texts and also whether sizes are told, so a mono mix isn't reported as a
    // saving.
    const bool smaller = tool == KivDropAudioTool::smaller;
    return plan(filesOf(contents, kinds({KivDropKind::audio})), QStringLiteral("Audio Tools work with audio files."),
                smaller ? QStringLiteral("Reducing size…") : QStringLiteral("Making mono…"),
                smaller ? QStringLiteral("Size reduced") : QStringLiteral("Made mono"),
                smaller ? around(QStringLiteral("Made "), QStringLiteral(" smaller"))
                        : around(QStringLiteral("Mixed "), QStringLiteral(" down to one channel (mono)")),
                smaller,
                [tool](const QUrl& u, const KivDropProgress& p, const CancelToken& c) { return KivDropProcessor::audioTool(u, tool, p, c); });
}

KivDropLaunch KivDropLauncher::pdfPages(KivDropImageFormat format, const Contents& contents)
{
    const QString l = label(format);
    return plan(filesOf(contents, kinds({KivDropKind::pdf})), QStringLiteral("Pages as Images works with PDFs."), QStringLiteral("Saving pages…"),
                QStringLiteral("Pages saved as ") + l, around(QStringLiteral("Saved every page of "), QStringLiteral(" as a ") + l + QStringLiteral(" image")),
                false,
                [format](const QUrl& u, const KivDropProgress& p, const CancelToken& c) { return KivDropProcessor::pdfPages(u, format, p, c); });
}

KivDropLaunch KivDropLauncher::extractText(bool asFile, const Contents& contents)
{
    // The texts are the same whether a file or plain text is asked for; the job's report tells
    // them apart by the type of content that comes back.
    return plan(filesOf(contents, kinds({KivDropKind::image, KivDropKind::pdf})), QStringLiteral("Extract Text works with photos and PDFs."),
                QStringLiteral("Reading text…"), QStringLiteral("Text extracted"), around(QStringLiteral("Read the text in ")), false,
                [asFile](const QUrl& u, const KivDropProgress&, const CancelToken& c) { return KivDropProcessor::extractText(u, asFile, c); });
}

KivDropLaunch KivDropLauncher::removeBackground(bool onWhite, const Contents& contents)
{
    return plan(filesOf(contents, kinds({KivDropKind::image})), QStringLiteral("Remove Background works with photos."),
                QStringLiteral("Removing background…"), QStringLiteral("Background removed"),
                around(QStringLiteral("Removed the background from "), onWhite ? QStringLiteral(" and put it on white") : QString()), false,
                [onWhite](const QUrl& u, const KivDropProgress&, const CancelToken& c) {
                    return KivDropProcessor::removeBackground(u, onWhite, c);
                });
}

KivDropLaunch KivDropLauncher::resize(KivDropResize preset, const Contents& contents)
{
    // The preset's title is lower-cased to sit inside the sentence, as in "Resized a.jpg to half
    // size".
    return plan(filesOf(contents, kinds({KivDropKind::image})), QStringLiteral("Resize works with photos."), QStringLiteral("Resizing…"),
                QStringLiteral("Resized"), around(QStringLiteral("Resized "), QStringLiteral(" to ") + title(preset).toLower()), true,
                [preset](const QUrl& u, const KivDropProgress&, const CancelToken& c) { return KivDropProcessor::resize(u, preset, c); });
}

void KivDropLauncher::launch(KivDropShelf& shelf, const KivDropLaunch& planned)
{
    // A refusal starts no job; its text is all that is shown. The test has to come first, since
    // reading the request out of a refused plan would be undefined.
    if (!planned) {
        shelf.flash(planned.error(), 3.5);
        return;
    }
    shelf.runJob(*planned);
}

// These plan and launch in one step. A caller that only wants to know whether a tool fits the
// contents can call the planning method and look at its result, as that starts nothing.
void KivDropLauncher::runCompress(KivDropShelf& s, KivDropCompressLevel level, const Contents& c) { launch(s, compress(level, c)); }
void KivDropLauncher::runMediaExport(KivDropShelf& s, KivDropMediaFormat format, const Contents& c) { launch(s, mediaExport(format, c)); }
void KivDropLauncher::performConvert(KivDropShelf& s, KivDropImageFormat format, const Contents& c) { launch(s, convert(format, c)); }
void KivDropLauncher::runVideoTool(KivDropShelf& s, const KivDropVideoTool& tool, const Contents& c) { launch(s, videoTool(tool, c)); }
void KivDropLauncher::runAudioTool(KivDropShelf& s, KivDropAudioTool tool, const Contents& c) { launch(s, audioTool(tool, c)); }
void KivDropLauncher::runPDFPages(KivDropShelf& s, KivDropImageFormat format, const Contents& c) { launch(s, pdfPages(format, c)); }
void KivDropLauncher::runExtractText(KivDropShelf& s, bool asFile, const Contents& c) { launch(s, extractText(asFile, c)); }
void KivDropLauncher::runRemoveBackground(KivDropShelf& s, bool onWhite, const Contents& c) { launch(s, removeBackground(onWhite, c)); }
void KivDropLauncher::performResize(KivDropShelf& s, KivDropResize preset, const Contents& c) { launch(s, resize(preset, c)); }

} // namespace quavelin
