/*
 * Turns an action chosen for a shelf, together with the contents it was chosen for, into running
 * work, a dialog, a share or a message. perform carries out the default form of an action, while
 * sideOptions lists its variants, whose callbacks get the shelf and contents only when they run.
 * Work on files is first described as a KivDropJobRequest, by processingJob file by file or by
 * combinedJob for many files into one, and then handed to KivDropLauncher::launch. A refusal
 * travels in the same return value as an unexpected string, so the builders never touch the shelf.
 * Nothing is kept between calls; callbacks that outlive a call hold the shelf through a QPointer.
 */
#include "shelf/KivDropDispatch.h"

#include "shelf/KivDropArchiveRunners.h"
#include "shelf/KivDropFinder.h"
#include "shelf/KivDropKind.h"
#include "shelf/KivDropMediaFormat.h"
#include "shelf/KivDropProcessor.h"
#include "shelf/KivDropShelf.h"
#include "shelf/views/KivDropRenameDialog.h"
#include "ui/KivDropActionToast.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QSet>

namespace quavelin {

namespace {

using Contents = KivDropDispatch::Contents;
// How long a message stays on the shelf, used for every flash call below so that they all last
// equally long.
constexpr double flashSeconds = 3.5;

// Keeps the order of the input, which decides the order inside a merged or created PDF. The result
// is empty when nothing matches, and callers have to check for that.
QList<QUrl> ofKind(const QList<QUrl>& files, KivDropKind kind)
{
    QList<QUrl> out;
    for (const QUrl& u : files)
        if (KivDropKind(u) == kind)
            out << u;
    return out;
}

// Looks at all contents, not just files. Repeated kinds collapse, so three photos and a PDF give a
// set of two: image and pdf.
KivDropKinds kindsOf(const Contents& contents)
{
    KivDropKinds kinds;
    for (const KivDropItem::Content& c : contents)
        kinds.insert(KivDropKind(c));
    return kinds;
}

// The one place where a job request is put together. The heading and the sentence move into the
// story shown for the job, while the title stays on the request. combinedJob sets combinedWork and
// leftOutReason itself on the returned value.
KivDropJobRequest request(QString title, QString heading, KivDropJobStory::Sentence did, bool sizes, QList<QUrl> inputs,
                          KivDropJobWork work)
{
    KivDropJobStory story(std::move(heading), std::move(did));
    story.sizes = sizes;
    return KivDropJobRequest{std::move(title), std::move(story), std::move(inputs), std::move(work), {}, {}};
}

// Titles and help texts are decoded as UTF-8 because some hold characters outside ASCII, such as
// "2× Speed"; as Latin-1 they would come out garbled. Symbol names are plain ASCII, so Latin-1 is
// enough for them.
KivDropSideOption option(const char* id, const char* title, const char* symbol, const char* help, KivDropSideOption::Run run)
{
    return KivDropSideOption{QString::fromUtf8(id), QString::fromUtf8(title), QString::fromLatin1(symbol), QString::fromUtf8(help),
                             std::move(run)};
}

// Takes the first formats up to the limit, so the caller's order decides which ones fall off the
// end.
QList<KivDropSideOption> mediaOptions(const QList<KivDropMediaFormat>& formats, const QString& verb, qsizetype limit)
{
    QList<KivDropSideOption> out;
    for (KivDropMediaFormat f : formats)
        if (out.size() < limit)
            out << f.option(verb);
    return out;
}

// Picks one family of formats for the whole drop: photos win over videos, and videos over the
// rest. A photo dropped with a video therefore gets only photo formats.
QList<KivDropSideOption> convertOptions(const Contents& contents, const KivDropKinds& kinds)
{
    const QList<QUrl> files = kivDropFileURLs(contents);
    if (kinds.contains(KivDropKind::image)) {
        const QList<QUrl> photos = ofKind(files, KivDropKind::image);
        QList<KivDropSideOption> out;
        for (KivDropImageFormat::Case c : {KivDropImageFormat::png, KivDropImageFormat::jpeg, KivDropImageFormat::heic, KivDropImageFormat::tiff}) {
            const KivDropImageFormat format(c);
            // A format is hidden only when every photo already has it: two PNGs hide PNG, but a
            // PNG with a JPEG still offers both. all_of is true for an empty list, so without a
            // photo file no format would be offered.
            const bool everyHasIt = std::all_of(photos.begin(), photos.end(), [&](const QUrl& u) { return KivDropLauncher::alreadyIn(u, format); });
            if (everyHasIt)
                continue;
            const QString title = KivDropLauncher::label(format);
            // The format is captured by value because the callback runs long after the loop has
            // ended. Its own parameter c is the contents passed at that moment and hides the
            // loop's c, which is an image format case.
            out << KivDropSideOption{format.rawValue(), title, QStringLiteral("photo.fill"), QStringLiteral("Convert photos to ") + title + QLatin1Char('.'),
                                     [format](KivDropShelf& s, const Contents& c) { KivDropLauncher::performConvert(s, format, c); }};
        }
        return out;
    }
    const QList<KivDropMediaFormat> audio = KivDropMediaFormat::audioChoices();
    if (kinds.contains(KivDropKind::video)) {
        // A single MP4 is enough to switch the first choice to MOV: "a.MP4" with "b.mov" offers
        // MOV, and two MOV files offer MP4. The suffix is lowered first, so the case of the name
        // doesn't matter.
        const bool anyMP4 = std::any_of(files.begin(), files.end(), [](const QUrl& u) { return QFileInfo(u.fileName()).suffix().toLower() == QLatin1String("mp4"); });
        QList<KivDropMediaFormat> formats{anyMP4 ? KivDropMediaFormat::mov : KivDropMediaFormat::mp4, KivDropMediaFormat::gif};
        // The sound formats follow the order of audioChoices, not the order of this test. With the
        // two formats above they make five, which is why the limit below is 5.
        for (KivDropMediaFormat f : audio)
            if (f == KivDropMediaFormat::mp3 || f == KivDropMediaFormat::m4a || f == KivDropMediaFormat::wav)
                formats << f;
        return mediaOptions(formats, QStringLiteral("Convert to"), 5);
    }
    // Stricter than the rule for photos: one file is enough to hide a format. An "a.mp3" dropped
    // with a "b.wav" hides each format whose extensions include mp3 or wav.
    QSet<QString> extensions;
    for (const QUrl& u : files)
        extensions.insert(QFileInfo(u.fileName()).suffix().toLower());
    QList<KivDropMediaFormat> formats;
    for (KivDropMediaFormat f : audio)
        if (!f.extensions().intersects(extensions))
            formats << f;
    // The limit applies after the filter, so a hidden format makes room for the next one in the
    // list.
    return mediaOptions(formats, QStringLiteral("Convert to"), 5);
}

// Meant for the three sharing actions only, since any action other than airdrop and messages ends
// up as mail. perform calls it for just those three.
SharingService::Target targetOf(KivDropAction action)
{
    switch (action) {
    case KivDropAction::airdrop: return SharingService::Target::airDrop;
    case KivDropAction::messages: return SharingService::Target::messages;
    default: return SharingService::Target::mail;
    }
}

// The rename dialog works on item ids, while the action arrives with file URLs, so the files are
// matched back to shelf items. Both sides go through kivDropFilePath so that the same form of path
// is compared. The ids come out in shelf order, not in the order of the files.
void rename(KivDropShelf& shelf, const QList<QUrl>& files)
{
    QSet<QString> wanted;
    for (const QUrl& u : files)
        wanted.insert(kivDropFilePath(u));
    QList<QUuid> ids;
    for (const KivDropItem& item : shelf.items())
        if (auto u = item.fileURL(); u && wanted.contains(kivDropFilePath(*u)))
            ids << item.id;
    // Reached when there are no files at all, and also when none of the files belongs to an item
    // on this shelf.
    if (ids.isEmpty()) {
        shelf.flash(QStringLiteral("Batch Rename works with files on the shelf."), flashSeconds);
        return;
    }
    KivDropRenameDialog::shared().show(shelf, ids);
}

} // namespace

// Builds a job whose work handles the one URL it is given. Returns the refusal text instead when
// no file fits the action.
KivDropLaunch KivDropDispatch::processingJob(KivDropAction action, const QList<QUrl>& files)
{
    QList<QUrl> accepted;
    // Each file is judged alone, as a set of one kind, so a mixed drop isn't refused as a whole.
    // With two fitting files and one other, the job runs on the two and the third is left out
    // without a message.
    for (const QUrl& u : files)
        if (action.accepts(KivDropKinds{KivDropKind(u)}))
            accepted << u;
    // An empty input means the drop held no files, for example only text, hence "this item";
    // otherwise there were files but none of a fitting type.
    if (accepted.isEmpty())
        return std::unexpected(action.title() + QStringLiteral(" doesn't work with ")
                               + (files.isEmpty() ? QStringLiteral("this item") : QStringLiteral("this file type")) + QLatin1Char('.'));
    using S = KivDropJobStory::Sentence;
    // Builds the sentence that wraps the job's subject: "Made " and " smaller" around "3 files"
    // give "Made 3 files smaller". Both parts are captured by value because the sentence is called
    // after this function has returned.
    const auto with = [](const QString& before, const QString& after = {}) -> S {
        return [before, after](const QString& s) { return before + s + after; };
    };
    switch (action) {
    // The only case that passes true for sizes. Its level, balanced, is the same one the
    // "Balanced" side option uses.
    case KivDropAction::compress:
        return request(QStringLiteral("Reducing size…"), QStringLiteral("Size reduced"), with(QStringLiteral("Made "), QStringLiteral(" smaller")), true,
                       accepted, [](const QUrl& u, const KivDropProgress& p, const CancelToken& c) {
                           return KivDropProcessor::compress(u, KivDropCompressLevel::balanced, p, c);
                       });
    case KivDropAction::extractAudio:
        return request(QStringLiteral("Extracting audio…"), QStringLiteral("Audio extracted"), with(QStringLiteral("Pulled the sound out of ")),
                       false, accepted,
                       [](const QUrl& u, const KivDropProgress& p, const CancelToken& c) { return KivDropProcessor::extractAudio(u, p, c); });
    case KivDropAction::convert:
        return request(QStringLiteral("Converting…"), QStringLiteral("Converted"), with(QStringLiteral("Converted ")), false, accepted,
                       [](const QUrl& u, const KivDropProgress& p, const CancelToken& c) { return KivDropProcessor::convert(u, p, c); });
    // For this action and the next two the processor call takes no progress object, so the lambda
    // leaves that parameter unnamed.
    case KivDropAction::extractText:
        return request(QStringLiteral("Reading text…"), QStringLiteral("Text extracted"), with(QStringLiteral("Read the text in ")), false, accepted,
                       [](const QUrl& u, const KivDropProgress&, const CancelToken& c) { return KivDropProcessor::extractText(u, false, c); });
    case KivDropAction::removeBackground:
        return request(QStringLiteral("Removing background…"), QStringLiteral("Background removed"),
                       with(QStringLiteral("Removed the background from ")), false, accepted,
                       [](const QUrl& u, const KivDropProgress&, const CancelToken& c) { return KivDropProcessor::removeBackground(u, false, c); });
    case KivDropAction::removeMetadata:
        return request(QStringLiteral("Removing metadata…"), QStringLiteral("Metadata removed"),
                       with(QStringLiteral("Removed the location, camera and other hidden details from ")), false, accepted,
                       [](const QUrl& u, const KivDropProgress&, const CancelToken& c) { return KivDropProcessor::removeMetadata(u, c); });
    default: {
        const QString title = action.title();
        return request(title + QStringLiteral("…"), title + QStringLiteral(" finished"), with(QStringLiteral("Ran ") + title + QStringLiteral(" on ")),
                       false, accepted, [](const QUrl&, const KivDropProgress&, const CancelToken&) -> KivDropResult {
                           return std::unexpected(KivDropActionError::unsupported(QStringLiteral("Unsupported action.")));
                       });
    }
    }
}

// Builds one job that turns many files into a single result. Each case picks its files and texts
// and fills either work or combined, and the shared tail makes the request from them.
KivDropLaunch KivDropDispatch::combinedJob(KivDropAction action, const QList<QUrl>& files)
{
    QList<QUrl> used;
    QString refusal, title, heading, noun, before, after;
    KivDropJobWork work;
    KivDropCombinedWork combined;
    QString leftOutReason;
    switch (action) {
    case KivDropAction::zip:
        used = files;
        refusal = QStringLiteral("ZIP works with files.");
        title = QStringLiteral("Making ZIP…");
        heading = QStringLiteral("ZIP made");
        before = QStringLiteral("Zipped ");
        after = QStringLiteral(" into one ZIP");
        noun = QStringLiteral("files");
        // The lambda copies the list when it is created, so used has to be filled before this
        // line. It ignores the URL it is given and zips the whole list; it must run only once,
        // which the single input below ensures.
        work = [used](const QUrl&, const KivDropProgress& p, const CancelToken& c) { return KivDropProcessor::zip(used, p, c); };
        break;
    case KivDropAction::makePDF:
        used = ofKind(files, KivDropKind::image);
        refusal = QStringLiteral("Create PDF works with photos.");
        title = QStringLiteral("Creating PDF…");
        heading = QStringLiteral("PDF created");
        before = QStringLiteral("Put ");
        after = QStringLiteral(" into one PDF");
        noun = QStringLiteral("photos");
        // Both PDF actions fill combined and leave work empty, the reverse of ZIP. Their
        // leftOutReason gives the words for a file that doesn't make it into the result.
        combined = [used](const KivDropProgress&, const CancelToken& c) { return KivDropProcessor::makePDF(used, c); };
        leftOutReason = QStringLiteral("This photo couldn't be read.");
        break;
    // Stands for mergePDF, the only other action perform sends here.
    default:
        used = ofKind(files, KivDropKind::pdf);
        // Counted after filtering, so one PDF dropped with three photos is refused. This check
        // also covers the empty list, so refusal can stay unset in this case.
        if (used.size() < 2)
            return std::unexpected(QStringLiteral("Merge PDFs needs two or more PDFs."));
        title = QStringLiteral("Merging PDFs…");
        heading = QStringLiteral("PDFs merged");
        before = QStringLiteral("Merged ");
        after = QStringLiteral(" into one PDF");
        noun = QStringLiteral("PDFs");
        combined = [used](const KivDropProgress&, const CancelToken& c) { return KivDropProcessor::mergePDFs(used, c); };
        leftOutReason = QStringLiteral("This PDF has no page that could be added.");
        break;
    }
    // Has to come before the request is made, because first() on an empty list is not allowed.
    if (used.isEmpty())
        return std::unexpected(refusal);
    // Only the first file goes in as input, standing for the whole list, because the work already
    // holds all the files. With every file as input, ZIP would make the same archive once per
    // file.
    KivDropJobRequest r = request(title, heading, [before, after](const QString& s) { return before + s + after; }, false, {used.first()},
                                  std::move(work));
    r.combinedWork = std::move(combined);
    r.leftOutReason = leftOutReason;
    // The subject is set from the full list because the request carries a single input; five
    // zipped photos should be told as five files, not one.
    r.story.subject = KivDropJobStory::files(used, noun);
    return r;
}

// The default form of each action, with no variant chosen. Cases pass on files when only files
// make sense, and contents when links and text matter too or when the launcher does its own
// sorting.
void KivDropDispatch::perform(KivDropShelf& shelf, KivDropAction action, const Contents& contents)
{
    const QList<QUrl> files = kivDropFileURLs(contents);
    switch (action) {
    case KivDropAction::add:
        // Walks contents rather than files, so that links and text are added as well.
        for (const KivDropItem::Content& c : contents)
            shelf.add(c);
        return;
    case KivDropAction::compress:
    case KivDropAction::extractAudio:
    case KivDropAction::convert:
    case KivDropAction::extractText:
    case KivDropAction::removeBackground:
    case KivDropAction::removeMetadata:
    case KivDropAction::sendToMac:
        // The result goes on unchecked: launch takes either the request or the refusal text. The
        // same holds for combinedJob below.
        KivDropLauncher::launch(shelf, processingJob(action, files));
        return;
    case KivDropAction::zip:
    case KivDropAction::makePDF:
    case KivDropAction::mergePDF:
        KivDropLauncher::launch(shelf, combinedJob(action, files));
        return;
    case KivDropAction::airdrop:
    case KivDropAction::messages:
    case KivDropAction::mail:
        share(shelf, targetOf(action), contents);
        return;
    case KivDropAction::resize:
        KivDropLauncher::performResize(shelf, KivDropResize::half, contents);
        return;
    // This and the next two actions run the variant that sideOptions lists first for them: "No
    // Sound", "Smaller" and "PNG". Keep the two places in step when changing a default.
    case KivDropAction::videoTools:
        KivDropLauncher::runVideoTool(shelf, KivDropVideoTool::removeAudio(), contents);
        return;
    case KivDropAction::audioTools:
        KivDropLauncher::runAudioTool(shelf, KivDropAudioTool::smaller, contents);
        return;
    case KivDropAction::pdfPages:
        KivDropLauncher::runPDFPages(shelf, KivDropImageFormat::png, contents);
        return;
    case KivDropAction::trash:
        shelf.moveToTrash(files);
        return;
    case KivDropAction::copyPath:
        copyPaths(shelf, files);
        return;
    case KivDropAction::getInfo: {
        if (files.isEmpty()) {
            shelf.flash(QStringLiteral("Get Info works with files."), flashSeconds);
            return;
        }
        // The answer arrives through a callback, and the shelf may be gone by then. The QPointer
        // turns null in that case and the message is dropped; a captured reference would dangle.
        const QPointer<KivDropShelf> weak(&shelf);
        KivDropFinder::showInfo(files, [weak](bool shown) {
            if (!shown && weak)
                weak->flash(QStringLiteral("Finder couldn't open Get Info."), flashSeconds);
        });
        return;
    }
    case KivDropAction::rename:
        rename(shelf, files);
        return;
    case KivDropAction::extract: {
        // Only the archives go on; other files in the drop are ignored, and the message appears
        // only when there is no archive at all.
        const QList<QUrl> archives = ofKind(files, KivDropKind::archive);
        if (archives.isEmpty()) {
            shelf.flash(QStringLiteral("Extract works with ZIP, 7Z, RAR, TAR and GZIP archives."), flashSeconds);
            return;
        }
        KivDropArchiveRunners::runExtract(shelf, archives);
        return;
    }
    }
}

// Puts the paths on the clipboard and reports it twice, on the shelf and in a toast.
void KivDropDispatch::copyPaths(KivDropShelf& shelf, const QList<QUrl>& files)
{
    if (files.isEmpty()) {
        shelf.flash(QStringLiteral("Copy Path works with files."), flashSeconds);
        return;
    }
    QStringList paths;
    for (const QUrl& u : files)
        paths << u.toLocalFile();
    // Replaces what the clipboard held. The paths are joined by line breaks with none after the
    // last, so a single path can be pasted without a stray new line.
    QGuiApplication::clipboard()->setText(paths.join(QLatin1Char('\n')));
    const bool one = files.size() == 1;
    shelf.flash(one ? QStringLiteral("Path copied.") : QString::number(files.size()) + QStringLiteral(" paths copied, one per line."), flashSeconds);
    KivToastResult toast;
    toast.success = true;
    toast.title = one ? QStringLiteral("Path copied") : QString::number(files.size()) + QStringLiteral(" paths copied");
    toast.detail = QStringLiteral("Paste it anywhere with Ctrl-V.");
    toast.icon = QStringLiteral("doc.on.clipboard.fill");
    toast.kind = KivToastKind::shelves;
    toast.duration = 3;
    KivDropActionToast::shared().show(toast);
}

// Checks that the target can be used before anything else, so the reason it can't is shown even
// for an empty drop.
void KivDropDispatch::share(KivDropShelf& shelf, SharingService::Target target, const Contents& contents)
{
    if (auto reason = SharingService::shared().unavailable(target)) {
        shelf.flash(*reason, flashSeconds);
        return;
    }
    // Prefers the item already on the shelf when its content is equal, and makes a new item
    // otherwise. A new one serves only this share and is not added to the shelf here.
    QList<KivDropItem> items;
    for (const KivDropItem::Content& c : contents) {
        const auto own = std::find_if(shelf.items().begin(), shelf.items().end(), [&](const KivDropItem& i) { return i.content == c; });
        items << (own != shelf.items().end() ? *own : KivDropItem::make(c));
    }
    beginShare(shelf, target, items);
}

// The second half of sharing, for a caller that already has items. It doesn't ask whether the
// target is available; share does that beforehand.
void KivDropDispatch::beginShare(KivDropShelf& shelf, SharingService::Target target, const QList<KivDropItem>& items)
{
    if (items.isEmpty()) {
        shelf.flash(QStringLiteral("Add something to the shelf first."), flashSeconds);
        return;
    }
    QList<QUrl> files;
    QStringList texts;
    // Sorts the items into two lists: a file, a link and another file give two files and one text.
    // Links travel as text. The last branch relies on content being a file, a link or a text;
    // std::get would throw for a fourth type.
    for (const KivDropItem& i : items) {
        if (const auto* f = std::get_if<KivDropItem::File>(&i.content))
            files << f->url;
        else if (const auto* l = std::get_if<KivDropItem::Link>(&i.content))
            texts << l->url.toString();
        else
            texts << std::get<KivDropItem::Text>(i.content).text;
    }
    const QPointer<KivDropShelf> weak(&shelf);
    // The callback gets a text only when something went wrong, so a share without a problem shows
    // nothing on the shelf.
    SharingService::shared().share(target, files, texts, [weak](std::optional<QString> problem) {
        if (problem && weak)
            weak->flash(*problem, flashSeconds);
    });
}

// No value means the action has no variants. That differs from an empty list, which convert can
// return when no format is left to offer.
std::optional<QList<KivDropSideOption>> KivDropDispatch::sideOptions(KivDropAction action, const Contents& contents)
{
    using L = KivDropLauncher;
    using R = KivDropArchiveRunners;
    const KivDropKinds kinds = kindsOf(contents);
    switch (action) {
    case KivDropAction::compress: {
        // Equality, not contains: a drop of PDFs alone gets no levels, as they are described for
        // photos and videos, but a PDF together with a photo still does.
        if (kinds == KivDropKinds{KivDropKind::pdf})
            return std::nullopt;
        // The sizes in the help texts are only words here; the level handed to the launcher
        // decides the result. Change both together.
        return QList<KivDropSideOption>{
            option("best", "Best", "sparkles", "Photos stay full size at high quality; videos keep their full resolution.",
                   [](KivDropShelf& s, const Contents& c) { L::runCompress(s, KivDropCompressLevel::best, c); }),
            option("balanced", "Balanced", "circle.lefthalf.filled", "Photos up to 4096 px, videos 1080p. A good default.",
                   [](KivDropShelf& s, const Contents& c) { L::runCompress(s, KivDropCompressLevel::balanced, c); }),
            option("smallest", "Smallest", "arrow.down.to.line", "Photos up to 2048 px, videos 720p, for quick sharing.",
                   [](KivDropShelf& s, const Contents& c) { L::runCompress(s, KivDropCompressLevel::smallest, c); }),
        };
    }
    case KivDropAction::extractText:
        return QList<KivDropSideOption>{
            option("copy", "Copy", "doc.on.clipboard.fill", "Copy the text and add it to the shelf.",
                   [](KivDropShelf& s, const Contents& c) { L::runExtractText(s, false, c); }),
            option("file", "Text File", "doc.text.fill", "Save the text as a .txt file next to the photo.",
                   [](KivDropShelf& s, const Contents& c) { L::runExtractText(s, true, c); }),
        };
    case KivDropAction::removeBackground:
        return QList<KivDropSideOption>{
            option("clear", "Transparent", "checkerboard.rectangle", "A cutout with a transparent background (PNG).",
                   [](KivDropShelf& s, const Contents& c) { L::runRemoveBackground(s, false, c); }),
            option("white", "On White", "square.fill", "The subject on a clean white background.",
                   [](KivDropShelf& s, const Contents& c) { L::runRemoveBackground(s, true, c); }),
        };
    case KivDropAction::zip:
        // The first two start an archive at once and the last two only open the archive dialog,
        // with true for "Password". Note that "ZIP" here goes through quickArchive, while the
        // plain zip action in perform runs combinedJob.
        return QList<KivDropSideOption>{
            option("zip", "ZIP", "archivebox.fill", "A ZIP right away, with your last compression settings. Opens on every Mac and PC.",
                   [](KivDropShelf& s, const Contents& c) { R::quickArchive(s, R::Format::zip, c); }),
            option("7z", "7Z", "archivebox.circle.fill", "A 7z right away. Usually smaller than ZIP.",
                   [](KivDropShelf& s, const Contents& c) { R::quickArchive(s, R::Format::sevenZip, c); }),
            option("lock", "Password", "lock.fill", "Lock the archive with a password.",
                   [](KivDropShelf& s, const Contents& c) { s.showArchiveDialog(c, true); }),
            option("more", "Options", "slider.horizontal.3", "Format, compression, password, split into parts and more.",
                   [](KivDropShelf& s, const Contents& c) { s.showArchiveDialog(c, false); }),
        };
    // The number given to speed is a factor on the playback rate: 2.0 turns a 10-second clip into
    // 5 seconds, and 0.5 into 20.
    case KivDropAction::videoTools:
        return QList<KivDropSideOption>{
            option("mute", "No Sound", "speaker.slash.fill", "Save a silent copy.",
                   [](KivDropShelf& s, const Contents& c) { L::runVideoTool(s, KivDropVideoTool::removeAudio(), c); }),
            // The frame is taken half way into a short clip and a second into a longer one.
            option("frame", "Save Frame", "camera.fill", "Save a full-resolution PNG of a frame near the start.",
                   [](KivDropShelf& s, const Contents& c) { L::runVideoTool(s, KivDropVideoTool::saveFrame(), c); }),
            option("fast", "2× Speed", "hare.fill", "Twice as fast; voices keep their pitch.",
                   [](KivDropShelf& s, const Contents& c) { L::runVideoTool(s, KivDropVideoTool::speed(2.0), c); }),
            option("slow", "½× Speed", "tortoise.fill", "Half speed; voices keep their pitch.",
                   [](KivDropShelf& s, const Contents& c) { L::runVideoTool(s, KivDropVideoTool::speed(0.5), c); }),
        };
    case KivDropAction::audioTools:
        return QList<KivDropSideOption>{
            option("smaller", "Smaller", "arrow.down.to.line", "A smaller M4A copy (96 kbps).",
                   [](KivDropShelf& s, const Contents& c) { L::runAudioTool(s, KivDropAudioTool::smaller, c); }),
            option("mono", "Mono", "speaker.wave.1.fill", "Both channels mixed into one.",
                   [](KivDropShelf& s, const Contents& c) { L::runAudioTool(s, KivDropAudioTool::mono, c); }),
        };
    case KivDropAction::pdfPages:
        // The resolution is not passed along, so the 300 DPI in the help texts has to be kept in
        // step with what runPDFPages does.
        return QList<KivDropSideOption>{
            option("png", "PNG", "photo.fill", "Every page as a 300 DPI PNG.",
                   [](KivDropShelf& s, const Contents& c) { L::runPDFPages(s, KivDropImageFormat::png, c); }),
            option("jpeg", "JPEG", "photo.fill", "Every page as a 300 DPI JPEG.",
                   [](KivDropShelf& s, const Contents& c) { L::runPDFPages(s, KivDropImageFormat::jpeg, c); }),
        };
    case KivDropAction::extractAudio: {
        QList<KivDropMediaFormat> formats;
        // Keeps the order of audioChoices. Four formats are named, so the limit of 4 cuts nothing
        // as long as each is listed once.
        for (KivDropMediaFormat f : KivDropMediaFormat::audioChoices())
            if (f == KivDropMediaFormat::mp3 || f == KivDropMediaFormat::m4a || f == KivDropMediaFormat::wav || f == KivDropMediaFormat::flac)
                formats << f;
        return mediaOptions(formats, QStringLiteral("Save the sound as"), 4);
    }
    case KivDropAction::convert:
        return convertOptions(contents, kinds);
    // Includes resize, which perform runs with its half setting and without offering a choice.
    default:
        return std::nullopt;
    }
}

} // namespace quavelin

namespace quavelin {

// Lets callers that hold just an action ask for its variants; the answer comes entirely from the
// dispatcher.
std::optional<QList<KivDropSideOption>> KivDropAction::sideOptions(const QList<KivDropItem::Content>& contents) const
{
    return KivDropDispatch::sideOptions(*this, contents);
}

} // namespace quavelin
