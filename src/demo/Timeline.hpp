// The main part: the render list chosen by beat, the overlays and the fades.
#pragma once

#include <cstdint>
#include <vector>

namespace demo::timeline {

// The main-part clock of one frame.
struct MainClock {
    float e;           // main-part time in ms: (ms - 2000) - 13913.0439
    float b;           // main-part beat: 0.001 * e / 0.43478259
    std::int32_t n;    // floor(b)
    std::int32_t bar;  // floor(b / 4) mod 8 (floored)
};

MainClock mainClock(float ms);

enum class Step { VideoFilter, AlphaMultiply, Rainbow, Growing, Noise };

// The render list of the frame at beat b; empty from beat 324 on.
std::vector<Step> renderListFor(const MainClock& c);

struct RainbowParams {
    float cx, cy, power;
};
RainbowParams rainbowParams(float b);

bool ringsShown(const MainClock& c);
bool misztikumShown(const MainClock& c);

enum class FadeKind { None, Black, White };
struct Fade {
    FadeKind kind;
    float alpha;
};
Fade fadeFor(const MainClock& c);

// One main-part frame.
void renderMainPart();
void drawBlackFade(float alpha);
void drawWhiteFlash(float alpha);

}  // namespace demo::timeline
