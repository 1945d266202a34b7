#pragma once

#include "ui/UISoundFeedback.h"

#include <functional>

namespace quavelin {

// Where the kit's controls send their sound cues: the interface sounds'
// player, unless another player is set (tests record the cues).
namespace KivSoundCue {

void play(UISound sound);

using Player = std::function<void(UISound)>;
// Replaces the player; an empty one restores the interface sounds.
void setPlayer(Player player);

} // namespace KivSoundCue

} // namespace quavelin
