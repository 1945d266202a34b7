/*
 * Turns a signed byte count into short text by dividing by 1000 until the value suits its unit.
 */
#include "platform/ByteCount.h"

#include <cmath>
#include <cstdlib>

namespace quavelin {

QString byteCountText(qint64 bytes)
{
    if (bytes == 0)
        return QStringLiteral("Zero KB");
    if (std::llabs(bytes) < 1000)
        return std::llabs(bytes) == 1 ? QStringLiteral("%1 byte").arg(bytes) : QStringLiteral("%1 bytes").arg(bytes);
    static const char* units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    double v = double(bytes) / 1000.0;
    int unit = 0;
    while (std::fabs(v) >= 999.995 && unit < 5) {
        v /= 1000.0;
        ++unit;
    }
    const int decimals = unit == 0 ? 0 : unit == 1 ? 1 : 2;
    QString n = QString::number(v, 'f', decimals);
    // Zeros are cut only behind a decimal point: 12,000,000 bytes give "12.0", then "12 MB", while
    // "100 KB" keeps its zeros.
    if (n.contains(QLatin1Char('.'))) {
        while (n.endsWith(QLatin1Char('0')))
            n.chop(1);
        if (n.endsWith(QLatin1Char('.')))
            n.chop(1);
    }
    return n + QLatin1Char(' ') + QLatin1String(units[unit]);
}

} // namespace quavelin
