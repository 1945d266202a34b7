#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace quavelin {

// The type vocabulary of dropped data. A registered type is a MIME type
// name (or one of X11's text target names); the abstract kinds the drop
// intake tests for get names of their own under "x-quavelin/". Whether one
// type counts as another follows the shared MIME database's sub-class
// relations.
namespace KivDropTypes {

// A provider holding one file's address / one address that is not a file.
inline const QString fileURL = QStringLiteral("x-quavelin/file-url");
inline const QString url = QStringLiteral("x-quavelin/url");
// Abstract kinds: only tested against, never registered.
inline const QString item = QStringLiteral("x-quavelin/item");
inline const QString data = QStringLiteral("x-quavelin/data");
inline const QString text = QStringLiteral("x-quavelin/text");
inline const QString image = QStringLiteral("x-quavelin/image");
inline const QString movie = QStringLiteral("x-quavelin/movie");
inline const QString audio = QStringLiteral("x-quavelin/audio");
// Concrete types with a MIME name.
inline const QString directory = QStringLiteral("inode/directory");
inline const QString plainText = QStringLiteral("text/plain");
inline const QString utf8PlainText = QStringLiteral("text/plain;charset=utf-8");
inline const QString pdf = QStringLiteral("application/pdf");
inline const QString emailMessage = QStringLiteral("message/rfc822");
inline const QString tiff = QStringLiteral("image/tiff");
inline const QString png = QStringLiteral("image/png");

// Known to the MIME database, or one of the names above, or an X11 text target.
bool isRecognised(const QString& type);
// Whether `type` is `to` or a kind of it. Unrecognised types conform to nothing.
bool conforms(const QString& type, const QString& to);
// The usual file-name extension of the type, without the dot; empty when none.
QString preferredExtension(const QString& type);
// The MIME type a file name's extension stands for (application/octet-stream when unknown).
QString forFileName(const QString& name);

// Registered text types that mark a text selection rather than a file.
const QSet<QString>& selectionTextTypes();

} // namespace KivDropTypes

} // namespace quavelin
