// The whole-demo benchmark's baseline: the framework's own full-screen window
// and frame loop drawing nothing but plain full-screen textured passes
// (BaselinePasses.hpp) from a source picture of the picture size.
//
//   demo_baseline SECONDS WARMUP L:O [L:O ...]
//
// Each L:O is one phase, frames of L passes and O overlays. After WARMUP
// seconds a phase counts its frames for SECONDS seconds and prints one line:
//
//   baseline L O FRAMES SECONDS FROM_NS TO_NS
//
// (SECONDS of the counted frames, from the first counted frame's start to
// the start of the frame after the last; FROM_NS and TO_NS the same two
// moments on the monotonic clock, in nanoseconds). Then the next phase; after
// the last (and a quarter second more of it, uncounted) the program quits
// through the framework's quit flag.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "BaselinePasses.hpp"
#include "framework/Base.hpp"
#include "util/Failure.hpp"

namespace {

namespace base = framework::opengl::base;
using Clock = std::chrono::steady_clock;

struct Phase {
    int passes = 0;
    int overlays = 0;
};

struct Plan {
    double seconds = 2.0;
    double warmup = 0.5;
    std::vector<Phase> phases;
};

// Long-lived state of the one main thread; never destroyed.
Plan* plan = nullptr;
benchbaseline::PassTargets* targets = nullptr;

[[noreturn]] void usage(const char* why) {
    std::fprintf(stderr, "demo_baseline: %s\nusage: demo_baseline SECONDS WARMUP L:O [L:O ...]\n", why);
    std::exit(2);
}

Plan parsePlan(int argc, char** argv) {
    if (argc < 4) usage("too few arguments");
    Plan p;
    char* end = nullptr;
    p.seconds = std::strtod(argv[1], &end);
    if (*end || !(p.seconds > 0.0)) usage("SECONDS must be a positive number");
    p.warmup = std::strtod(argv[2], &end);
    if (*end || !(p.warmup >= 0.0)) usage("WARMUP must be a number of at least 0");
    for (int i = 3; i < argc; ++i) {
        Phase ph;
        int used = 0;
        if (std::sscanf(argv[i], "%d:%d%n", &ph.passes, &ph.overlays, &used) != 2 || argv[i][used] != '\0' ||
            ph.passes < 0 || ph.overlays < 0 || ph.passes > 64 || ph.overlays > 64)
            usage("a phase must be L:O with 0 <= L, O <= 64");
        p.phases.push_back(ph);
    }
    return p;
}

void initBaseline() {
    targets = new benchbaseline::PassTargets(benchbaseline::makePassTargets());
    std::printf("baseline picture %dx%d\n", targets->picture.width, targets->picture.height);
    std::fflush(stdout);
}

void drawFrame(const Phase& phase) {
    benchbaseline::drawPasses(*targets, {phase.passes, phase.overlays}, benchbaseline::Source::WindowSized);
}

void baselineFrame() {
    static std::size_t index = 0;
    static Clock::time_point phaseStart = Clock::now();
    static Clock::time_point countStart{};
    static long counted = -1;  // -1: warming up
    static std::optional<Clock::time_point> lingerUntil;
    const Clock::time_point now = Clock::now();
    if (lingerUntil) {
        if (now >= *lingerUntil) {
            base::requestQuit();
            return;
        }
        drawFrame(plan->phases.back());
        return;
    }
    const double sincePhase = std::chrono::duration<double>(now - phaseStart).count();
    if (counted < 0 && sincePhase >= plan->warmup) {
        counted = 0;
        countStart = now;
    }
    if (counted >= 0) {
        const double measured = std::chrono::duration<double>(now - countStart).count();
        if (measured >= plan->seconds && counted > 0) {
            const Phase& done = plan->phases[index];
            auto ns = [](Clock::time_point t) {
                return static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count());
            };
            std::printf("baseline %d %d %ld %.6f %lld %lld\n", done.passes, done.overlays, counted, measured,
                        ns(countStart), ns(now));
            std::fflush(stdout);
            ++index;
            counted = -1;
            phaseStart = now;
            if (index >= plan->phases.size()) {
                // A short uncounted tail on the last phase, so that an
                // observer sampling this process still sees it at the
                // moment the last phase ended.
                lingerUntil = now + std::chrono::milliseconds(250);
                drawFrame(plan->phases.back());
                return;
            }
        } else {
            ++counted;
        }
    }
    drawFrame(plan->phases[index]);
}

}  // namespace

int main(int argc, char** argv) {
    plan = new Plan(parsePlan(argc, argv));
    return failure::guardMain(argc, argv, [] {
        base::runFramework(std::nullopt, "demo baseline", initBaseline, baselineFrame);
        return 0;
    });
}
