/*
 * Converts between QVariant trees and XML property lists. typeOf() sorts a variant into one of the
 * property-list types, and both normalized() and the writer branch on its answer. Reading goes the
 * other way: parse() checks the plist wrapper and hands the one root element to Reader, which
 * calls itself for arrays and dictionaries and keeps the first error it meets. serialize() does
 * not normalize its input, so callers with other variant types should run normalized() first.
 */
#include "platform/PropertyList.h"

#include <QTimeZone>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace quavelin::PropertyList {

// Looks at the stored type only and tries no conversion, so the string "1" stays a string. A QDate
// yields none here; normalized() is what turns it into a date.
Type typeOf(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return Type::boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return Type::integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return Type::real;
    case QMetaType::QString:
        return Type::string;
    case QMetaType::QByteArray:
        return Type::data;
    case QMetaType::QDateTime:
        return Type::date;
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return Type::array;
    case QMetaType::QVariantMap:
        return Type::dictionary;
    default:
        return Type::none;
    }
}

// Works depth first, rebuilding containers from their normalized entries. Entries without a
// property-list form are dropped, not kept as blanks, so later array positions move up: three
// entries whose second is unsupported become two.
QVariant normalized(const QVariant& v)
{
    switch (typeOf(v)) {
    case Type::boolean:
        return QVariant(v.toBool());
    case Type::integer:
        return QVariant(v.toLongLong());
    case Type::real:
        return QVariant(v.toDouble());
    case Type::string:
        return QVariant(v.toString());
    case Type::data:
        return QVariant(v.toByteArray());
    case Type::date:
        return QVariant(v.toDateTime().toUTC());
    case Type::array: {
        QVariantList out;
        for (const QVariant& e : v.toList()) {
            QVariant n = normalized(e);
            if (n.isValid())
                out << n;
        }
        return out;
    }
    case Type::dictionary: {
        QVariantMap out;
        const QVariantMap in = v.toMap();
        for (auto it = in.begin(); it != in.end(); ++it) {
            QVariant n = normalized(it.value());
            if (n.isValid())
                out.insert(it.key(), n);
        }
        return out;
    }
    case Type::none:
        // A bare day has no time or zone, so it is taken as the start of that day in UTC.
        if (v.typeId() == QMetaType::QDate)
            return QVariant(v.toDate().startOfDay(QTimeZone::utc()));
        return {};
    }
    return {};
}

namespace {

// Writes one value as one element and recurses into containers. Dictionary entries come out in key
// order, since QVariantMap is sorted, so equal maps give equal text.
void writeValue(QXmlStreamWriter& w, const QVariant& v)
{
    switch (typeOf(v)) {
    case Type::boolean:
        w.writeEmptyElement(v.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        break;
    case Type::integer:
        w.writeTextElement(QStringLiteral("integer"), QString::number(v.toLongLong()));
        break;
    case Type::real:
        // 17 significant digits are enough for any double to read back as exactly the same value.
        w.writeTextElement(QStringLiteral("real"), QString::number(v.toDouble(), 'g', 17));
        break;
    case Type::string:
        w.writeTextElement(QStringLiteral("string"), v.toString());
        break;
    case Type::data:
        w.writeTextElement(QStringLiteral("data"), QString::fromLatin1(v.toByteArray().toBase64()));
        break;
    case Type::date:
        // Converted to UTC before formatting, so 14:00 at +02:00 is written as 12:00 with a Z.
        // Qt::ISODate has no milliseconds, so fractions of a second are not kept.
        w.writeTextElement(QStringLiteral("date"), v.toDateTime().toUTC().toString(Qt::ISODate));
        break;
    case Type::array:
        w.writeStartElement(QStringLiteral("array"));
        for (const QVariant& e : v.toList())
            writeValue(w, e);
        w.writeEndElement();
        break;
    case Type::dictionary: {
        w.writeStartElement(QStringLiteral("dict"));
        const QVariantMap m = v.toMap();
        for (auto it = m.begin(); it != m.end(); ++it) {
            w.writeTextElement(QStringLiteral("key"), it.key());
            writeValue(w, it.value());
        }
        w.writeEndElement();
        break;
    }
    case Type::none:
        // An element is written even for an unsupported value, because a dictionary key with no
        // value after it would make the reader reject the file.
        w.writeTextElement(QStringLiteral("string"), QString());
        break;
    }
}

// Recursive reader over a stream it borrows; the QXmlStreamReader must outlive it.
struct Reader {
    QXmlStreamReader& r;
    QString error;

    // Keeps only the first message, which is the one nearest the cause, and returns false so that
    // callers can fail and return in one statement.
    bool fail(const QString& why)
    {
        if (error.isEmpty())
            error = why + QStringLiteral(" (line %1)").arg(r.lineNumber());
        return false;
    }

    // The reader stands on a StartElement; reads the value up to its EndElement.
    bool readValue(QVariant& out)
    {
        // Each successful branch must leave the stream on the value's own EndElement. The loops
        // for arrays and dictionaries rely on that: their next readNextStartElement() then finds
        // the following sibling, or returns false at the container's end.
        const QString tag = r.name().toString();
        if (tag == QLatin1String("true") || tag == QLatin1String("false")) {
            out = (tag == QLatin1String("true"));
            r.skipCurrentElement();
            return true;
        }
        if (tag == QLatin1String("integer")) {
            bool ok = false;
            const QString text = r.readElementText().trimmed();
            qlonglong n = text.toLongLong(&ok);
            if (!ok) {
                // Second try for numbers above the signed range. They keep their 64 bits but come
                // out signed, so 18446744073709551615 is read as -1.
                qulonglong u = text.toULongLong(&ok);
                n = qlonglong(u);
            }
            if (!ok)
                return fail(QStringLiteral("bad integer"));
            out = QVariant(n);
            return true;
        }
        if (tag == QLatin1String("real")) {
            bool ok = false;
            const QString text = r.readElementText().trimmed();
            double d = text.toDouble(&ok);
            if (!ok) {
                if (text == QLatin1String("nan"))
                    d = qQNaN(), ok = true;
                else if (text == QLatin1String("+infinity") || text == QLatin1String("inf"))
                    d = qInf(), ok = true;
                else if (text == QLatin1String("-infinity") || text == QLatin1String("-inf"))
                    d = -qInf(), ok = true;
            }
            if (!ok)
                return fail(QStringLiteral("bad real"));
            out = QVariant(d);
            return true;
        }
        if (tag == QLatin1String("string")) {
            out = QVariant(r.readElementText());
            // Sets no message of its own on failure; parse() then falls back to the stream's error
            // text.
            return !r.hasError();
        }
        if (tag == QLatin1String("data")) {
            QByteArray b64 = r.readElementText().toLatin1();
            // Base64 in these files may be wrapped and indented, and the strict decoder stops at
            // white space. simplified() turns line breaks and tabs into single spaces, which are
            // then removed: "SGVs", a newline and "bG8=" become "SGVsbG8=", which decodes to
            // "Hello".
            b64 = b64.simplified().replace(' ', "");
            auto decoded = QByteArray::fromBase64Encoding(b64, QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                return fail(QStringLiteral("bad data"));
            out = QVariant(decoded.decoded);
            return true;
        }
        if (tag == QLatin1String("date")) {
            QDateTime d = QDateTime::fromString(r.readElementText().trimmed(), Qt::ISODate);
            if (!d.isValid())
                return fail(QStringLiteral("bad date"));
            out = QVariant(d.toUTC());
            return true;
        }
        if (tag == QLatin1String("array")) {
            QVariantList list;
            while (r.readNextStartElement()) {
                QVariant e;
                if (!readValue(e))
                    return false;
                list << e;
            }
            // The loop ends both at the closing tag and on malformed XML, so the two must be told
            // apart before the list is accepted.
            if (r.hasError())
                return fail(r.errorString());
            out = list;
            return true;
        }
        if (tag == QLatin1String("dict")) {
            QVariantMap map;
            while (r.readNextStartElement()) {
                if (r.name() != QLatin1String("key"))
                    return fail(QStringLiteral("expected key"));
                const QString key = r.readElementText();
                if (!r.readNextStartElement())
                    return fail(QStringLiteral("key without value"));
                QVariant e;
                if (!readValue(e))
                    return false;
                // A repeated key replaces the earlier value, so the last one in the file wins.
                map.insert(key, e);
            }
            if (r.hasError())
                return fail(r.errorString());
            out = map;
            return true;
        }
        return fail(QStringLiteral("unknown element <%1>").arg(tag));
    }
};

} // namespace

std::expected<QVariant, ParseError> parse(const QByteArray& xml)
{
    QXmlStreamReader r(xml);
    Reader reader{r, {}};
    if (!r.readNextStartElement() || r.name() != QLatin1String("plist"))
        return std::unexpected(ParseError{r.hasError() ? r.errorString() : QStringLiteral("not a property list")});
    QVariant root;
    // An empty plist element is accepted and gives an invalid QVariant, not an error.
    if (r.readNextStartElement()) {
        if (!reader.readValue(root))
            return std::unexpected(ParseError{reader.error.isEmpty() ? r.errorString() : reader.error});
        // Nothing else may follow the one root value.
        if (r.readNextStartElement())
            return std::unexpected(ParseError{QStringLiteral("more than one root value")});
    }
    // Reads on to the end of the document, so that malformed text after the root value is still
    // reported.
    while (!r.atEnd())
        r.readNext();
    if (r.hasError())
        return std::unexpected(ParseError{r.errorString()});
    return root;
}

QByteArray serialize(const QVariant& root)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    // A negative indent means tabs, here one for each level.
    w.setAutoFormattingIndent(-1);
    w.writeStartDocument();
    w.writeDTD(QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
    w.writeStartElement(QStringLiteral("plist"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    writeValue(w, root);
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

} // namespace quavelin::PropertyList
