/*
 * Plays short interface cues from pools of voices made ahead of time. Construction finds a file
 * for each cue, fills and prepares its pool and logs what is absent; a cue without a voice stays
 * silent instead of failing. Playback belongs to the main thread: a call from elsewhere is posted
 * there, and only then are the user's settings read and a free voice, or the next one in turn,
 * started. The diagnostic messages go to both the system log and a file of their own.
 */
#include "ui/UISoundFeedback.h"

#include "platform/Environment.h"
#include "platform/LogFile.h"
#include "platform/MainQueue.h"
#include "platform/SoundPlayer.h"
#include "platform/SystemLog.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

#include <cmath>

namespace quavelin {

namespace {
// Indexed by the enum's value, so the order must match UISound exactly: entry 1 is the file name
// for appClick. Moving an entry here without the same change in the enum makes cues play each
// other's sounds. The names are looked up as they stand, the trailing underscore of the third
// included.
constexpr std::array<const char*, uiSoundCount> raws = {
    "KivDelete_App_Open", "KivDelete_App_Click", "KivDelete_File_Deleted_Success_", "KivDelete_Toggle_Switch_On",
    "KivDelete_Toggle_Switch_Off", "KivDelete_Paused_State", "KivDelete_Enter_Onboarding", "KivDelete_Onboarding_Page_2",
    "KivDelete_Onboarding_Page_3", "KivDelete_Onboarding_Page_4", "KivDelete_Onboarding_Page_5", "KivDelete_Onboarding_Page_6",
    "KivDelete_Onboarding_Page_7", "KivDelete_Onboarding_Page_8", "KivDelete_Pill_Select_Left", "KivDelete_Pill_Select_Right",
    "KivDelete_Accessibility_Granted", "KivDelete_Accessibility_Lost", "KivDelete_Quit_Confirmation", "KivDelete_Update_Detected",
    "KivDelete_Update_Ready_To_Install", "KivDelete_Update_Up_To_Date"};

// Without an application object there is no thread to compare with, so the calling thread counts
// as the main one and play() goes on directly instead of posting.
bool onMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// The cue's file: the first folder with a WAV of its name, else one with an MP3.
QString locate(const QStringList& folders, const QString& name)
{
    // The extension is the outer loop, so the format outranks the folder order: a WAV in the last
    // folder is chosen before an MP3 in the first.
    for (const char* ext : {"wav", "mp3"})
        for (const QString& folder : folders) {
            const QString path = folder + QLatin1Char('/') + name + QLatin1Char('.') + QLatin1String(ext);
            if (QFileInfo(path).isFile())
                return path;
        }
    return {};
}
} // namespace

QString rawValue(UISound sound) { return QString::fromLatin1(raws[size_t(sound)]); }

std::optional<UISound> uiSoundFromRaw(const QString& raw)
{
    for (size_t i = 0; i < raws.size(); ++i)
        if (raw == QLatin1String(raws[i]))
            return UISound(i);
    return std::nullopt;
}

std::array<UISound, uiSoundCount> allUISounds()
{
    // Relies on the enumerators running from 0 without gaps. uiSoundCount has to grow along with
    // the enum, or load() never reaches the added cues.
    std::array<UISound, uiSoundCount> all{};
    for (int i = 0; i < uiSoundCount; ++i)
        all[size_t(i)] = UISound(i);
    return all;
}

UISoundFeedback& UISoundFeedback::shared()
{
    // Held by a pointer that is never deleted, so the destructor and the release of the voices
    // don't run during static destruction at exit.
    static UISoundFeedback* instance = new UISoundFeedback(defaultSoundFolders());
    return *instance;
}

UISoundFeedback::UISoundFeedback(const QStringList& soundFolders, QObject* parent) : QObject(parent) { load(soundFolders); }

// Defaulted here because the header merely declares SoundVoice, and destroying the unique_ptr
// pools needs the complete type.
UISoundFeedback::~UISoundFeedback() = default;

QStringList UISoundFeedback::defaultSoundFolders()
{
    QStringList folders;
    const QString sub = QStringLiteral("share/quavelin/Sounds");
    if (QCoreApplication::instance()) {
        QDir dir(QCoreApplication::applicationDirPath());
        // Tries the executable's folder and up to four parents, nearest first. For /opt/q/bin the
        // second round tests /opt/q/share/quavelin/Sounds. A failing cdUp(), as at the root, ends
        // the walk early.
        for (int up = 0; up < 5; ++up) {
            if (QFileInfo(dir.filePath(sub)).isDir())
                folders << QDir::cleanPath(dir.filePath(sub));
            if (!dir.cdUp())
                break;
        }
    }
    // Both searches can find the same folder, for example under /usr/share. Comparing cleaned
    // paths keeps it listed once, at its earlier position.
    for (const QString& d : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("quavelin/Sounds"),
                                                      QStandardPaths::LocateDirectory))
        if (!folders.contains(QDir::cleanPath(d)))
            folders << QDir::cleanPath(d);
    return folders;
}

void UISoundFeedback::load(const QStringList& folders)
{
    const QString version = QCoreApplication::applicationVersion().isEmpty() ? QStringLiteral("?")
                                                                              : QCoreApplication::applicationVersion();
    diagnosticLog(QStringLiteral("=== Quavelin ") + version + QStringLiteral(" audio startup \u2014 ") + QSysInfo::prettyProductName()
                  + QStringLiteral(" ==="));

    SoundPlayer& player = SoundPlayer::shared();
    QStringList silent;
    for (UISound cue : allUISounds()) {
        const QString raw = rawValue(cue);
        const QString path = locate(folders, raw);
        if (path.isEmpty()) {
            diagnosticLog(QStringLiteral("Quavelin UI sound missing from bundle: ") + raw);
            silent << raw;
            continue;
        }
        // Recorded before any voice is made, so filePath() answers even for a cue whose pool ends
        // up empty.
        m_files.insert(cue, path);
        const int wanted = wantedVoices(cue);
        std::vector<std::unique_ptr<SoundVoice>> pool;
        while (int(pool.size()) < wanted) {
            std::unique_ptr<SoundVoice> voice = player.makeVoice(path);
            if (!voice) {
                diagnosticLog(QStringLiteral("Quavelin could not construct AVAudioPlayer for ") + raw + QStringLiteral(" at ")
                              + QFileInfo(path).fileName());
                // The voices made so far are kept: a partial pool still plays, with fewer
                // overlaps.
                break;
            }
            voice->prepare();
            pool.push_back(std::move(voice));
        }
        if (int(pool.size()) < wanted)
            diagnosticLog(QStringLiteral("Quavelin UI sound pool incomplete: %1 (%2/%3)").arg(raw).arg(pool.size()).arg(wanted));
        if (pool.empty())
            silent << raw;
        // An empty pool is stored too; play() and poolSize() treat it like a missing entry.
        m_players.emplace(cue, std::move(pool));
    }
    if (!silent.isEmpty())
        diagnosticLog(QStringLiteral("Quavelin UI sound startup: %1 sound(s) have NO prepared voice: %2")
                          .arg(silent.size())
                          .arg(silent.join(QStringLiteral(", "))));
    else
        diagnosticLog(QStringLiteral("Quavelin UI sound startup: all %1 sounds have a prepared voice.").arg(uiSoundCount));
}

float UISoundFeedback::volumeSetting()
{
    const std::optional<double> v = UserDefaults::standard().doubleValue(QString::fromLatin1(volumeKey));
    if (!v)
        return float(defaultVolume);
    // NaN compares false with everything, so without its own test it would slip past both bounds.
    if (std::isnan(*v) || *v < 0)
        return 0.0f;
    if (*v > 1)
        return 1.0f;
    return float(*v);
}

int UISoundFeedback::poolSize(UISound sound) const
{
    auto it = m_players.find(sound);
    return it == m_players.end() ? 0 : int(it->second.size());
}

void UISoundFeedback::play(UISound sound)
{
    if (!onMainThread()) {
        MainQueue::shared().post(this, [this, sound] { play(sound); });
        return;
    }
    if (UserDefaults::standard().boolValue(QString::fromLatin1(enabledKey)) == false)
        return;
    auto it = m_players.find(sound);
    if (it == m_players.end() || it->second.empty()) {
        // Said once a run: a silent cue stays silent, and a busy control
        // would otherwise fill the log with the same line.
        if (!m_reportedSilent.contains(sound)) {
            m_reportedSilent.insert(sound);
            diagnosticLog(QStringLiteral("Quavelin UI sound has no prepared voice at play time: ") + rawValue(sound));
        }
        return;
    }
    auto& pool = it->second;
    int index = -1;
    // Searching from the front lets spaced-out cues reuse voice 0, while overlapping ones spread
    // over the pool.
    for (size_t i = 0; i < pool.size(); ++i)
        if (!pool[i]->isPlaying()) {
            index = int(i);
            break;
        }
    // Every voice is busy, so the one after the voice started last is cut off. With 4 voices and
    // index 3 used last, the counter holds 4 and 4 % 4 gives 0. The counter is stored unwrapped,
    // so the modulo is what keeps the index inside the pool.
    if (index < 0)
        index = m_nextVoice.value(sound, 0) % int(pool.size());
    m_nextVoice.insert(sound, index + 1);

    SoundVoice& voice = *pool[size_t(index)];
    if (voice.isPlaying()) {
        voice.stop();
        voice.prepare();
    }
    // Set at every start, so a changed setting reaches the next cue; the other voices keep the
    // volume they have.
    voice.setVolume(volumeSetting());
    const bool started = voice.playFromStart();
    if (!started)
        diagnosticLog(QStringLiteral("Quavelin UI sound playback failed: ") + rawValue(sound));
    if (Environment::equals(diagnosticsVariable, QStringLiteral("1")))
        SystemLog::write(QString::asprintf("Quavelin UI cue %s start=%s volume=%.3f voice=%d", qPrintable(rawValue(sound)),
                                           started ? "yes" : "no", double(voice.volume()), index));
}

void UISoundFeedback::diagnosticLog(const QString& message)
{
    SystemLog::write(message);
    // One LogFile serves every instance and is built at the first message.
    static const LogFile log(QString::fromLatin1(diagnosticsFileName), LogFile::Stamp::iso8601, diagnosticsKeepLines);
    log.append(message);
}

} // namespace quavelin
