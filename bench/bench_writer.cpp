// A child for the runner benchmarks: writes records stamped with the monotonic clock, which the
// parent shares, so each record's delivery delay can be told exactly.
//   ps2deck_bench_writer RECORDS    one "T <ns>\n" record at a time, 3 to 23 ms apart
// The gaps follow a fixed pseudo-random sequence, so writes fall anywhere in the reader's
// 30 ms poll and every run is the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace {

std::int64_t NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

int main(int argc, char** argv) {
    const long records = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100;
    std::uint32_t seed = 12345;
    for (long i = 0; i < records; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const long gapUs = 3000 + static_cast<long>((seed >> 8) % 20000);
        usleep(static_cast<useconds_t>(gapUs));
        char line[64];
        const int length =
            std::snprintf(line, sizeof line, "T %lld\n", static_cast<long long>(NowNs()));
        if (write(STDOUT_FILENO, line, static_cast<size_t>(length)) != length) {
            return 1;
        }
    }
    return 0;
}
