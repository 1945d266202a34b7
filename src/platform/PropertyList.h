#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <expected>

namespace quavelin {

// XML property lists. Values are QVariants of the eight property-list types:
// bool, qint64, double, QString, QByteArray, QDateTime (UTC), QVariantList
// and QVariantMap.
namespace PropertyList {

enum class Type { none, boolean, integer, real, string, data, date, array, dictionary };

Type typeOf(const QVariant& value);

// Brings any QVariant the callers hand in to one of the eight types (int to
// qint64, QStringList to a list of strings, QDate to a date...). Values that
// have no property-list form become an invalid QVariant.
QVariant normalized(const QVariant& value);

struct ParseError {
    QString message;
};

std::expected<QVariant, ParseError> parse(const QByteArray& xml);
QByteArray serialize(const QVariant& root);

} // namespace PropertyList

} // namespace quavelin
