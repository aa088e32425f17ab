// A preloadable shim that stamps every buffer swap of the process it is loaded
// into: on each glXSwapBuffers it calls the real function, then appends the
// CLOCK_MONOTONIC time in nanoseconds (8 bytes, native order) to the file
// named by TOVEN_FRAME_CLOCK_FILE. One write per frame, so nothing is lost
// when the process is stopped by a signal. The program itself is unchanged.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>

namespace {

using SwapFn = void (*)(void*, unsigned long);

SwapFn realSwap() {
    static SwapFn fn = reinterpret_cast<SwapFn>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    return fn;
}

int stampFile() {
    static int fd = [] {
        const char* path = std::getenv("TOVEN_FRAME_CLOCK_FILE");
        if (!path || !*path) return -1;
        return open(path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    }();
    return fd;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void glXSwapBuffers(void* display, unsigned long drawable) {
    SwapFn fn = realSwap();
    if (fn) fn(display, drawable);
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const std::int64_t ns = static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    if (int fd = stampFile(); fd >= 0) {
        ssize_t written = write(fd, &ns, sizeof ns);
        (void)written;
    }
}
