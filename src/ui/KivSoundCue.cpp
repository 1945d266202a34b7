/*
 * Sends each sound cue to the player given to setPlayer, or to the shared UISoundFeedback while
 * none is set.
 */
#include "ui/KivSoundCue.h"

namespace quavelin::KivSoundCue {

namespace {
Player& player()
{
    static Player p;
    return p;
}
} // namespace

void play(UISound sound)
{
    if (const Player& p = player())
        p(sound);
    else
        UISoundFeedback::shared().play(sound);
}

void setPlayer(Player p) { player() = std::move(p); }

} // namespace quavelin::KivSoundCue
