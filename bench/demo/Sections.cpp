// The demo's frame rate per section of its timeline, each measurement beside
// the baseline's at the same draw count and size, in one process.
//
//   demo_sections WIDTH HEIGHT FRAMES ROUNDS [SECTION...]
//
// A window of WIDTH x HEIGHT (the X screen's size: the demo runs full screen)
// and the demo's own start-up steps but the music: the pack beside the
// program, the noise tables, the pictures, render targets, growing structures
// and shader programs. The music position comes from the benchmark through
// the global state's music link. Then, for each section (all of them, or the
// ones named), one uncounted round
// and ROUNDS counted rounds of three runs of FRAMES frames each:
//
//   demo   the demo's frame at FRAMES music positions over the section: bursts
//          of 8 frames 1/60 s apart (the demo keeps some work for the frames
//          of one beat), the bursts spread evenly (the framework's display
//          callback, the demo's frame entry);
//   plain  per frame, the baseline's passes (BaselinePasses.hpp) at the draw
//          count of the demo's frame at the same position, from a source
//          picture of the picture size;
//   alike  the same from a source picture of the size of the demo's
//          pictures, minified as the demo's scenes minify theirs.
//
// A counted run draws its FRAMES frames again, as often as needed for it to
// last at least 0.5 s. Each counted run prints one line
//
//   run SECTION ROUND KIND FRAMES WALL_S THREAD_CPU_S PROCESS_CPU_S WAITS
//
// (wall time from the start of its first frame to the start of the frame
// after its last, CPU time of the program's own thread and of the whole
// process over the same frames, and the times the program's own thread
// gave up the processor to wait, for the renderer's threads mostly; the
// frames include their buffer swaps).
// The program ends through the framework's quit flag after the last run.

#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "BaselinePasses.hpp"
#include "demo/Demo.hpp"
#include "demo/FrameDriver.hpp"
#include "demo/Timeline.hpp"
#include "files/Packed.hpp"
#include "framework/Base.hpp"
#include "music/DemoClock.hpp"
#include "state/MusicLink.hpp"
#include "util/Failure.hpp"
#include "util/Noise.hpp"

namespace {

namespace base = framework::opengl::base;
namespace framedriver = demo::framedriver;
namespace timeline = demo::timeline;
using benchbaseline::Draws;

// Music positions: the title from beat zero, the main part by its beats,
// the last section up to the position above which the demo quits.
constexpr double startMs = democlock::demoStartOffsetMs;
constexpr double mainStartMs = startMs + democlock::titleLengthMs;
constexpr double beatMs = double{democlock::msPerMinute} / democlock::demoTempoBpm;
constexpr double endMs = startMs + framedriver::quitThresholdMs;

// The shortest counted run: a run goes through its positions again until it
// has lasted this long, so that fast sections are timed over enough frames.
constexpr double minRunSeconds = 0.5;

// Frames per burst, and the music time between the frames of a burst.
constexpr int burstFrames = 8;
constexpr double frameStepMs = 1000.0 / 60.0;

struct Section {
    const char* name;
    double fromMs, toMs;
};

double mainBeatMs(double beat) { return mainStartMs + beat * beatMs; }

const std::vector<Section>& sections() {
    static const std::vector<Section> list = {
        {"title", startMs, mainStartMs},
        {"main-0-95", mainBeatMs(0), mainBeatMs(96)},
        {"main-96-159", mainBeatMs(96), mainBeatMs(160)},
        {"main-160-223", mainBeatMs(160), mainBeatMs(224)},
        {"main-224-287", mainBeatMs(224), mainBeatMs(288)},
        {"main-288-323", mainBeatMs(288), mainBeatMs(324)},
        {"main-324-end", mainBeatMs(324), endMs},
    };
    return list;
}

// The full-screen draws of the demo's frame at a music position: the
// passes of the post-processing list (the growing scene is a perspective
// scene, not a full-screen draw) and the overlays over the window's picture
// (fades, the textured overlay, the colour rings). The title is one pass.
Draws drawsAt(float ms) {
    if (framedriver::showsTitle(ms)) return {1, 0};
    const timeline::MainClock c = timeline::mainClock(ms);
    Draws d;
    for (timeline::Step s : timeline::renderListFor(c))
        if (s != timeline::Step::Growing) ++d.passes;
    if (d.passes == 0) return d;
    if (timeline::fadeFor(c).kind != timeline::FadeKind::None) ++d.overlays;
    if (timeline::ringsShown(c)) ++d.overlays;
    if (timeline::misztikumShown(c)) ++d.overlays;
    return d;
}

enum class Kind { Demo, Plain, Alike };
const char* kindName(Kind k) { return k == Kind::Demo ? "demo" : k == Kind::Plain ? "plain" : "alike"; }

struct Run {
    std::size_t section;
    int round;  // -1: uncounted
    Kind kind;
    std::vector<float> positions;
    std::vector<Draws> draws;  // the baseline's draw counts at the positions
};

struct Stamp {
    double wall, thread, process;
    long waits;  // voluntary context switches of the program's own thread
};

double clockSeconds(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

long ownThreadWaits() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

Stamp stampNow() {
    return {clockSeconds(CLOCK_MONOTONIC), clockSeconds(CLOCK_THREAD_CPUTIME_ID), clockSeconds(CLOCK_PROCESS_CPUTIME_ID),
            ownThreadWaits()};
}

struct Bench {
    int width = 0, height = 0, frames = 0, rounds = 0;
    std::vector<Run> runs;
    std::size_t run = 0;
    std::size_t frame = 0;
    Stamp start{};
    float position = 0.0f;
    std::optional<benchbaseline::PassTargets> targets;
};

// The one main thread's state; never destroyed.
Bench* bench = nullptr;

float benchPosition() { return bench->position; }

[[noreturn]] void usage(const char* why) {
    std::fprintf(stderr, "demo_sections: %s\nusage: demo_sections WIDTH HEIGHT FRAMES ROUNDS [SECTION...]\n", why);
    std::exit(2);
}

int positiveArgument(const char* text, const char* what) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (*end || v < 1 || v > 100000) usage((std::string(what) + " must be a whole number from 1 to 100000").c_str());
    return static_cast<int>(v);
}

std::vector<Run> planRuns(int frames, int rounds, const std::vector<std::string>& only) {
    std::vector<Run> runs;
    for (std::size_t s = 0; s < sections().size(); ++s) {
        const Section& sec = sections()[s];
        bool wanted = only.empty();
        for (const std::string& name : only) wanted = wanted || name == sec.name;
        if (!wanted) continue;
        std::vector<float> positions;
        // Bursts of consecutive frames, as the demo draws them at 60 frames a
        // second, spread evenly over the section; the last burst may be short.
        const int bursts = (frames + burstFrames - 1) / burstFrames;
        for (int i = 0; i < frames; ++i) {
            const double burstStart = sec.fromMs + (sec.toMs - sec.fromMs - burstFrames * frameStepMs) *
                                                       (i / burstFrames + 0.5) / bursts;
            positions.push_back(static_cast<float>(burstStart + (i % burstFrames) * frameStepMs));
        }
        std::vector<Draws> draws;
        for (float ms : positions) draws.push_back(drawsAt(ms));
        for (int r = -1; r < rounds; ++r)
            for (Kind k : {Kind::Demo, Kind::Plain, Kind::Alike}) runs.push_back({s, r, k, positions, draws});
    }
    return runs;
}

void initSections() {
    files::packed::initPackedFiles();
    noise::initNoise();
    globalstate::setMusicLink(globalstate::positionOnlyLink(benchPosition));
    demo::setupGraphics();
    bench->targets = benchbaseline::makePassTargets();
    std::printf("sections picture %dx%d frames %d rounds %d\n", bench->targets->picture.width,
                bench->targets->picture.height, bench->frames, bench->rounds);
    std::fflush(stdout);
}

void drawFrameOf(const Run& r, std::size_t i) {
    if (r.kind == Kind::Demo) {
        bench->position = r.positions[i];
        framedriver::demoFrame();
        return;
    }
    benchbaseline::drawPasses(*bench->targets, r.draws[i],
                              r.kind == Kind::Alike ? benchbaseline::Source::DemoSized
                                                    : benchbaseline::Source::WindowSized);
}

void sectionsFrame() {
    Bench& b = *bench;
    if (b.run >= b.runs.size()) return;
    const Stamp now = stampNow();
    if (b.frame == 0) b.start = now;
    const Run& current = b.runs[b.run];
    const bool cycleDone = b.frame > 0 && b.frame % current.positions.size() == 0;
    if (cycleDone && (current.round < 0 || now.wall - b.start.wall >= minRunSeconds)) {
        const Run& done = current;
        if (done.round >= 0) {
            std::printf("run %s %d %s %zu %.6f %.6f %.6f %ld\n", sections()[done.section].name, done.round,
                        kindName(done.kind), b.frame, now.wall - b.start.wall, now.thread - b.start.thread,
                        now.process - b.start.process, now.waits - b.start.waits);
            std::fflush(stdout);
        }
        ++b.run;
        b.frame = 0;
        b.start = now;
        if (b.run >= b.runs.size()) {
            base::requestQuit();
            return;
        }
    }
    const Run& next = b.runs[b.run];
    drawFrameOf(next, b.frame % next.positions.size());
    ++b.frame;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) usage("too few arguments");
    bench = new Bench();
    bench->width = positiveArgument(argv[1], "WIDTH");
    bench->height = positiveArgument(argv[2], "HEIGHT");
    bench->frames = positiveArgument(argv[3], "FRAMES");
    bench->rounds = positiveArgument(argv[4], "ROUNDS");
    std::vector<std::string> only(argv + 5, argv + argc);
    for (const std::string& name : only) {
        bool known = false;
        for (const Section& s : sections()) known = known || name == s.name;
        if (!known) {
            std::string names;
            for (const Section& s : sections()) names += std::string(names.empty() ? "" : ", ") + s.name;
            usage(("unknown section " + name + "; sections: " + names).c_str());
        }
    }
    bench->runs = planRuns(bench->frames, bench->rounds, only);
    return failure::guardMain(argc, argv, [] {
        base::runFramework(base::Size{bench->width, bench->height}, "demo sections", initSections, sectionsFrame);
        return 0;
    });
}
