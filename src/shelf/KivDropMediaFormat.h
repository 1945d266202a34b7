#pragma once

#include "shelf/KivDropItem.h"
#include "shelf/KivDropSideOption.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace quavelin {

class KivDropShelf;

// The output formats of the media export.
class KivDropMediaFormat {
public:
    enum Case { mp3, m4a, wav, flac, aiff, opus, mp4, mov, gif };

    // Starts the media export of a format on a shelf's contents.
    using Launcher = std::function<void(KivDropShelf&, KivDropMediaFormat, const QList<KivDropItem::Content>&)>;

    constexpr KivDropMediaFormat(Case c) : m_case(c) {}
    constexpr operator Case() const { return m_case; }

    static const QList<KivDropMediaFormat>& allCases();
    static std::optional<KivDropMediaFormat> fromRawValue(const QString& raw);
    // MP3 (when an encoder is installed), M4A, WAV, FLAC, AIFF.
    static QList<KivDropMediaFormat> audioChoices();

    QString rawValue() const;
    // The raw value in capitals: "MP3".
    QString title() const;
    // The lower-case extensions that already count as this format.
    QSet<QString> extensions() const;
    QString description() const;
    QString symbol() const;
    // The extension of the files this format writes.
    QString fileExtension() const { return rawValue(); }
    bool isVideo() const { return m_case == mp4 || m_case == mov || m_case == gif; }

    // The hover choice "<verb> <TITLE>. <description>" that runs the export.
    KivDropSideOption option(const QString& verb) const;

    // The shelf's export launcher, installed by the action launchers.
    static void setLauncher(Launcher launcher);

private:
    Case m_case;
};

} // namespace quavelin
