/*
 * Turns a sound file path into a voice that can be started, stopped and set in volume, or into
 * null. The file and the output device are checked first, then the suffix decides: a wav file must
 * pass a walk through its header and gets a QSoundEffect, while other files go to a QMediaPlayer
 * without a look at their contents. A voice is created with the device that is the default at that
 * moment. Its source is set in the constructor, so starting it later can report the errors known
 * by then.
 */
#include "platform/SoundPlayer.h"

#include "platform/Platform.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QSoundEffect>
#include <QUrl>

namespace quavelin {

SoundPlayer& SoundPlayer::shared() { return Platform::current().service<SoundPlayer>(); }

std::unique_ptr<SoundPlayer> SoundPlayer::makeDefault() { return std::make_unique<QtSoundPlayer>(); }

namespace {

// Each byte passes through uchar first, because a negative char would sign-extend and set the
// higher bits. The bytes 10 01 00 00 in hex give 0x110, which is 272.
quint32 le32(const char* p) { return quint32(uchar(p[0])) | quint32(uchar(p[1])) << 8 | quint32(uchar(p[2])) << 16 | quint32(uchar(p[3])) << 24; }
quint16 le16(const char* p) { return quint16(uchar(p[0]) | uchar(p[1]) << 8); }

// Whether the file is a RIFF WAVE of a sample format the sound effect
// decoder reads (integer PCM, or 32-bit float).
bool isPlayableWav(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The four bytes between the two marks hold the RIFF size, which is not checked.
    const QByteArray head = f.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return false;
    // Walk the chunks to the format chunk; the data chunk must follow somewhere.
    bool formatOk = false;
    // The limit of 64 chunks bounds the walk through a file made of many tiny chunks; reaching it
    // counts as not playable.
    for (int guard = 0; guard < 64; ++guard) {
        const QByteArray chunk = f.read(8);
        if (chunk.size() < 8)
            return false;
        const quint32 size = le32(chunk.constData() + 4);
        if (chunk.startsWith("fmt ")) {
            // The fields used below end at byte 16, so a shorter chunk is refused. Reading at most
            // 40 bytes keeps a huge stated size from causing a huge read.
            const QByteArray fmt = f.read(qMin<qint64>(size, 40));
            if (fmt.size() < 16)
                return false;
            const quint16 tag = le16(fmt.constData());
            const quint16 channels = le16(fmt.constData() + 2);
            const quint16 bits = le16(fmt.constData() + 14);
            // Tag 1 is integer PCM, 3 is float and 0xFFFE is the extensible form, whose sub-format
            // is not examined. Stereo with tag 1 and 16 bits passes; tag 3 with 64 bits does not.
            formatOk = channels >= 1 && channels <= 8 && (((tag == 1 || tag == 0xFFFE) && (bits == 8 || bits == 16 || bits == 24 || bits == 32))
                                                          || (tag == 3 && bits == 32));
            if (!formatOk)
                return false;
            // Goes back to the start of the chunk body and on past its stated size, plus the pad
            // byte that follows an odd size. For size 41, 40 bytes were read, so the position
            // moves back 40 and forward 42.
            if (!f.seek(f.pos() - fmt.size() + size + (size & 1)))
                return false;
        } else if (chunk.startsWith("data")) {
            // A data chunk ahead of the format chunk fails here, because formatOk is still false.
            return formatOk && size > 0;
        } else if (!f.seek(f.pos() + size + (size & 1))) {
            return false;
        }
    }
    return false;
}

class EffectVoice final : public SoundVoice {
public:
    EffectVoice(const QString& path, const QAudioDevice& device) : m_effect(device)
    {
        m_effect.setSource(QUrl::fromLocalFile(path));
    }
    void prepare() override {}
    bool isPlaying() const override { return m_effect.isPlaying(); }
    void stop() override { m_effect.stop(); }
    void setVolume(float v) override { m_effect.setVolume(v); }
    float volume() const override { return m_effect.volume(); }
    bool playFromStart() override
    {
        // A source that is still loading is not an error, so true means that no failure is known
        // yet, not that sound is already heard.
        if (m_effect.status() == QSoundEffect::Error)
            return false;
        m_effect.play();
        return m_effect.status() != QSoundEffect::Error;
    }

private:
    QSoundEffect m_effect;
};

class MediaVoice final : public SoundVoice {
public:
    MediaVoice(const QString& path, const QAudioDevice& device) : m_output(device)
    {
        m_player.setAudioOutput(&m_output);
        m_player.setSource(QUrl::fromLocalFile(path));
    }
    // Stopping puts the position back to the beginning, so a paused or playing voice is reset and
    // a stopped one is left alone.
    void prepare() override
    {
        if (m_player.playbackState() != QMediaPlayer::StoppedState)
            m_player.stop();
    }
    bool isPlaying() const override { return m_player.playbackState() == QMediaPlayer::PlayingState; }
    void stop() override { m_player.stop(); }
    void setVolume(float v) override { m_output.setVolume(v); }
    float volume() const override { return m_output.volume(); }
    bool playFromStart() override
    {
        if (m_player.error() != QMediaPlayer::NoError || m_player.mediaStatus() == QMediaPlayer::InvalidMedia)
            return false;
        m_player.setPosition(0);
        m_player.play();
        return m_player.error() == QMediaPlayer::NoError;
    }

private:
    // Declared before the player, so it is destroyed after it; the player holds a pointer to this
    // output.
    QAudioOutput m_output;
    QMediaPlayer m_player;
};

} // namespace

std::unique_ptr<SoundVoice> QtSoundPlayer::makeVoice(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable() || info.size() == 0)
        return nullptr;
    // Without an output device a voice could never sound.
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return nullptr;
    if (info.suffix().compare(QLatin1String("wav"), Qt::CaseInsensitive) == 0) {
        if (!isPlayableWav(path))
            return nullptr;
        return std::make_unique<EffectVoice>(path, device);
    }
    return std::make_unique<MediaVoice>(path, device);
}

} // namespace quavelin
