/*
 * Turns a drop into an ordered list of contents, either from the drag board's file addresses or by
 * asking the providers one by one. On the provider path contents() starts a receive() for each
 * provider, which picks one form to load and ends in finishProvider() with the result. The results
 * gather in a shared Intake, whose lock is needed because answers may come on any thread. The last
 * answer or the timeout, whichever is first, leads to deliver() on the main queue, which restores
 * the drop order and runs the completion.
 */
#include "shelf/KivDropReceiver.h"

#include "platform/MainQueue.h"
#include "shelf/KivDropCache.h"
#include "shelf/KivDropShakeLog.h"
#include "shelf/KivDropTypes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMutex>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <atomic>

namespace quavelin {

namespace T = KivDropTypes;

namespace {

using Content = KivDropItem::Content;

// Going through the local path drops a query or fragment from a file address; other addresses pass
// unchanged.
QUrl pathForm(const QUrl& url) { return url.isLocalFile() ? QUrl::fromLocalFile(url.toLocalFile()) : url; }

// Counts characters as a reader sees them: a letter followed by a combining accent is one here,
// but two in size(). An empty string gives 0.
int graphemes(const QString& s)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    int n = 0;
    while (finder.toNextBoundary() > 0)
        ++n;
    return n;
}

// The last component of an address's path; "/" for a path of slashes only.
QString lastPathComponent(const QUrl& url)
{
    QString path = url.path();
    if (path.isEmpty())
        return {};
    // Trailing slashes go first, so "/pics/cat/" gives "cat" and not an empty name. One slash is
    // kept for the test below.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path == QLatin1String("/"))
        return path;
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// "photo.jpg" gives "photo", "a.tar.gz" gives "a.tar"; a leading dot is no extension.
QString withoutExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

QString elapsedMs(double start) { return QString::number((MainQueue::shared().now() - start) * 1000, 'f', 0); }

// Copies a file, or a folder with everything in it; links are copied as links.
bool copyItem(const QString& from, const QString& to)
{
    const QFileInfo info(from);
    // Links are tested before folders, because isDir() follows a link and a linked folder would be
    // copied whole. symLinkTarget() is absolute, so a relative link still finds its target from
    // the new place.
    if (info.isSymLink())
        return QFile::link(info.symLinkTarget(), to);
    if (!info.isDir())
        return QFile::copy(from, to);
    // Neither mkdir() nor QFile::copy() accepts an existing target, so a copy never merges into or
    // overwrites something. The first failure ends the whole copy.
    if (!QDir().mkdir(to))
        return false;
    const QDir dir(from);
    for (const QFileInfo& e : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (!copyItem(e.filePath(), to + QLatin1Char('/') + e.fileName()))
            return false;
    return true;
}

// The address must be a local one, as both callers check beforehand: toLocalFile() is empty for
// others.
std::optional<Content> copiedIntoCache(const QUrl& file, const QString& name)
{
    const QUrl target = KivDropCache::newURL(name);
    if (!copyItem(file.toLocalFile(), target.toLocalFile()))
        return std::nullopt;
    return KivDropItem::File{target};
}

// A finish that runs once whatever the provider does.
KivDropReceiver::Finish once(KivDropReceiver::Finish finish)
{
    // Copies of the returned function share this flag, since a std::function copies what it holds.
    // The exchange tests and sets in one step, so of two threads answering together only one gets
    // through.
    auto fired = std::make_shared<std::atomic_bool>(false);
    return [fired, finish = std::move(finish)](std::optional<Content> c) {
        if (!fired->exchange(true))
            finish(std::move(c));
    };
}

// 5: the answer of an in-place file load.
void inPlaceResult(std::optional<QUrl> file, bool inPlace, const KivDropReceiver::Finish& finish)
{
    if (!file || !file->isLocalFile()) {
        finish(std::nullopt);
        return;
    }
    if (inPlace) {
        finish(KivDropItem::File{pathForm(*file)});
        return;
    }
    // A file not offered in place is copied before the callback returns, so the item never depends
    // on the address the provider handed over.
    finish(copiedIntoCache(*file, QFileInfo(file->toLocalFile()).fileName()));
}

// An address may still name a local file, which then becomes a File and not a Link.
std::optional<Content> addressContent(const std::optional<QUrl>& address)
{
    if (!address)
        return std::nullopt;
    if (address->isLocalFile())
        return KivDropItem::File{pathForm(*address)};
    return KivDropItem::Link{*address};
}

// 6
void webImage(const std::shared_ptr<KivDropItemProvider>& provider, const QString& type, std::optional<QUrl> address,
              const KivDropReceiver::Finish& finish)
{
    // Bytes are asked for first and a file only when none come. Bytes that arrive but can't be
    // saved end the attempt with nothing. The callbacks hold the provider, which keeps it alive
    // until they are done.
    provider->loadData(type, [provider, type, address, finish](std::optional<QByteArray> data) {
        if (data && !data->isEmpty()) {
            if (auto saved = KivDropReceiver::saveWebImage(*data, type, address, provider->suggestedName()))
                finish(KivDropItem::File{*saved});
            else
                finish(std::nullopt);
            return;
        }
        provider->loadFile(type, [provider, type, address, finish](std::optional<QUrl> file) {
            if (file && file->isLocalFile()) {
                QFile f(file->toLocalFile());
                if (f.open(QIODevice::ReadOnly)) {
                    const QByteArray bytes = f.readAll();
                    if (f.error() == QFileDevice::NoError && !bytes.isEmpty()) {
                        // saveWebImage() prefers a suggested name to the address, so on this path
                        // the delivered file's own name wins over the one in the address. Its
                        // extension is left off because saveWebImage() adds one from the type.
                        const auto suggested = provider->suggestedName() ? provider->suggestedName()
                                                                         : std::optional(QFileInfo(f.fileName()).completeBaseName());
                        if (auto saved = KivDropReceiver::saveWebImage(bytes, type, address, suggested)) {
                            finish(KivDropItem::File{*saved});
                            return;
                        }
                    }
                }
            }
            // Reached when the file is absent, unreadable, empty or can't be saved. What is left
            // is the address, as a link to the picture, or nothing when there was none.
            finish(addressContent(address));
        });
    });
}

// 7
void promisedFile(const std::shared_ptr<KivDropItemProvider>& provider, const QString& type, const KivDropReceiver::Finish& finish)
{
    provider->loadFile(type, [provider, finish](std::optional<QUrl> file) {
        if (!file || !file->isLocalFile()) {
            finish(std::nullopt);
            return;
        }
        const QString delivered = QFileInfo(file->toLocalFile()).fileName();
        // Both names come from outside, so promisedFileName() reduces them to a single file name
        // before one is used in a path.
        finish(copiedIntoCache(*file, KivDropReceiver::promisedFileName(provider->suggestedName(), delivered)));
    });
}

// 8
std::optional<Content> stringContent(const std::optional<QString>& s)
{
    if (!s || s->isEmpty())
        return std::nullopt;
    // Trimming serves only to recognise an address; text is kept with its outer spaces and line
    // breaks. A space or line break inside means prose.
    const QString t = s->trimmed();
    if (t.contains(QLatin1Char(' ')) || t.contains(QLatin1Char('\n')))
        return KivDropItem::Text{*s};
    // A single word such as "hello" is a valid relative address, so validity isn't enough: the
    // scheme must be http or https and a host must be present.
    const QUrl u(t, QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    if (u.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !u.host().isEmpty())
        return KivDropItem::Link{u};
    return KivDropItem::Text{*s};
}

// 9
std::optional<Content> imageContent(const std::optional<QImage>& image)
{
    if (!image || image->isNull())
        return std::nullopt;
    const QUrl target = KivDropCache::newURL(QStringLiteral("Image.png"));
    if (!image->save(target.toLocalFile(), "PNG"))
        return std::nullopt;
    return KivDropItem::File{target};
}

// One call of contents() on the provider path.
struct Intake {
    // Answers come in any order; the provider's index and the position within its contents are the
    // key that deliver() sorts by.
    struct Entry {
        int provider;
        int position;
        Content content;
    };
    // Guards results, pending and delivered once the reads have started.
    QMutex lock;
    QList<Entry> results;
    // Providers yet to answer, plus one that contents() holds while it starts them.
    int pending = 0;
    // Set by the first deliver(); from then on late answers are dropped and a second deliver()
    // does nothing.
    bool delivered = false;
    double start = 0;
    bool atDrop = false;
    int providerCount = 0;
    KivDropReceiver::Completion completion;
    MainQueue::Handle timeout = 0;
};

// Runs on the main queue, called by the timer or posted after the last answer. Both can happen for
// one intake, so the delivered flag decides which of them does the work.
void deliver(const std::shared_ptr<Intake>& intake, bool timedOut)
{
    QList<Intake::Entry> results;
    int waiting = 0;
    {
        // The results are copied under the lock and used after it is released, so that sorting,
        // logging and the completion don't hold up a provider that answers late.
        QMutexLocker l(&intake->lock);
        if (intake->delivered)
            return;
        intake->delivered = true;
        results = intake->results;
        waiting = intake->pending;
    }
    MainQueue::shared().cancel(intake->timeout);
    // Matches the increment in contents(). The delivered test above makes sure it happens once for
    // each intake.
    KivDropReceiver::loading -= 1;
    if (timedOut)
        KivDropShakeLog::write(QStringLiteral("drop timed out after %1 ms, %2 of %3 item providers never answered")
                                   .arg(elapsedMs(intake->start)).arg(waiting).arg(intake->providerCount));
    else if (intake->atDrop)
        KivDropShakeLog::write(QStringLiteral("drop read in %1 ms (item providers, %2)").arg(elapsedMs(intake->start)).arg(intake->providerCount));
    std::stable_sort(results.begin(), results.end(), [](const Intake::Entry& a, const Intake::Entry& b) {
        return a.provider != b.provider ? a.provider < b.provider : a.position < b.position;
    });
    KivDropReceiver::Contents out;
    for (const Intake::Entry& e : std::as_const(results))
        out << e.content;
    // Moved into a local so that what the completion captured can go when this returns, even if a
    // provider that never answers still holds the intake.
    auto completion = std::move(intake->completion);
    completion(std::move(out));
}

// 3: one provider's contents into the shared list.
void finishProvider(const std::shared_ptr<Intake>& intake, const std::shared_ptr<KivDropItemProvider>& provider, int index,
                    const KivDropReceiver::Contents& contents)
{
    // This comes before the delivered test, so a provider that answers empty after the timeout
    // still gets its types logged, at most eight of them.
    if (contents.isEmpty())
        KivDropShakeLog::write(QStringLiteral("drop not added: types ") + provider->registeredTypes().mid(0, 8).join(QLatin1Char(',')));
    bool last = false;
    {
        QMutexLocker l(&intake->lock);
        // The list has already been handed over, so a late answer is dropped and the count no
        // longer matters.
        if (intake->delivered)
            return;
        for (int j = 0; j < contents.size(); ++j)
            intake->results.push_back({index, j, contents[j]});
        last = --intake->pending == 0;
    }
    // This may be a provider's thread, while deliver() changes loading and runs the completion,
    // which belong to the main thread.
    if (last)
        MainQueue::shared().post([intake] { deliver(intake, false); });
}

} // namespace

const QStringList& KivDropReceiver::types()
{
    static const QStringList t = {T::fileURL, T::directory, T::url, T::image, T::movie, T::utf8PlainText, T::plainText, T::item};
    return t;
}

const QSet<QString>& KivDropReceiver::selectionTextTypes() { return T::selectionTextTypes(); }

void KivDropReceiver::contents(const KivDropProviders& providers, bool atDrop, Completion completion)
{
    const double start = MainQueue::shared().now();
    if (atDrop) {
        // When the board accounts for the whole drop nothing has to be loaded, so this path ends
        // without an Intake, a timer or a change to loading.
        if (auto files = droppedFileURLs(providers)) {
            KivDropShakeLog::write(QStringLiteral("drop read in %1 ms (file addresses, %2)").arg(elapsedMs(start)).arg(files->size()));
            Contents out;
            for (const QUrl& u : std::as_const(*files))
                out << KivDropItem::File{u};
            completion(std::move(out));
            return;
        }
    }

    loading += 1;
    auto intake = std::make_shared<Intake>();
    intake->start = start;
    intake->atDrop = atDrop;
    intake->completion = std::move(completion);
    intake->providerCount = int(providers.size());
    // With three providers the count starts at 4 and reaches 0 only after three answers and the
    // release below, in whatever order they come. With no providers it starts at 1, and the
    // release alone leads to an empty delivery.
    intake->pending = int(providers.size()) + 1; // held until every read has started
    intake->timeout = MainQueue::shared().after(providerTimeout, [intake] { deliver(intake, true); });
    for (int i = 0; i < providers.size(); ++i) {
        const auto provider = providers[i];
        receive(provider, [intake, provider, i](std::optional<Content> c) {
            finishProvider(intake, provider, i, c ? Contents{*c} : Contents{});
        });
    }
    bool last = false;
    {
        QMutexLocker l(&intake->lock);
        last = --intake->pending == 0;
    }
    // Never synchronously, even when every provider has answered already.
    if (last)
        MainQueue::shared().post([intake] { deliver(intake, false); });
}

KivDropKinds KivDropReceiver::currentDragKinds()
{
    const KivDropDragBoard* board = KivDropDragBoard::current();
    if (!board)
        return {KivDropKind::other};
    const QList<QUrl> urls = board->urls();
    if (!urls.isEmpty()) {
        KivDropKinds kinds;
        for (const QUrl& u : urls)
            kinds.insert(u.isLocalFile() ? KivDropKind(u) : KivDropKind(KivDropKind::link));
        return kinds;
    }
    const QStringList types = board->types();
    // Any recognised image type in the list beats text, so a picture that also offers plain text
    // counts as a picture.
    for (const QString& t : types)
        if (T::isRecognised(t) && T::conforms(t, T::image))
            return {KivDropKind::image};
    if (types.contains(T::utf8PlainText))
        return {KivDropKind::text};
    return {KivDropKind::other};
}

// All or nothing: any doubt gives no value, and contents() then reads the whole drop through the
// providers.
std::optional<QList<QUrl>> KivDropReceiver::droppedFileURLs(const KivDropProviders& providers)
{
    if (providers.isEmpty())
        return std::nullopt;
    for (const auto& p : providers)
        if (!p->hasItemConforming(T::fileURL))
            return std::nullopt;
    const KivDropDragBoard* board = KivDropDragBoard::current();
    if (!board)
        return std::nullopt;
    const QList<QUrl> urls = board->fileURLs();
    // The counts must agree. Two addresses for three providers would mean that one item is
    // unaccounted for, and taking the board's list would lose it.
    if (urls.isEmpty() || urls.size() != providers.size())
        return std::nullopt;
    QList<QUrl> out;
    for (const QUrl& u : urls) {
        const QUrl path = pathForm(u);
        if (!QFileInfo::exists(path.toLocalFile()))
            return std::nullopt;
        out << path;
    }
    return out;
}

// The order of the cases decides, since each one returns: a drop offering both a file address and
// a picture is taken as the file. A case that fails doesn't go on to the next; only a file address
// that yields no local file gets a second try, through fileFallback().
void KivDropReceiver::receive(const std::shared_ptr<KivDropItemProvider>& provider, Finish finishOnce)
{
    const Finish finish = once(std::move(finishOnce));
    const QStringList registered = provider->registeredTypes();

    // 1: a file address.
    if (provider->hasItemConforming(T::fileURL)) {
        provider->loadItem(T::fileURL, [provider, finish](QVariant item) {
            const auto u = url(item);
            if (u && u->isLocalFile())
                finish(KivDropItem::File{pathForm(*u)});
            else
                fileFallback(provider, finish);
        });
        return;
    }
    // 2: a folder, taken where it lies.
    for (const QString& t : registered) {
        if (T::isRecognised(t) && T::conforms(t, T::directory)) {
            provider->loadInPlaceFile(t, [finish](std::optional<QUrl> file, bool inPlace) { inPlaceResult(file, inPlace, finish); });
            return;
        }
    }
    // 3: a picture from the web, with its address when it has one.
    if (const auto w = webImageType(registered)) {
        const QString type = *w;
        if (provider->hasItemConforming(T::url)) {
            // The address is loaded first and the picture inside its callback, since the address
            // may supply the name or stand in for the picture. If it can't be read, the picture is
            // still fetched without it.
            provider->loadItem(T::url, [provider, type, finish](QVariant item) { webImage(provider, type, url(item), finish); });
        } else {
            webImage(provider, type, std::nullopt, finish);
        }
        return;
    }
    // 4: a file the source writes when asked.
    if (const auto p = promisedType(*provider)) {
        promisedFile(provider, *p, finish);
        return;
    }
    // 5: an address.
    if (provider->hasItemConforming(T::url)) {
        provider->loadItem(T::url, [finish](QVariant item) { finish(addressContent(url(item))); });
        return;
    }
    // 6-7
    if (provider->canLoadString()) {
        provider->loadString([finish](std::optional<QString> s) { finish(stringContent(s)); });
        return;
    }
    if (provider->canLoadImage()) {
        provider->loadImage([finish](std::optional<QImage> image) { finish(imageContent(image)); });
        return;
    }
    // 8
    fileFallback(provider, finish);
}

// Takes the first recognised type that conforms to the general item type. With none the answer is
// empty, which finishProvider() logs as not added. From receive() the finish comes already wrapped
// by once().
void KivDropReceiver::fileFallback(const std::shared_ptr<KivDropItemProvider>& provider, Finish finish)
{
    for (const QString& t : provider->registeredTypes()) {
        if (T::isRecognised(t) && T::conforms(t, T::item)) {
            provider->loadInPlaceFile(t, [finish](std::optional<QUrl> file, bool inPlace) { inPlaceResult(file, inPlace, finish); });
            return;
        }
    }
    finish(std::nullopt);
}

std::optional<QUrl> KivDropReceiver::url(const QVariant& item)
{
    // The exact type is compared, because QVariant would also convert a string to a QUrl and so
    // bypass the strict parsing below.
    if (item.metaType() == QMetaType::fromType<QUrl>()) {
        const QUrl u = item.toUrl();
        return u.isEmpty() ? std::nullopt : std::optional(u);
    }
    if (item.metaType() == QMetaType::fromType<QByteArray>()) {
        const QUrl u = QUrl::fromEncoded(item.toByteArray(), QUrl::StrictMode);
        return u.isValid() && !u.isEmpty() ? std::optional(u) : std::nullopt;
    }
    if (item.metaType() == QMetaType::fromType<QString>()) {
        const QUrl u(item.toString().trimmed(), QUrl::StrictMode);
        return u.isValid() && !u.isEmpty() ? std::optional(u) : std::nullopt;
    }
    return std::nullopt;
}

// TIFF is the last choice: {TIFF, PNG} gives PNG whatever the order. TIFF alone is still returned,
// and saveWebImage() then converts it.
std::optional<QString> KivDropReceiver::webImageType(const QStringList& types)
{
    QStringList images;
    for (const QString& t : types)
        if (T::isRecognised(t) && T::conforms(t, T::image))
            images << t;
    for (const QString& t : std::as_const(images))
        if (!T::conforms(t, T::tiff))
            return t;
    if (!images.isEmpty())
        return images.first();
    return std::nullopt;
}

// Goes through the types in the provider's order and returns the first that stands for a file.
// Addresses are passed over, as receive() has its own case for them.
std::optional<QString> KivDropReceiver::promisedType(const KivDropItemProvider& provider)
{
    for (const QString& t : provider.registeredTypes()) {
        if (!T::isRecognised(t))
            continue;
        if (T::conforms(t, T::url))
            continue;
        if (T::conforms(t, T::text)) {
            // Selected text dragged from a window is not a file. A text type counts only when it
            // is no selection type and has a file extension of its own.
            if (!selectionTextTypes().contains(t) && !T::preferredExtension(t).isEmpty())
                return t;
            continue;
        }
        if (T::conforms(t, T::image) || T::conforms(t, T::movie) || T::conforms(t, T::audio) || T::conforms(t, T::pdf)
            || T::conforms(t, T::emailMessage))
            return t;
        if (T::conforms(t, T::data))
            return t;
    }
    return std::nullopt;
}

std::optional<QUrl> KivDropReceiver::saveWebImage(const QByteArray& data, const QString& type, const std::optional<QUrl>& address,
                                                  const std::optional<QString>& suggested)
{
    // 1-2
    const QString mime = T::isRecognised(type) ? type : T::png;
    QString extension = T::preferredExtension(mime);
    if (extension.isEmpty())
        extension = QStringLiteral("png");
    QByteArray bytes = data;
    // TIFF data is rewritten as PNG. If decoding or encoding fails, the original bytes are saved
    // under the TIFF type's extension, so bytes and extension change together.
    if (T::conforms(mime, T::tiff)) {
        const QImage image = QImage::fromData(data, "TIFF");
        QByteArray png;
        QBuffer buffer(&png);
        if (!image.isNull() && buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG")) {
            bytes = png;
            extension = QStringLiteral("png");
        }
    }
    // 3-5
    QString base;
    // A suggested name wins even when it is empty; the result is then "Image", not the name from
    // the address.
    if (suggested)
        base = *suggested;
    else if (address && !address->isLocalFile())
        base = withoutExtension(lastPathComponent(*address));
    // Decoding comes before the slashes are replaced, because it can bring new ones: "a%2Fb"
    // becomes "a/b" and then "a-b".
    base = QUrl::fromPercentEncoding(base.toUtf8());
    base.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char(':'), QLatin1Char('-'));
    base = safeFileName(base);
    // A lone "-" is what remains of an address whose path is just "/". Names of more than 80
    // visible characters are given up, not shortened.
    if (base.isEmpty() || base == QLatin1String("-") || graphemes(base) > 80)
        base = QStringLiteral("Image");
    // 6
    const QUrl target = KivDropCache::newURL(base + QLatin1Char('.') + extension);
    QFile out(target.toLocalFile());
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return std::nullopt;
    return target;
}

QString KivDropReceiver::safeFileName(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        // A slash becomes a dash, while control characters vanish: "a/b" gives "a-b", and a line
        // break between "a" and "b" gives "ab".
        if (c == QLatin1Char('/'))
            out += QLatin1Char('-');
        else if (c.category() != QChar::Other_Control)
            out += c;
    }
    // Trimming comes before the dot test, so ".." with spaces round it is refused as well.
    out = out.trimmed();
    if (out == QLatin1String(".") || out == QLatin1String(".."))
        return {};
    // A file name is at most 255 bytes; keep the end, where the extension is.
    while (out.toUtf8().size() > 255)
        out.remove(0, 1);
    return out;
}

QString KivDropReceiver::promisedFileName(const std::optional<QString>& suggested, const QString& deliveredName)
{
    const QString delivered = safeFileName(deliveredName);
    const QString name = suggested ? safeFileName(*suggested) : QString();
    if (name.isEmpty())
        return delivered.isEmpty() ? QStringLiteral("Untitled") : delivered;
    const QString extension = QFileInfo(delivered).suffix();
    // With "scan.pdf" delivered, "Report" becomes "Report.pdf", while "Report.PDF" stays as it is
    // because case is ignored.
    if (extension.isEmpty() || name.endsWith(QLatin1Char('.') + extension, Qt::CaseInsensitive))
        return name;
    // The added extension can push the name past 255 bytes again; the second pass cuts from the
    // front and so keeps the extension.
    return safeFileName(name + QLatin1Char('.') + extension);
}

} // namespace quavelin
