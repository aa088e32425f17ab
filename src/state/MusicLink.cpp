/*
 * Holds the active music link in a lazily built, never-destroyed cell that starts as the player's
 * link. setMusicLink swaps it whole, and musicLink returns the cell's current value.
 */
#include "state/MusicLink.hpp"

#include "music/MusicPlayer.hpp"
#include "util/Cell.hpp"

namespace globalstate {

namespace {
util::cell::ValueCell<MusicLink>& current() {
    static util::cell::NeverDestroyed<util::cell::ValueCell<MusicLink>> cell("musicLink", playerMusicLink());
    return *cell;
}

void seekPlayer(std::int32_t ms) { musicplayer::musicSeekMs(ms); }
// These no-op controls serve positionOnlyLink, which keeps only the caller's clock.
void ignoreControl() {}
void ignoreSeek(std::int32_t) {}
}  // namespace

MusicLink playerMusicLink() {
    return MusicLink{&musicplayer::musicPositionMs, &musicplayer::musicPause,
                     &musicplayer::musicPlay, &seekPlayer};
}

MusicLink positionOnlyLink(float (*positionMs)()) {
    return MusicLink{positionMs, &ignoreControl, &ignoreControl, &ignoreSeek};
}

const MusicLink& musicLink() { return current().read(); }

void setMusicLink(const MusicLink& link) { current().replace(link); }

}  // namespace globalstate
