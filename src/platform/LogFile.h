#pragma once

#include <QString>

namespace quavelin {

// Plain-text diagnostics files under Paths::logs(), one per concern.
// Appending never throws and never blocks on a failure: a log that cannot be
// written is skipped.
class LogFile {
public:
    enum class Stamp {
        none,       // the line as given
        iso8601,    // "2026-12-18T22:36:50Z line"
        dateTime,   // "2026-12-18 22:36:50 line"
    };

    // keepNewestLines > 0 trims the file to its newest lines after appending.
    explicit LogFile(QString fileName, Stamp stamp = Stamp::iso8601, int keepNewestLines = 0);

    void append(const QString& line) const;
    QString path() const;
    QString fileName() const { return m_fileName; }

    // Logging for the settings store and other platform pieces.
    static void platform(const QString& line);

private:
    QString m_fileName;
    Stamp m_stamp;
    int m_keep;
};

} // namespace quavelin
