// The ring overlay: scrolling colour rings flashing on sixteenth-note hits.
#pragma once

namespace demo::ringoverlay {

struct RingParams {
    float p;       // position in the bar, in sixteenth notes
    float hit;     // the latest hit at or before p
    int count;     // how many hits have passed in this bar
    float alpha;
    float offset;
};

RingParams ringParams(float tMain);

void renderLightmapScene(float tMain);

}  // namespace demo::ringoverlay
