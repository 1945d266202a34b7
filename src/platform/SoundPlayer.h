#pragma once

#include <QString>

#include <memory>

namespace quavelin {

// One prepared player of one sound file. Several voices of the same file
// let a sound overlap itself.
class SoundVoice {
public:
    virtual ~SoundVoice() = default;

    // Readies the voice so that the next start is immediate.
    virtual void prepare() = 0;
    virtual bool isPlaying() const = 0;
    virtual void stop() = 0;
    virtual void setVolume(float volume) = 0;
    virtual float volume() const = 0;
    // Plays from the beginning; false when playback could not start.
    virtual bool playFromStart() = 0;
};

// Makes voices for short sound files (WAV, MP3). Main thread only.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;

    static SoundPlayer& shared();
    static std::unique_ptr<SoundPlayer> makeDefault();

    // A voice for the file, or null when the file cannot be played (also
    // when there is no sound output at all).
    virtual std::unique_ptr<SoundVoice> makeVoice(const QString& path) = 0;
};

// Qt Multimedia: WAV through sound effects (decoded once, shared by all
// voices of a file), other formats through a media player.
class QtSoundPlayer final : public SoundPlayer {
public:
    std::unique_ptr<SoundVoice> makeVoice(const QString& path) override;
};

} // namespace quavelin
