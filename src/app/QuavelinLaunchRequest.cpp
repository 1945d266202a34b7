/*
 * Translates between command-line arguments and a launch request in both directions. Only the
 * first argument can select an archive request, and it is removed once recognised; the rest is
 * read as URLs or file paths, skipping empty strings and options. Writing puts the flag first and
 * full URLs after it, which is the order and form that parsing expects.
 */
#include "app/QuavelinLaunchRequest.h"

#include <QDir>

namespace quavelin {

namespace {

const QString compressFlag = QStringLiteral("--compress");
const QString optionsFlag = QStringLiteral("--compress-with-options");
const QString extractFlag = QStringLiteral("--extract");

} // namespace

QuavelinLaunchRequest QuavelinLaunchRequest::parse(const QStringList& arguments, const QString& workingDirectory)
{
    QuavelinLaunchRequest r;
    QStringList rest = arguments;
    if (!rest.isEmpty()) {
        if (rest.first() == compressFlag)
            r.kind = Kind::compress;
        else if (rest.first() == optionsFlag)
            r.kind = Kind::compressWithOptions;
        else if (rest.first() == extractFlag)
            r.kind = Kind::extract;
        if (r.kind != Kind::open)
            rest.removeFirst();
    }
    for (const QString& a : std::as_const(rest)) {
        if (a.isEmpty() || a.startsWith(QLatin1Char('-')))
            continue; // options of the toolkit, or unknown ones
        const QUrl url(a, QUrl::StrictMode);
        if (a.contains(QStringLiteral("://")) && url.isValid() && !url.scheme().isEmpty()) {
            // Services requests name files only; documents also take the archive commands' URLs.
            if (url.isLocalFile() || (r.kind == Kind::open && url.scheme() == QLatin1String("quavelin-archive")))
                r.urls << url;
            // A refused URL ends here too. Without this, an https address would go on to the last
            // line and be taken for a relative file path.
            continue;
        }
        // An absolute path ignores the working directory; with /home/u, "../a.txt" becomes
        // /home/a.txt.
        r.urls << QUrl::fromLocalFile(QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(a)));
    }
    return r;
}

QStringList QuavelinLaunchRequest::toArguments() const
{
    QStringList out;
    switch (kind) {
    case Kind::open: break;
    case Kind::compress: out << compressFlag; break;
    case Kind::compressWithOptions: out << optionsFlag; break;
    case Kind::extract: out << extractFlag; break;
    }
    for (const QUrl& u : urls)
        out << u.toString(QUrl::FullyEncoded);
    return out;
}

} // namespace quavelin
