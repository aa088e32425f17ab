#include "state/MusicLink.hpp"

#include "music/MusicPlayer.hpp"

namespace globalstate {

namespace {
MusicLink& current() {
    static auto* link = new MusicLink(playerMusicLink());
    return *link;
}

void seekPlayer(std::int32_t ms) { musicplayer::musicSeekMs(ms); }
}  // namespace

MusicLink playerMusicLink() {
    return MusicLink{&musicplayer::musicPositionMs, &musicplayer::musicPause,
                     &musicplayer::musicPlay, &seekPlayer};
}

const MusicLink& musicLink() { return current(); }

void setMusicLink(const MusicLink& link) { current() = link; }

}  // namespace globalstate
