/*
 * Decides which kinds a dropped type name counts as, and maps between types and file-name
 * extensions. Names under "x-quavelin/" and the text names of X11 are settled by fixed rules; what
 * remains is looked up in Qt's MIME database. Recognition comes first: conforms rejects an
 * unrecognised type before any other test.
 */
#include "shelf/KivDropTypes.h"

#include <QMimeDatabase>

namespace quavelin::KivDropTypes {

namespace {

const QMimeDatabase& db()
{
    // Built on first use and shared by the lookups here.
    static const QMimeDatabase d;
    return d;
}

// X11 selection targets that carry text.
const QSet<QString>& x11TextTargets()
{
    static const QSet<QString> s = {QStringLiteral("UTF8_STRING"), QStringLiteral("STRING"), QStringLiteral("TEXT"),
                                    QStringLiteral("COMPOUND_TEXT")};
    return s;
}

bool isAbstract(const QString& t) { return t.startsWith(QLatin1String("x-quavelin/")); }

// "text/plain;charset=utf-8" and similar name text/plain with a parameter.
bool isParameterisedPlainText(const QString& t)
{
    return t.startsWith(QLatin1String("text/plain;"), Qt::CaseInsensitive);
}

QMimeType mime(const QString& t)
{
    // Drops parameters before the lookup, so "text/html;charset=utf-8" is found as "text/html". An
    // unknown name gives an invalid type.
    const QString base = t.section(QLatin1Char(';'), 0, 0).trimmed();
    return db().mimeTypeForName(base);
}

bool isPlainTextLike(const QString& t) { return x11TextTargets().contains(t) || isParameterisedPlainText(t); }

bool inheritsAny(const QMimeType& m, const char* prefix)
{
    if (m.name().startsWith(QLatin1String(prefix)))
        return true;
    // A type whose own name lies elsewhere still counts when one of its ancestors has the prefix.
    for (const QString& a : m.allAncestors())
        if (a.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

} // namespace

bool isRecognised(const QString& type)
{
    if (type == fileURL || type == url || isAbstract(type) || isPlainTextLike(type))
        return true;
    return mime(type).isValid();
}

// The order of the tests matters: the fixed names must be settled before mime() is asked, as they
// are no MIME names. Each special branch returns, so only database types reach the lower half.
bool conforms(const QString& type, const QString& to)
{
    if (!isRecognised(type))
        return false;
    if (to == item || type == to)
        return true;
    // The relation runs one way: a file address is also a URL, but a plain URL is not a file
    // address.
    if (type == fileURL)
        return to == url || to == data;
    if (type == url)
        return to == data;
    // The remaining abstract kinds conform only to themselves and to item, which were tested
    // above.
    if (isAbstract(type))
        return false;
    // "text/plain;charset=utf-16" counts as plain text but not as UTF-8 text; "UTF8_STRING" counts
    // as both.
    if (isPlainTextLike(type))
        return to == data || to == text || to == plainText
            || (to == utf8PlainText && (type.compare(utf8PlainText, Qt::CaseInsensitive) == 0 || type == QLatin1String("UTF8_STRING")));

    const QMimeType m = mime(type);
    const bool isDirectory = m.name() == directory;
    // Types under "inode/", such as folders, do not count as data.
    if (to == data)
        return !m.name().startsWith(QLatin1String("inode/"));
    if (to == image)
        return inheritsAny(m, "image/");
    if (to == movie)
        return inheritsAny(m, "video/");
    if (to == audio)
        return inheritsAny(m, "audio/");
    if (to == text)
        return m.inherits(plainText);
    if (to == plainText) {
        // Marked-up text is text, but not plain text.
        static const QStringList markup = {QStringLiteral("text/html"), QStringLiteral("application/rtf"),
                                           QStringLiteral("text/richtext"), QStringLiteral("message/rfc822")};
        // Using inherits also rules out the sub-types of these markup types.
        for (const QString& k : markup)
            if (m.inherits(k))
                return false;
        return m.inherits(plainText);
    }
    if (to == directory)
        return isDirectory;
    if (isAbstract(to) || to == fileURL || to == url)
        return false;
    // Comparing with the name the database returns lets an alias in `to` match too.
    const QMimeType target = mime(to);
    return target.isValid() && m.inherits(target.name());
}

QString preferredExtension(const QString& type)
{
    // X11 target names have no entry in the MIME database, so their extension is fixed here.
    if (isPlainTextLike(type))
        return QStringLiteral("txt");
    if (isAbstract(type))
        return {};
    const QMimeType m = mime(type);
    return m.isValid() ? m.preferredSuffix() : QString();
}

// Matches by name alone; the file is not opened and need not exist.
QString forFileName(const QString& name) { return db().mimeTypeForFile(name, QMimeDatabase::MatchExtension).name(); }

const QSet<QString>& selectionTextTypes()
{
    // A set lookup is exact, so text/plain is listed bare and once for each charset form.
    static const QSet<QString> s = {
        QStringLiteral("text/plain"),
        QStringLiteral("text/plain;charset=utf-8"),
        QStringLiteral("text/plain;charset=utf-16"),
        QStringLiteral("text/plain;charset=iso-10646-ucs-2"),
        QStringLiteral("text/tab-separated-values"),
        QStringLiteral("text/rtf"),
        QStringLiteral("application/rtf"),
        QStringLiteral("text/richtext"),
        QStringLiteral("text/html"),
        QStringLiteral("UTF8_STRING"),
        QStringLiteral("STRING"),
        QStringLiteral("TEXT"),
        QStringLiteral("COMPOUND_TEXT"),
    };
    return s;
}

} // namespace quavelin::KivDropTypes
