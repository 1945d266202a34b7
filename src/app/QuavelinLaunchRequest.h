#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace quavelin {

// What a launch of the program asks for: documents and URLs to open, or one
// of the archive Services requests ("--compress", "--compress-with-options",
// "--extract") on files.
struct QuavelinLaunchRequest {
    enum class Kind { open, compress, compressWithOptions, extract };
    Kind kind = Kind::open;
    QList<QUrl> urls;

    bool isEmpty() const { return kind == Kind::open && urls.isEmpty(); }

    // From the arguments after the program name; relative paths count from `workingDirectory`.
    static QuavelinLaunchRequest parse(const QStringList& arguments, const QString& workingDirectory);
    // The same request in a form another process can parse again.
    QStringList toArguments() const;

    bool operator==(const QuavelinLaunchRequest&) const = default;
};

} // namespace quavelin
