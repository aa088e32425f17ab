// Generates the demo's pictures deterministically: four backgrounds, the two
// title pictures and a saturated texture, written as baseline JPEG.
//
//   imagegen <output directory> <font file>
//
// Every picture depends only on this code (fixed seeds, no clock), so the
// build makes the same files every time.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STB_PERLIN_IMPLEMENTATION
#include <stb_perlin.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include "util/ReplaceFile.hpp"

namespace {

// Linear colour with components nominally in 0..1. Sums can exceed that range, and values are
// clamped only in Image::set.
struct Rgb {
    float r, g, b;
};

// Linear interpolation: t = 0 gives a and t = 1 gives b. t is not clamped, so a caller passing
// more than 1 (the hill shading can) extrapolates past b.
Rgb mixRgb(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb scale(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
Rgb add(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }

float clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }
// Smoothstep: x is first mapped to 0..1 between e0 and e1, then eased, so x halfway between them
// gives 0.5.
float smooth(float e0, float e1, float x) {
    float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

// Hue wraps into [0, 1), so 1.1 acts as 0.1. Each sixth of the hue circle picks which of v, p, q,
// t fill the channels. Example: h = 0.75 gives i = 4 and f = 0.5, so the result is {t, p, v}, a
// violet.
Rgb hsv(float h, float s, float v) {
    h = h - std::floor(h);
    float i = std::floor(h * 6.0f), f = h * 6.0f - i;
    float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (static_cast<int>(i) % 6) {
        case 0: return {v, t, p};
        case 1: return {q, v, p};
        case 2: return {p, v, t};
        case 3: return {p, q, v};
        case 4: return {t, p, v};
        default: return {v, p, q};
    }
}

// stb_perlin fractal noise with lacunarity 2 and gain 0.5: each octave doubles the frequency and
// halves the amplitude of the one before.
float fbm(float x, float y, float z, int octaves) {
    return stb_perlin_fbm_noise3(x, y, z, 2.0f, 0.5f, octaves);
}

// Packed 8-bit RGB, row-major, three bytes per pixel and no row padding. This is the layout handed
// to stbi_write_jpg with 3 components.
struct Image {
    int w, h;
    std::vector<std::uint8_t> px;
    Image(int width, int height) : w(width), h(height), px(static_cast<std::size_t>(width) * height * 3) {}
    // Each channel is clamped before rounding, so overbright sums saturate at 255 instead of
    // wrapping. Example: 0.5 * 255 = 127.5 rounds to 128.
    void set(int x, int y, Rgb c) {
        std::size_t i = (static_cast<std::size_t>(y) * w + x) * 3;
        px[i] = static_cast<std::uint8_t>(std::lround(clamp01(c.r) * 255.0f));
        px[i + 1] = static_cast<std::uint8_t>(std::lround(clamp01(c.g) * 255.0f));
        px[i + 2] = static_cast<std::uint8_t>(std::lround(clamp01(c.b) * 255.0f));
    }
    // Inverse of set, up to the 1/255 quantisation.
    Rgb get(int x, int y) const {
        std::size_t i = (static_cast<std::size_t>(y) * w + x) * 3;
        return {px[i] / 255.0f, px[i + 1] / 255.0f, px[i + 2] / 255.0f};
    }
};

// Fills an image from a function of normalised coordinates: u across 0..1,
// v down 0..1, and a = the aspect ratio (width / height).
Image paint(int w, int h, const std::function<Rgb(float, float, float)>& f) {
    Image img(w, h);
    float aspect = static_cast<float>(w) / static_cast<float>(h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.set(x, y, f((x + 0.5f) / w, (y + 0.5f) / h, aspect));
    return img;
}

// Only the middle 62.5% of a 16:10 picture's height is on screen; fade the
// rest towards a dimmer copy so the content sits inside the visible band.
float bandWeight(float v) { return 0.55f + 0.45f * smooth(0.1875f, 0.26f, v) * (1.0f - smooth(0.74f, 0.8125f, v)); }

Image sunsetHills() {
    return paint(2048, 1280, [](float u, float v, float a) {
        // Sky above, hills below (vv runs upwards).
        float vv = 1.0f - v;
        Rgb sky = mixRgb({0.98f, 0.55f, 0.25f}, {0.22f, 0.12f, 0.45f}, smooth(0.35f, 0.8f, vv));
        // A Gaussian glow centred at u = 0.62, vv = 0.5. The horizontal offset is multiplied by
        // the aspect ratio, so the sun stays round on the wide picture.
        float sun = std::exp(-((u - 0.62f) * (u - 0.62f) * a * a + (vv - 0.5f) * (vv - 0.5f)) * 40.0f);
        sky = add(sky, scale({1.0f, 0.85f, 0.5f}, sun));
        float cloud = fbm(u * 6.0f * a, vv * 6.0f, 1.5f, 5);
        sky = mixRgb(sky, {1.0f, 0.75f, 0.7f}, clamp01(cloud * 0.8f) * smooth(0.45f, 0.8f, vv));
        float hill1 = 0.42f + 0.06f * std::sin(u * 7.0f) + 0.05f * fbm(u * 4.0f, 0.3f, 0.0f, 4);
        float hill2 = 0.34f + 0.05f * std::sin(u * 11.0f + 1.0f) + 0.04f * fbm(u * 9.0f, 1.3f, 0.0f, 4);
        Rgb c = sky;
        // The far hill is drawn first and the near hill second, so the near one covers it. Each
        // darkens with depth below its own ridge.
        if (vv < hill1) c = mixRgb({0.35f, 0.12f, 0.35f}, {0.15f, 0.05f, 0.2f}, (hill1 - vv) * 3.0f);
        if (vv < hill2) c = mixRgb({0.12f, 0.04f, 0.15f}, {0.03f, 0.01f, 0.05f}, (hill2 - vv) * 3.0f);
        return scale(c, bandWeight(v));
    });
}

Image warmClouds() {
    return paint(2048, 1280, [](float u, float v, float a) {
        float x = u * a * 3.0f, y = v * 3.0f;
        float w1 = fbm(x, y, 0.3f, 5);
        // Domain warping: the second noise is sampled at coordinates displaced by the first, which
        // gives the billowing shapes.
        float w2 = fbm(x + 4.0f * w1, y + 4.0f * w1, 2.7f, 5);
        Rgb c = mixRgb({0.55f, 0.08f, 0.12f}, {1.0f, 0.72f, 0.2f}, clamp01(0.5f + w2));
        c = mixRgb(c, {0.15f, 0.05f, 0.35f}, clamp01(-w1 * 1.5f));
        // Raising the 0..1 sine to the 8th power leaves only narrow bright streaks; the noise term
        // bends them.
        float streak = std::pow(0.5f + 0.5f * std::sin((u * 18.0f + w2 * 3.0f)), 8.0f);
        c = add(c, scale({0.9f, 0.6f, 0.3f}, streak * 0.35f));
        return scale(c, bandWeight(v));
    });
}

Image waterCaustics() {
    return paint(2048, 1280, [](float u, float v, float a) {
        float x = (u - 0.5f) * a, y = v - 0.5f;
        float r = std::sqrt(x * x + y * y);
        // Concentric rings around the centre, with their phase pushed about by noise.
        float ripple = 0.5f + 0.5f * std::sin(r * 90.0f - fbm(u * 5.0f, v * 5.0f, 4.0f, 3) * 6.0f);
        float caustic = 0.0f;
        for (int k = 0; k < 3; ++k) {
            float n = fbm(u * a * (4.0f + k * 3.0f), v * (4.0f + k * 3.0f), 7.0f + k, 3);
            // 1 - |n| peaks where the noise crosses zero, and the 12th power narrows those peaks
            // into thin caustic lines. The three octave scales are summed.
            caustic += std::pow(1.0f - std::fabs(n), 12.0f);
        }
        Rgb deep{0.02f, 0.12f, 0.28f}, shallow{0.05f, 0.6f, 0.62f};
        Rgb c = mixRgb(deep, shallow, clamp01(0.3f + ripple * 0.4f - r * 0.5f));
        c = add(c, scale({0.7f, 1.0f, 0.9f}, caustic * 0.45f));
        return scale(c, bandWeight(v));
    });
}

Image bokeh() {
    // Soft discs of light on a dark violet ground; positions from a fixed LCG.
    std::uint32_t s = 12345u;
    // Linear congruential step. The top 24 bits divided by 2^24 give a float in [0, 1).
    auto rnd = [&s]() {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / 16777216.0f;
    };
    struct Disc {
        float x, y, r;
        Rgb c;
    };
    std::vector<Disc> discs;
    for (int i = 0; i < 90; ++i) {
        // y stays in 0.2..0.8, inside the visible band. The radius is 0.02..0.10, and the product
        // of two draws favours small discs.
        float x = rnd(), y = 0.2f + 0.6f * rnd(), r = 0.02f + 0.08f * rnd() * rnd();
        discs.push_back({x, y, r, hsv(0.75f + 0.35f * rnd(), 0.7f, 0.6f + 0.4f * rnd())});
    }
    // discs is captured by reference. That is enough here because paint runs inside this return
    // statement, while discs is still alive.
    return paint(2048, 1280, [&discs](float u, float v, float a) {
        Rgb c = mixRgb({0.08f, 0.02f, 0.12f}, {0.25f, 0.05f, 0.2f}, v);
        for (const Disc& d : discs) {
            float dx = (u - d.x) * a, dy = v - d.y;
            float dist = std::sqrt(dx * dx + dy * dy);
            // Full weight within 85% of the radius, falling to zero at the rim.
            float edge = 1.0f - smooth(d.r * 0.85f, d.r, dist);
            // The added light grows from 0.25 at the centre towards 0.45 at the rim, which
            // brightens each disc's edge.
            if (edge > 0.0f) c = add(c, scale(d.c, edge * (0.25f + 0.2f * dist / d.r)));
        }
        return scale(c, bandWeight(v));
    });
}

Image moire() {
    return paint(2048, 1280, [](float u, float v, float a) {
        float x = (u - 0.5f) * a, y = v - 0.5f;
        float r1 = std::sqrt((x - 0.09f) * (x - 0.09f) + y * y);
        float r2 = std::sqrt((x + 0.09f) * (x + 0.09f) + (y - 0.02f) * (y - 0.02f));
        // Two ring sets with slightly offset centres, multiplied together, produce the
        // interference bands.
        float rings = 0.5f + 0.5f * std::cos(r1 * 420.0f) * std::cos(r2 * 420.0f);
        // y is weighted by 2.5, so the vignette is an ellipse that is wider than tall.
        float vignette = 1.0f - smooth(0.25f, 0.9f, std::sqrt(x * x + y * y * 2.5f));
        Rgb c = mixRgb({0.05f, 0.05f, 0.1f}, hsv(0.55f + r1 * 0.6f, 0.55f, 1.0f), rings);
        return scale(c, (0.25f + 0.75f * vignette) * bandWeight(v));
    });
}

Image saturatedTexture() {
    // A square picture: the aspect argument is ignored and no band weighting is applied.
    return paint(2048, 2048, [](float u, float v, float) {
        float x = u * 5.0f, y = v * 5.0f;
        float w = fbm(x, y, 9.1f, 5);
        float w2 = fbm(x + w * 2.0f, y - w * 2.0f, 3.3f, 4);
        Rgb c = hsv(0.1f + w2 * 0.9f + u * 0.3f, 0.95f, 0.65f + 0.35f * (0.5f + 0.5f * w));
        float vein = std::pow(1.0f - std::fabs(fbm(x * 2.0f, y * 2.0f, 5.5f, 3)), 18.0f);
        return add(c, scale({1.0f, 1.0f, 0.9f}, vein * 0.6f));
    });
}

// A file that cannot be opened yields an empty vector, which titlePicture reports as an unreadable
// font.
std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The title picture: "the tovenquist experience" set in the given font,
// glowing over a dark gradient.
Image titlePicture(const std::string& fontPath) {
    Image img = paint(2048, 1280, [](float u, float v, float a) {
        float x = (u - 0.5f) * a, y = v - 0.5f;
        float glow = std::exp(-(x * x * 1.5f + y * y * 12.0f) * 3.0f);
        float grain = 0.03f * fbm(u * 40.0f, v * 40.0f, 0.5f, 2);
        return add(mixRgb({0.03f, 0.02f, 0.06f}, {0.35f, 0.12f, 0.3f}, glow), {grain, grain, grain});
    });
    std::vector<unsigned char> font = readFile(fontPath);
    stbtt_fontinfo info;
    if (font.empty() || !stbtt_InitFont(&info, font.data(), stbtt_GetFontOffsetForIndex(font.data(), 0))) {
        std::fprintf(stderr, "imagegen: cannot read font %s\n", fontPath.c_str());
        std::exit(1);
    }
    const std::string text = "the tovenquist experience";
    float pixelHeight = 150.0f;
    // Scale from font units to pixels, chosen so that ascent minus descent spans 150 pixels.
    float sc = stbtt_ScaleForPixelHeight(&info, pixelHeight);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    // Measure the line to centre it.
    float width = 0.0f;
    for (std::size_t i = 0; i < text.size(); ++i) {
        int adv = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&info, text[i], &adv, &lsb);
        width += adv * sc;
        if (i + 1 < text.size()) width += sc * stbtt_GetCodepointKernAdvance(&info, text[i], text[i + 1]);
    }
    std::vector<float> coverage(static_cast<std::size_t>(img.w) * img.h, 0.0f);
    float penX = (img.w - width) * 0.5f;
    // descent is negative, so this centres the ascent-to-descent box on h / 2. Example with ascent
    // 115 px and descent -35 px: the baseline is at 640 + 40 = 680, the box spans 565..715, and
    // its middle is 640.
    int baseline = img.h / 2 + static_cast<int>((ascent + descent) * sc * 0.5f);
    for (std::size_t i = 0; i < text.size(); ++i) {
        int gw = 0, gh = 0, xoff = 0, yoff = 0;
        // The fractional part of penX is passed as a subpixel shift and the integer part goes into
        // ox, so glyphs keep their exact spacing.
        unsigned char* bmp = stbtt_GetCodepointBitmapSubpixel(&info, sc, sc, penX - std::floor(penX), 0.0f,
                                                              text[i], &gw, &gh, &xoff, &yoff);
        int ox = static_cast<int>(std::floor(penX)) + xoff, oy = baseline + yoff;
        for (int y = 0; y < gh; ++y)
            for (int x = 0; x < gw; ++x) {
                int px = ox + x, py = oy + y;
                // Glyph pixels outside the image are dropped.
                if (px >= 0 && px < img.w && py >= 0 && py < img.h)
                    coverage[static_cast<std::size_t>(py) * img.w + px] = bmp[y * gw + x] / 255.0f;
            }
        stbtt_FreeBitmap(bmp, nullptr);
        int adv = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&info, text[i], &adv, &lsb);
        penX += adv * sc;
        if (i + 1 < text.size()) penX += sc * stbtt_GetCodepointKernAdvance(&info, text[i], text[i + 1]);
    }
    // A cheap glow: a box blur of the coverage, added under the letters.
    std::vector<float> glow(coverage.size(), 0.0f), tmp(coverage.size(), 0.0f);
    // Box radius of 14 gives a 29-pixel window in each direction.
    const int R = 14;
    for (int y = 0; y < img.h; ++y) {
        float acc = 0.0f;
        // A running sum: starting at x = -R preloads the window, so the first output at x = 0
        // already covers x = 0..R. Pixels beyond the edges count as zero, and the sum is always
        // divided by 29, so the glow fades towards the borders.
        for (int x = -R; x < img.w; ++x) {
            if (x + R < img.w) acc += coverage[static_cast<std::size_t>(y) * img.w + x + R];
            if (x - R - 1 >= 0) acc -= coverage[static_cast<std::size_t>(y) * img.w + x - R - 1];
            if (x >= 0) tmp[static_cast<std::size_t>(y) * img.w + x] = acc / (2 * R + 1);
        }
    }
    // The same running sum down each column of the horizontal result. The two passes together give
    // a 29 by 29 box blur.
    for (int x = 0; x < img.w; ++x) {
        float acc = 0.0f;
        for (int y = -R; y < img.h; ++y) {
            if (y + R < img.h) acc += tmp[static_cast<std::size_t>(y + R) * img.w + x];
            if (y - R - 1 >= 0) acc -= tmp[static_cast<std::size_t>(y - R - 1) * img.w + x];
            if (y >= 0) glow[static_cast<std::size_t>(y) * img.w + x] = acc / (2 * R + 1);
        }
    }
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            std::size_t i = static_cast<std::size_t>(y) * img.w + x;
            Rgb c = img.get(x, y);
            // The glow is added first, then coverage blends towards near-white, so fully covered
            // letter pixels become opaque whatever lies under them.
            c = add(c, scale({0.9f, 0.4f, 0.8f}, glow[i] * 1.4f));
            c = mixRgb(c, {1.0f, 0.96f, 0.9f}, coverage[i]);
            img.set(x, y, c);
        }
    return img;
}

// Write callback for stb_image_write: context is the std::string the encoded bytes are appended
// to.
extern "C" void appendTo(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

// Encoded whole in memory, then replaces the file at path.
void writeJpeg(const std::string& path, const Image& img) {
    std::string jpeg;
    // Quality 92. stbi_write_jpg_to_func returns 0 on failure.
    if (stbi_write_jpg_to_func(appendTo, &jpeg, img.w, img.h, 3, img.px.data(), 92) == 0)
        throw std::runtime_error("cannot encode " + path);
    util::replacefile::replaceFile(path, jpeg);
}

}  // namespace

int main(int argc, char** argv) {
    util::replacefile::removeTemporaryOnSignals();
    if (argc != 3) {
        std::fprintf(stderr, "usage: imagegen <output directory> <font file>\n");
        return 1;
    }
    const std::string dir = argv[1];
    const std::string font = argv[2];
    // One maker per name of TOVEN_PICTURE_NAMES (the build's one list of the
    // pictures), in its order.
    const char* const names[] = {TOVEN_PICTURE_NAMES};
    const std::function<Image()> makers[] = {
        sunsetHills, warmClouds, waterCaustics, bokeh, moire, [&font] { return titlePicture(font); },
        saturatedTexture,
    };
    // Catches a count mismatch at compile time, but not a wrong order.
    static_assert(std::size(names) == std::size(makers), "a maker for every picture");
    // Stops at the first failure with status 1. Pictures written before that one are left in
    // place.
    for (std::size_t i = 0; i < std::size(names); ++i) {
        try {
            writeJpeg(dir + "/" + names[i], makers[i]());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "imagegen: %s\n", e.what());
            return 1;
        }
    }
    return 0;
}
