/*
 * Turns the data of a Qt drag into providers the drop intake can query, and into a board that
 * lists only its addresses and types. providers() tries the kinds of content in a fixed order and
 * the first that fits decides the result. Nearly everything is copied into a SnapshotProvider at
 * that point, because the mime data does not outlive the drop; the exception is a file the source
 * has yet to write, which is fetched when loadFile() is called. A JSON format carries the contents
 * of a shelf's own drags through unchanged.
 */
#include "shelf/KivDropMimeProviders.h"

#include "platform/DragDirectSave.h"
#include "platform/Paths.h"
#include "shelf/KivDropReceiver.h"
#include "shelf/KivDropTypes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QThreadPool>

namespace quavelin {

namespace T = KivDropTypes;

namespace {

// Everything one provider offers, read from the drag when it was built.
class SnapshotProvider final : public KivDropItemProvider {
public:
    // The order matters: the lookups below walk this list and take the first type that both has
    // content and conforms to the one asked for.
    QStringList types;
    std::optional<QString> suggested;
    QHash<QString, QVariant> items;
    QHash<QString, QByteArray> data;
    std::optional<QUrl> localFile; // the file where it lies
    std::optional<QString> string;
    std::optional<QImage> image;
    // Has the source write its file; main thread, during the drop.
    std::function<void(std::function<void(std::optional<QUrl>)>)> promise;

    QStringList registeredTypes() const override { return types; }
    std::optional<QString> suggestedName() const override { return suggested; }

    void loadItem(const QString& type, std::function<void(QVariant)> done) override
    {
        // A type listed without an item is passed over. A file provider lists the file's own type
        // first, but only its file URL entry has an item to give. When nothing fits, the answer is
        // an invalid QVariant.
        for (const QString& t : types)
            if (items.contains(t) && T::conforms(t, type)) {
                done(items.value(t));
                return;
            }
        done({});
    }
    void loadInPlaceFile(const QString& type, std::function<void(std::optional<QUrl>, bool)> done) override
    {
        // The flag tells the receiver what it got: true for the file where it lies, false for a
        // temporary one that is deleted after the call. A promise is not used here, so a provider
        // with nothing but a promise answers nullopt and delivers through loadFile().
        if (localFile) {
            done(localFile, true);
            return;
        }
        withTemporaryFile(type, [done](std::optional<QUrl> f) { done(f, false); });
    }
    void loadFile(const QString& type, std::function<void(std::optional<QUrl>)> done) override
    {
        if (promise) {
            promise(std::move(done));
            return;
        }
        // This is the source's own file and not a copy, so a receiver that moved or deleted it
        // would take it from the user.
        if (localFile) {
            done(localFile);
            return;
        }
        withTemporaryFile(type, std::move(done));
    }
    void loadData(const QString& type, std::function<void(std::optional<QByteArray>)> done) override
    {
        // An empty name means no registered type fits, which keeps "nothing to offer" (nullopt)
        // apart from data that is present but empty.
        const QString t = registered(type);
        done(t.isEmpty() ? std::nullopt : std::optional(data.value(t)));
    }
    bool canLoadString() const override { return string.has_value(); }
    void loadString(std::function<void(std::optional<QString>)> done) override { done(string); }
    bool canLoadImage() const override { return image.has_value(); }
    void loadImage(std::function<void(std::optional<QImage>)> done) override { done(image); }

private:
    QString registered(const QString& type) const
    {
        for (const QString& t : types)
            if (data.contains(t) && T::conforms(t, type))
                return t;
        return {};
    }
    // The data written to a file of its own that lasts until `done` returns.
    void withTemporaryFile(const QString& type, const std::function<void(std::optional<QUrl>)>& done) const
    {
        const QString t = registered(type);
        // The folder and its file are removed when this function returns. The receiver must finish
        // reading or copying inside done; a URL kept for later would point to nothing.
        QTemporaryDir dir(Paths::ensure(Paths::temporary()) + QStringLiteral("/quavelin-drop-XXXXXX"));
        if (t.isEmpty() || !dir.isValid()) {
            done(std::nullopt);
            return;
        }
        // The name comes from the drag source, so it goes through safeFileName() before it becomes
        // part of a path.
        QString name = suggested ? KivDropReceiver::safeFileName(*suggested) : QString();
        if (name.isEmpty())
            name = QStringLiteral("Dropped");
        const QString ext = T::preferredExtension(t);
        // For the extension "png", "photo" becomes "photo.png", while "Photo.PNG" is left as it
        // is.
        if (!ext.isEmpty() && !name.endsWith(QLatin1Char('.') + ext, Qt::CaseInsensitive))
            name += QLatin1Char('.') + ext;
        QFile f(dir.filePath(name));
        const QByteArray bytes = data.value(t);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
            done(std::nullopt);
            return;
        }
        // Closing writes out what is still buffered, so the receiver does not open a file that is
        // shorter than the data.
        f.close();
        done(QUrl::fromLocalFile(f.fileName()));
    }
};

QList<QUrl> mozURLs(const QMimeData& m)
{
    if (!m.hasFormat(QLatin1String(KivDropMimeProviders::mozURLFormat)))
        return {};
    const QByteArray raw = m.data(QLatin1String(KivDropMimeProviders::mozURLFormat));
    // Address and title on alternate lines, in UTF-16 (UTF-8 from some sources).
    auto utf16 = QStringDecoder(QStringDecoder::Utf16LE);
    // A zero second byte gives away little-endian UTF-16 that starts with an ASCII letter: "ht" is
    // 68 00 74 00 there, but 68 74 in UTF-8. Input shorter than two bytes is read as UTF-8.
    QString text = raw.size() >= 2 && raw[1] == '\0' ? QString(utf16(raw)) : QString::fromUtf8(raw);
    const QStringList lines = text.split(QLatin1Char('\n'));
    QList<QUrl> out;
    for (qsizetype i = 0; i < lines.size(); i += 2) {
        const QUrl u(lines[i].trimmed(), QUrl::StrictMode);
        if (u.isValid() && !u.isEmpty())
            out << u;
    }
    return out;
}

QList<QUrl> addresses(const QMimeData& m)
{
    QList<QUrl> out;
    for (const QUrl& u : m.urls())
        if (u.isValid() && !u.isEmpty())
            out << u;
    // The Mozilla format is consulted only when the ordinary list yields no usable address, so an
    // address present in both is not added twice.
    return out.isEmpty() ? mozURLs(m) : out;
}

QStringList imageFormats(const QMimeData& m)
{
    QStringList out;
    for (const QString& f : m.formats())
        if (T::isRecognised(f) && T::conforms(f, T::image))
            out << f;
    return out;
}

std::shared_ptr<SnapshotProvider> fileProvider(const QUrl& url)
{
    auto p = std::make_shared<SnapshotProvider>();
    const QString path = url.toLocalFile();
    // The folder test comes first, since a folder called "trip.png" would otherwise be typed as a
    // picture by its name.
    p->types = {QFileInfo(path).isDir() ? T::directory : T::forFileName(path), T::fileURL};
    p->items[T::fileURL] = url;
    p->localFile = url;
    return p;
}

std::shared_ptr<SnapshotProvider> linkProvider(const QUrl& url)
{
    auto p = std::make_shared<SnapshotProvider>();
    p->types = {T::url};
    p->items[T::url] = url;
    return p;
}

std::shared_ptr<SnapshotProvider> textProvider(const QString& text)
{
    auto p = std::make_shared<SnapshotProvider>();
    p->types = {T::utf8PlainText, T::plainText};
    p->string = text;
    return p;
}

std::shared_ptr<SnapshotProvider> imageProvider(const QMimeData& m, const QStringList& formats)
{
    auto p = std::make_shared<SnapshotProvider>();
    // All formats stay listed although at most one gets bytes. A request for pictures in general
    // finds that one, while a request for a specific other format gets nullopt.
    p->types = formats;
    // Only the format the intake will pick is read from the source.
    if (const auto chosen = KivDropReceiver::webImageType(formats))
        p->data[*chosen] = m.data(*chosen);
    return p;
}

KivDropProviders fromContents(const QList<KivDropItem::Content>& contents)
{
    KivDropProviders out;
    for (const KivDropItem::Content& c : contents) {
        // The last branch takes the content to be text. If the variant gained a fourth
        // alternative, std::get would throw there, so this chain and the one in encodeContents()
        // must grow with it.
        if (const auto* f = std::get_if<KivDropItem::File>(&c))
            out << fileProvider(f->url);
        else if (const auto* l = std::get_if<KivDropItem::Link>(&c))
            out << linkProvider(l->url);
        else
            out << textProvider(std::get<KivDropItem::Text>(c).text);
    }
    return out;
}

// A file the drag source writes when asked: it goes into a folder of ours
// under the source's name, made safe, and lives while the intake copies it.
std::shared_ptr<SnapshotProvider> directSaveProvider(const QString& suggested)
{
    auto p = std::make_shared<SnapshotProvider>();
    p->suggested = suggested;
    // The type can only be judged by the suggested name, as no file exists yet.
    p->types = {T::forFileName(suggested)};
    p->promise = [suggested](std::function<void(std::optional<QUrl>)> done) {
        // Shared ownership keeps the folder alive beyond this call: the pool task holds a
        // reference, and the folder is deleted once that task has run and been destroyed.
        auto dir = std::make_shared<QTemporaryDir>(Paths::ensure(Paths::temporary()) + QStringLiteral("/quavelin-drop-XXXXXX"));
        QString name = KivDropReceiver::safeFileName(suggested);
        if (name.isEmpty())
            name = QStringLiteral("Untitled");
        const QString path = dir->filePath(name);
        // On failure done runs at once on the calling thread, on success it runs on a pool thread,
        // so it has to cope with both.
        if (!dir->isValid() || !DragDirectSave::shared().save(path, KivDropMimeProviders::directSaveTimeout)) {
            done(std::nullopt);
            return;
        }
        // The copy into the cache may be large: off the main thread.
        QThreadPool::globalInstance()->start([dir, path, done = std::move(done)] { done(QUrl::fromLocalFile(path)); });
    };
    return p;
}

std::shared_ptr<SnapshotProvider> anyDataProvider(const QMimeData& m)
{
    auto p = std::make_shared<SnapshotProvider>();
    // At most the first eight formats are kept, which bounds how much is read from the source.
    // Unrecognised ones stay in the list without data, so the loaders pass over them.
    p->types = m.formats().mid(0, 8);
    for (const QString& f : std::as_const(p->types))
        if (T::isRecognised(f))
            p->data[f] = m.data(f);
    return p;
}

} // namespace

namespace KivDropMimeProviders {

KivDropProviders providers(const QMimeData& m)
{
    // Contents that cannot be decoded are not the end of the drop: the generic kinds below are
    // tried instead. An empty but valid list does end it, with no providers.
    if (m.hasFormat(QLatin1String(shelfContentsFormat)))
        if (auto contents = decodeContents(m.data(QLatin1String(shelfContentsFormat))))
            return fromContents(*contents);

    const QList<QUrl> urls = addresses(m);
    const QStringList images = imageFormats(m);
    if (!urls.isEmpty()) {
        // A single remote address together with picture data is one dropped web picture, so both
        // go into one provider. With two addresses, or one local file, each address gets its own
        // provider and the picture data is ignored.
        if (urls.size() == 1 && !urls.first().isLocalFile() && !images.isEmpty()) {
            auto p = imageProvider(m, images);
            p->types << T::url;
            p->items[T::url] = urls.first();
            // Only the name is taken here; without a promise, loadFile() writes the picture data
            // already read to a temporary file under that name.
            if (m.hasFormat(QLatin1String(directSaveFormat)))
                p->suggested = DragDirectSave::shared().suggestedName();
            return {p};
        }
        KivDropProviders out;
        for (const QUrl& u : urls)
            out << (u.isLocalFile() ? fileProvider(u) : linkProvider(u));
        return out;
    }
    // Reached only when the drag has no usable address. If the source suggests no name, the
    // picture, text and raw data checks still get their turn.
    if (m.hasFormat(QLatin1String(directSaveFormat)))
        if (const auto name = DragDirectSave::shared().suggestedName())
            return {directSaveProvider(*name)};
    if (!images.isEmpty())
        return {imageProvider(m, images)};
    // This catches a picture that Qt offers only as a decoded image, with no recognised picture
    // format beside it. It is served through loadImage(), and loadData() has nothing for it.
    if (m.hasImage()) {
        auto p = std::make_shared<SnapshotProvider>();
        p->types = {QStringLiteral("application/x-qt-image")};
        p->image = qvariant_cast<QImage>(m.imageData());
        return {p};
    }
    if (m.hasText())
        return {textProvider(m.text())};
    if (!m.formats().isEmpty())
        return {anyDataProvider(m)};
    return {};
}

namespace {
class SnapshotBoard final : public KivDropDragBoard {
public:
    QList<QUrl> urlList;
    QStringList typeList;
    QList<QUrl> urls() const override { return urlList; }
    QStringList types() const override { return typeList; }
};
} // namespace

// Needs no file access and reads no picture data, unlike providers(). Text from a shelf adds no
// URL and shows up only through the types.
std::shared_ptr<KivDropDragBoard> board(const QMimeData& m)
{
    auto b = std::make_shared<SnapshotBoard>();
    if (m.hasFormat(QLatin1String(shelfContentsFormat))) {
        if (auto contents = decodeContents(m.data(QLatin1String(shelfContentsFormat))))
            for (const KivDropItem::Content& c : *contents) {
                if (const auto* f = std::get_if<KivDropItem::File>(&c))
                    b->urlList << f->url;
                else if (const auto* l = std::get_if<KivDropItem::Link>(&c))
                    b->urlList << l->url;
            }
    } else {
        b->urlList = addresses(m);
    }
    b->typeList = m.formats();
    // Text, as the drag board of other systems names it.
    if (m.hasText() && !b->typeList.contains(T::utf8PlainText))
        b->typeList << T::utf8PlainText;
    return b;
}

// Each content becomes an object with a single key, so a lone text "hi" is written as
// [{"text":"hi"}]. URLs are stored percent-encoded, which lets decodeContents() restore them
// exactly.
QByteArray encodeContents(const QList<KivDropItem::Content>& contents)
{
    QJsonArray array;
    for (const KivDropItem::Content& c : contents) {
        if (const auto* f = std::get_if<KivDropItem::File>(&c))
            array.append(QJsonObject{{QStringLiteral("file"), QString::fromUtf8(f->url.toEncoded())}});
        else if (const auto* l = std::get_if<KivDropItem::Link>(&c))
            array.append(QJsonObject{{QStringLiteral("link"), QString::fromUtf8(l->url.toEncoded())}});
        else
            array.append(QJsonObject{{QStringLiteral("text"), std::get<KivDropItem::Text>(c).text}});
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<KivDropItem::Content>> decodeContents(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QList<KivDropItem::Content> out;
    for (const QJsonValue& v : doc.array()) {
        // An element that is not an object turns into an empty one here, matches no key and
        // reaches the last branch.
        const QJsonObject o = v.toObject();
        if (o.value(QStringLiteral("file")).isString()) {
            const QUrl u = QUrl::fromEncoded(o.value(QStringLiteral("file")).toString().toUtf8());
            // One bad entry rejects the whole list, so a shelf drag comes back complete or not at
            // all. A "file" entry must be a local URL; links are not checked.
            if (!u.isLocalFile())
                return std::nullopt;
            out << KivDropItem::File{u};
        } else if (o.value(QStringLiteral("link")).isString()) {
            out << KivDropItem::Link{QUrl::fromEncoded(o.value(QStringLiteral("link")).toString().toUtf8())};
        } else if (o.value(QStringLiteral("text")).isString()) {
            out << KivDropItem::Text{o.value(QStringLiteral("text")).toString()};
        } else {
            return std::nullopt;
        }
    }
    return out;
}

} // namespace KivDropMimeProviders

} // namespace quavelin
