/*
 * Sorts shelf content into kinds by tests in a fixed order, where the first match wins. Both
 * constructors use classify() for files, and what remains is one enum value with no link back to
 * the URL.
 */
#include "shelf/KivDropKind.h"

#include "media/FileType.h"

namespace quavelin {

namespace {

KivDropKind::Case classify(const QUrl& url)
{
    const QString path = url.path();
    // How the URL was written decides, not the disk: a trailing slash marks a folder.
    if (path.endsWith(QLatin1Char('/')))
        return KivDropKind::folder;
    // Only the last path part counts, so a dot in a folder name can't pass for an extension.
    const QString extension = FileType::extension(path.section(QLatin1Char('/'), -1));
    // Lower-cased to match the set, so "a.ZIP" is an archive. This comes before the type lookup,
    // so a type that claims such an extension can't change the result.
    if (KivDropKind::archiveExtensions().contains(extension.toLower()))
        return KivDropKind::archive;
    const std::optional<FileType> type = FileType::forExtension(extension);
    if (!type)
        return KivDropKind::other;
    if (type->isImage())
        return KivDropKind::image;
    if (type->isVideo())
        return KivDropKind::video;
    if (type->isAudio())
        return KivDropKind::audio;
    if (type->isPdf())
        return KivDropKind::pdf;
    return KivDropKind::other;
}

} // namespace

KivDropKind::KivDropKind(const QUrl& url) : m_case(classify(url)) {}

KivDropKind::KivDropKind(const KivDropItem::Content& content)
    : m_case(std::visit(
          [](const auto& c) -> Case {
              using T = std::decay_t<decltype(c)>;
              // Whatever is neither a file nor a link counts as text, so a new content type would
              // land there without a compile error.
              if constexpr (std::is_same_v<T, KivDropItem::File>)
                  return classify(c.url);
              else if constexpr (std::is_same_v<T, KivDropItem::Link>)
                  return link;
              else
                  return text;
          },
          content))
{
}

const QSet<QString>& KivDropKind::archiveExtensions()
{
    static const QSet<QString> set{
        QStringLiteral("zip"), QStringLiteral("tar"), QStringLiteral("gz"),  QStringLiteral("tgz"),
        QStringLiteral("bz2"), QStringLiteral("tbz"), QStringLiteral("xz"),  QStringLiteral("txz"),
        QStringLiteral("rar"), QStringLiteral("7z"),  QStringLiteral("001"), QStringLiteral("cab"),
        QStringLiteral("lzh"), QStringLiteral("lha"), QStringLiteral("cpio"), QStringLiteral("xar"),
    };
    return set;
}

const QList<KivDropKind>& KivDropKind::allCases()
{
    // Kept by hand: a new Case has to be added here and in name().
    static const QList<KivDropKind> all{image, video, audio, pdf, folder, other, link, text, archive};
    return all;
}

QString KivDropKind::name() const
{
    switch (m_case) {
    case image: return QStringLiteral("image");
    case video: return QStringLiteral("video");
    case audio: return QStringLiteral("audio");
    case pdf: return QStringLiteral("pdf");
    case folder: return QStringLiteral("folder");
    case other: return QStringLiteral("other");
    case link: return QStringLiteral("link");
    case text: return QStringLiteral("text");
    case archive: return QStringLiteral("archive");
    }
    // Reached only by a value that is none of the cases.
    return {};
}

} // namespace quavelin
