#pragma once

#include "platform/SoundPlayer.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <vector>

namespace quavelin {

// Records every voice it made and every start, with the volume it had. A
// started voice plays until the test calls finish() on it.
class FakeSoundPlayer final : public SoundPlayer {
public:
    struct Voice;
    struct Start {
        QString path;
        float volume;
        Voice* voice;
        bool started;
    };

    struct Voice final : SoundVoice {
        Voice(FakeSoundPlayer& o, QString p) : owner(o), path(std::move(p)) {}
        void prepare() override { ++prepares; }
        bool isPlaying() const override { return playing; }
        void stop() override
        {
            playing = false;
            ++stops;
        }
        void setVolume(float v) override { vol = v; }
        float volume() const override { return vol; }
        bool playFromStart() override
        {
            const bool ok = !owner.failingStarts.contains(path);
            playing = ok;
            owner.starts.push_back({path, vol, this, ok});
            return ok;
        }
        void finish() { playing = false; }

        FakeSoundPlayer& owner;
        QString path;
        float vol = 1.0f;
        bool playing = false;
        int prepares = 0;
        int stops = 0;
    };

    std::unique_ptr<SoundVoice> makeVoice(const QString& path) override
    {
        requested << path;
        if (unplayable.contains(path))
            return nullptr;
        if (voiceLimit.contains(path) && voiceLimit[path] <= int(voicesOf(path).size()))
            return nullptr;
        auto v = std::make_unique<Voice>(*this, path);
        voices.push_back(v.get());
        return v;
    }

    std::vector<Voice*> voicesOf(const QString& path) const
    {
        std::vector<Voice*> out;
        for (Voice* v : voices)
            if (v->path == path)
                out.push_back(v);
        return out;
    }

    // Paths for which no voice can be made.
    QSet<QString> unplayable;
    // At most this many voices of the path can be made.
    QHash<QString, int> voiceLimit;
    // Paths whose voices fail to start.
    QSet<QString> failingStarts;

    QStringList requested;
    std::vector<Voice*> voices; // owned by whoever took them
    std::vector<Start> starts;
};

} // namespace quavelin
