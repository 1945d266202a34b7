/*
 * Derives the title, subtitle, symbol and pasteboard value of a shelf item from its three-way
 * content variant, and holds the URL helpers that go with it. Folders are told from files by a
 * trailing slash in the URL. kivDropStandardizedFileURL asks the disk and adds that slash, so
 * symbol can later answer from the URL alone.
 */
#include "shelf/KivDropItem.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QTextBoundaryFinder>

namespace quavelin {

namespace {

int graphemeCount(const QString& s)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    int n = 0;
    // At the end toNextBoundary returns -1, so an empty string counts 0; an "e" with a combining
    // accent counts 1.
    while (finder.toNextBoundary() > 0)
        ++n;
    return n;
}

// Lines end at line feeds that stand alone: a carriage return followed by a
// line feed is one character, and not a line feed.
QString firstNonEmptyLine(const QString& s)
{
    qsizetype start = 0;
    const qsizetype n = s.size();
    // The loop runs to n inclusive so that a last line without a line feed is closed too. For
    // "\n\nab", start moves to 2 and i == 4 returns "ab".
    for (qsizetype i = 0; i <= n; ++i) {
        const bool end = i == n || (s[i] == QLatin1Char('\n') && (i == 0 || s[i - 1] != QLatin1Char('\r')));
        if (!end)
            continue;
        if (i > start)
            return s.mid(start, i - start);
        start = i + 1;
    }
    return {};
}

QString lastPathComponent(const QString& path)
{
    QString p = path;
    // The size test keeps "/" from being chopped to nothing. "/a/b//" becomes "/a/b" and yields
    // "b".
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    if (p == QLatin1String("/"))
        return p;
    const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? p : p.mid(slash + 1);
}

QString abbreviateHome(const QString& path)
{
    const QString home = QDir::cleanPath(Paths::home());
    if (path == home)
        return QStringLiteral("~");
    // The added slash keeps a sibling out: with home "/home/u", "/home/u/docs" becomes "~/docs"
    // but "/home/u2" stays whole.
    if (path.startsWith(home + QLatin1Char('/')))
        return QStringLiteral("~") + path.mid(home.size());
    return path;
}

// The symbol of a file by its extension alone.
QString fileSymbol(const QUrl& url)
{
    const QString name = lastPathComponent(url.path());
    const QString ext = QFileInfo(name).suffix().toLower();
    if (kivDropArchiveExtensions().contains(ext))
        return QStringLiteral("doc.fill");
    if (ext.isEmpty())
        return QStringLiteral("doc.fill");
    static const QMimeDatabase db;
    // MatchExtension judges by the name alone and does not open the file.
    const QMimeType type = db.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    const QString mime = type.name();
    if (mime.startsWith(QLatin1String("image/")))
        return QStringLiteral("photo.fill");
    if (mime.startsWith(QLatin1String("video/")))
        return QStringLiteral("film.fill");
    if (mime.startsWith(QLatin1String("audio/")))
        return QStringLiteral("waveform");
    if (type.inherits(QStringLiteral("application/pdf")))
        return QStringLiteral("doc.richtext.fill");
    return QStringLiteral("doc.fill");
}

} // namespace

bool KivDropItem::Text::operator==(const Text& other) const
{
    // Equal strings skip the normalizing. Form D decomposes canonically only, so a ligature stays
    // different from its separate letters.
    return text == other.text || text.normalized(QString::NormalizationForm_D) == other.text.normalized(QString::NormalizationForm_D);
}

KivDropItem KivDropItem::make(Content content)
{
    // The default member initializers supply the id and the time here, so two items made from
    // equal content still compare unequal.
    KivDropItem item;
    item.content = std::move(content);
    return item;
}

const QSet<QString>& kivDropArchiveExtensions()
{
    static const QSet<QString> set = {
        QStringLiteral("zip"), QStringLiteral("tar"), QStringLiteral("gz"),  QStringLiteral("tgz"),
        QStringLiteral("bz2"), QStringLiteral("tbz"), QStringLiteral("xz"),  QStringLiteral("txz"),
        QStringLiteral("rar"), QStringLiteral("7z"),  QStringLiteral("001"), QStringLiteral("cab"),
        QStringLiteral("lzh"), QStringLiteral("lha"), QStringLiteral("cpio"), QStringLiteral("xar"),
    };
    return set;
}

bool kivDropIsDirectoryURL(const QUrl& url) { return url.path().endsWith(QLatin1Char('/')); }

QList<QUrl> kivDropFileURLs(const QList<KivDropItem::Content>& contents)
{
    QList<QUrl> files;
    for (const KivDropItem::Content& c : contents)
        if (const auto* f = std::get_if<KivDropItem::File>(&c))
            files << f->url;
    return files;
}

QString kivDropFilePath(const QUrl& url) { return QDir::cleanPath(url.toLocalFile()); }

QUrl kivDropStandardizedFileURL(const QUrl& url)
{
    QString path = kivDropFilePath(url);
    // isDir looks at the disk, so a folder that is not there gets no slash and then counts as a
    // file. The path was cleaned first, so the slash is never doubled.
    if (path != QLatin1String("/") && QFileInfo(path).isDir())
        path += QLatin1Char('/');
    return QUrl::fromLocalFile(path);
}

QString KivDropItem::title() const
{
    if (const auto* f = std::get_if<File>(&content))
        return lastPathComponent(f->url.path());
    if (const auto* l = std::get_if<Link>(&content)) {
        // Some links, such as mailto ones, have no host, and the full URL stands in.
        const QString host = l->url.host();
        return host.isEmpty() ? l->url.toString(QUrl::FullyEncoded) : host;
    }
    // File and Link have returned by now, so std::get finds the Text alternative and does not
    // throw.
    const QString line = firstNonEmptyLine(std::get<Text>(content).text);
    return line.isEmpty() ? QStringLiteral("Text") : line;
}

QString KivDropItem::subtitle() const
{
    if (const auto* f = std::get_if<File>(&content)) {
        QString path = f->url.path();
        // A folder's trailing slash has to go first: QFileInfo takes "/a/b" as the parent of
        // "/a/b/", but the wanted parent is "/a".
        while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        QString parent = QFileInfo(path).path();
        return abbreviateHome(QDir::cleanPath(parent));
    }
    if (const auto* l = std::get_if<Link>(&content))
        return l->url.toString(QUrl::FullyEncoded);
    return QStringLiteral("Text \u00B7 %1 characters").arg(graphemeCount(std::get<Text>(content).text));
}

QString KivDropItem::symbol() const
{
    if (const auto* f = std::get_if<File>(&content))
        return kivDropIsDirectoryURL(f->url) ? QStringLiteral("folder.fill") : fileSymbol(f->url);
    if (isLink())
        return QStringLiteral("link");
    return QStringLiteral("text.alignleft");
}

std::optional<QUrl> KivDropItem::fileURL() const
{
    if (const auto* f = std::get_if<File>(&content))
        return f->url;
    return std::nullopt;
}

QVariant KivDropItem::pasteboardValue() const
{
    if (const auto* f = std::get_if<File>(&content))
        return f->url;
    if (const auto* l = std::get_if<Link>(&content))
        return l->url;
    return std::get<Text>(content).text;
}

} // namespace quavelin
