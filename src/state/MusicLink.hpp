// The global state's link to the music: the clock it reads and the controls
// it uses. By default it is the music player; tests and tools can put their
// own clock in its place.
#pragma once

#include <cstdint>

namespace globalstate {

struct MusicLink {
    float (*positionMs)();              // the music position in milliseconds
    void (*pause)();                    // pauses playback
    void (*play)();                     // starts or resumes playback
    void (*seekMs)(std::int32_t ms);    // moves the playback position
};

// The music player's own operations.
MusicLink playerMusicLink();

// A link whose clock is positionMs and whose controls do nothing: for tools
// and tests that set the music position themselves.
MusicLink positionOnlyLink(float (*positionMs)());

// The link in use (initially the player's).
const MusicLink& musicLink();
void setMusicLink(const MusicLink& link);

}  // namespace globalstate
