// The heaviest screen patterns, the 47 x 47 square grid (one GL_QUADS
// primitive of 8836 vertices) and the 16 x 16 disk grid (256 fans of 34
// vertices), each drawn as the program draws it, next to a baseline that
// hands the same vertices and colours to GL from arrays prepared once. Every
// iteration ends with glFinish, into a 1280 x 800 offscreen target.
// bench/patterns.sh prints the ratios. Needs an X display.
#include "effects/PaletteGrids.hpp"
#include "effects/SquareGrids.hpp"
#include "util/Noise.hpp"

#include <epoxy/gl.h>

#include <GL/freeglut.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The size of the offscreen target that every benchmark draws into. It is independent of the small
// GLUT window.
constexpr int width = 1280;
constexpr int height = 800;

// The GLUT window only supplies a GL context. Drawing goes to a framebuffer object with an RGBA8
// renderbuffer, which stays bound for the whole process. The orthographic projection maps the
// patterns' coordinates from -1 to 1 onto the whole target.
void setUpGl() {
    int argc = 1;
    char name[] = "bench_patterns";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA);
    glutInitWindowPosition(0, 0);
    glutInitWindowSize(64, 64);
    glutCreateWindow("bench_patterns");
    GLuint fbo = 0, colour = 0;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1.0, 1.0, -1.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}

// The geometry of a grid with one colour per vertex, for the array baseline.
struct Prepared {
    std::vector<screenpatterns::Vec2> vertices;
    std::vector<screenpatterns::Vec3> colours;
};

// The geometry keeps one colour per shape, while glColorPointer needs one per vertex, so each
// colour is repeated verticesPerShape times. For the square grid, 47 x 47 = 2209 shapes with 4
// vertices each give 8836 vertices and 8836 colours.
Prepared prepare(const shapegrids::ShapeGridGeometry& g) {
    Prepared p{g.shapes.vertices, {}};
    for (const auto& c : g.shapes.colours) p.colours.insert(p.colours.end(), g.shapes.verticesPerShape, c);
    return p;
}

// The phase moves by 0.01 per iteration, so each timed draw gets a freshly built grid, as an
// animated frame would.
void BM_SquareGrid47(benchmark::State& state) {
    float phase = 0.0f;
    for (auto _ : state) {
        squaregrids::drawSquareGrid47(phase);
        glFinish();
        phase += 0.01f;
    }
    state.counters["vertices"] = 47.0 * 47.0 * 4.0;
}

// The pattern's own work without GL: building the grid and its geometry.
void BM_SquareGrid47Geometry(benchmark::State& state) {
    float phase = 0.0f;
    for (auto _ : state) {
        auto g = shapegrids::smallShapesGeometry(shapegrids::SmallShape::SmallSquare, squaregrids::squareGrid47(phase));
        benchmark::DoNotOptimize(g.shapes.vertices.data());
        phase += 0.01f;
    }
}

// The geometry is built once at phase 0, and the array pointers are set before the loop. The timed
// loop therefore holds only the draw call and glFinish.
void BM_SquareGrid47Baseline(benchmark::State& state) {
    const Prepared p =
        prepare(shapegrids::smallShapesGeometry(shapegrids::SmallShape::SmallSquare, squaregrids::squareGrid47(0.0f)));
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, p.vertices.data());
    glColorPointer(3, GL_FLOAT, 0, p.colours.data());
    for (auto _ : state) {
        glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(p.vertices.size()));
        glFinish();
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    state.counters["vertices"] = static_cast<double>(p.vertices.size());
}

// The disk grid is drawn with a fixed argument of 0.9, so every iteration draws the same grid.
void BM_DiskGrid16(benchmark::State& state) {
    for (auto _ : state) {
        palettegrids::drawDiskGrid16(0.9f);
        glFinish();
    }
    state.counters["vertices"] = 256.0 * 34.0;
}

void BM_DiskGrid16Geometry(benchmark::State& state) {
    for (auto _ : state) {
        auto g = shapegrids::smallShapesGeometry(shapegrids::SmallShape::SmallDisk, palettegrids::diskGrid16(0.9f));
        benchmark::DoNotOptimize(g.shapes.vertices.data());
    }
}

// The fan table relies on each disk's 34 vertices lying together in order. Fan k starts at 34 * k,
// so the last fan starts at 8670 and the 256 fans cover 8704 vertices.
void BM_DiskGrid16Baseline(benchmark::State& state) {
    const Prepared p = prepare(shapegrids::smallShapesGeometry(shapegrids::SmallShape::SmallDisk, palettegrids::diskGrid16(0.9f)));
    std::vector<GLint> firsts;
    std::vector<GLsizei> counts;
    for (GLint k = 0; k < 256; ++k) {
        firsts.push_back(34 * k);
        counts.push_back(34);
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, p.vertices.data());
    glColorPointer(3, GL_FLOAT, 0, p.colours.data());
    for (auto _ : state) {
        // All 256 fans are submitted in one call from the prepared arrays.
        glMultiDrawArrays(GL_TRIANGLE_FAN, firsts.data(), counts.data(), 256);
        glFinish();
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    state.counters["vertices"] = static_cast<double>(p.vertices.size());
}

}  // namespace

BENCHMARK(BM_SquareGrid47)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SquareGrid47Geometry)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SquareGrid47Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DiskGrid16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DiskGrid16Geometry)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DiskGrid16Baseline)->Unit(benchmark::kMicrosecond);

// The display is checked before setUpGl, which opens the GLUT window. GL is set up before
// benchmark::Initialize, so every benchmark finds a context and the offscreen target already
// bound.
int main(int argc, char** argv) {
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "bench_patterns needs an X display (bench/patterns.sh starts Xvfb)\n");
        return 1;
    }
    noise::initNoise();
    setUpGl();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
