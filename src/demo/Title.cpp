#include "demo/Title.hpp"

#include <cmath>

namespace demo::title {

TitleParams titleParams(float d) {
    bool first = d < halfLengthMs;
    float dp = first ? d : d - halfLengthMs;
    float x = dp / halfLengthMs;
    return {first ? "moire_tempfix.jpg" : "toven_final.jpg", 0.0f, x * 1.25f,
            std::fabs(std::sin(x * 50.265484f))};
}

}  // namespace demo::title
