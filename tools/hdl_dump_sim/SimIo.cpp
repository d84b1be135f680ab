/*
 * Supplies output, sleeping and SIGINT handling on top of plain system calls. The signal handler
 * and the rest share three globals: the flag, the echo text and its length. catchInterrupt
 * installs the handler, sleepFor and interrupted then watch the flag, and sleepThrough ignores it
 * until the time is over. The flag is never cleared, so one Ctrl+C counts for the rest of the run.
 */
#include "SimIo.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace sim {

namespace {

volatile std::sig_atomic_t gInterrupted = 0;
char gEcho[8] = {};
volatile std::sig_atomic_t gEchoLength = 0;

// Only the first SIGINT prints the echo; later ones just set the flag again. Without a call of
// echoInterrupt the length is 0 and nothing is printed.
extern "C" void onInterrupt(int) {
    const bool first = gInterrupted == 0;
    gInterrupted = 1;
    if (first && gEchoLength > 0) {
        // write() is safe in a handler; a short write is of no matter to a console text.
        [[maybe_unused]] const ssize_t n = write(2, gEcho, static_cast<size_t>(gEchoLength));
    }
}

// Length of the valid UTF-8 sequence starting at s[i], or 0 when it is not one.
std::size_t utf8Length(const std::string& s, std::size_t i) {
    // The lead byte sets length, smallest value and first bits. For e2 82 ac the value grows from
    // 2 to 0x82 to 0x20ac, which is at least 0x800, so the result is 3.
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t length = 0;
    unsigned minimum = 0;
    unsigned value = 0;
    if (c >= 0xc2 && c <= 0xdf) {
        length = 2;
        minimum = 0x80;
        value = c & 0x1fu;
    } else if (c >= 0xe0 && c <= 0xef) {
        length = 3;
        minimum = 0x800;
        value = c & 0x0fu;
    } else if (c >= 0xf0 && c <= 0xf4) {
        length = 4;
        minimum = 0x10000;
        value = c & 0x07u;
    } else {
        return 0;
    }
    if (i + length > s.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(s[i + k]);
        if ((next & 0xc0u) != 0x80u) {
            return 0;
        }
        value = (value << 6) | (next & 0x3fu);
    }
    // Refuses overlong forms such as e0 80 80 (value 0, below 0x800), surrogates, and values past
    // the last code point such as f4 90 80 80.
    if (value < minimum || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) {
        return 0;
    }
    return length;
}

} // namespace

// Goes on after a short write and retries after EINTR, which the handler can cause because it is
// installed without SA_RESTART. Empty text succeeds without a write.
bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void catchInterrupt() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a sleep must wake at once when Ctrl+C arrives.
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
}

void echoInterrupt(const std::string& text) {
    // Longer text is cut to the 8 bytes the handler's buffer holds.
    const std::size_t length = std::min(text.size(), sizeof gEcho);
    std::memcpy(gEcho, text.data(), length);
    gEchoLength = static_cast<std::sig_atomic_t>(length);
}

void sleepThrough(double seconds) {
    timespec request{};
    // Splits into whole seconds and nanoseconds: 1.25 becomes 1 s and 250,000,000 ns. nanosleep
    // then stores the unslept rest in the same struct for the next round.
    request.tv_sec = static_cast<time_t>(seconds);
    request.tv_nsec = static_cast<long>((seconds - static_cast<double>(request.tv_sec)) * 1e9);
    // Ctrl+C wakes nanosleep early; the rest of the time is slept all the same.
    while (nanosleep(&request, &request) != 0 && errno == EINTR) {
    }
}

void ignoreInterrupt() {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

bool interrupted() {
    return gInterrupted != 0;
}

bool sleepFor(double seconds) {
    // A signal that lands between the flag test and nanosleep wakes nothing, so the short step
    // limits the delay to about 0.01 s.
    constexpr double kStep = 0.01;
    while (seconds > 0 && !interrupted()) {
        const double step = seconds < kStep ? seconds : kStep;
        timespec request{};
        request.tv_sec = static_cast<time_t>(step);
        request.tv_nsec = static_cast<long>((step - static_cast<double>(request.tv_sec)) * 1e9);
        // An EINTR return ends this step early; the loop then sees the flag.
        nanosleep(&request, nullptr);
        seconds -= step;
    }
    return !interrupted();
}

std::string jsonArray(const std::vector<std::string>& args) {
    std::string out = "[";
    for (std::size_t a = 0; a < args.size(); ++a) {
        if (a > 0) {
            out += ",";
        }
        out += '"';
        const std::string& s = args[a];
        for (std::size_t i = 0; i < s.size();) {
            const auto c = static_cast<unsigned char>(s[i]);
            if (c == '"' || c == '\\') {
                out += '\\';
                out += static_cast<char>(c);
                ++i;
            } else if (c >= 0x20 && c < 0x80) {
                out += static_cast<char>(c);
                ++i;
            } else if (const std::size_t length = c >= 0x80 ? utf8Length(s, i) : 0) {
                out += s.substr(i, length);
                i += length;
            } else {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                out += escape;
                ++i;
            }
        }
        out += '"';
    }
    return out + "]";
}

void appendLine(const std::string& path, const std::string& line) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        return;
    }
    // Line and LF are joined first so that they go out in one write call. A log that cannot be
    // opened is passed over silently.
    writeAll(fd, line + "\n");
    close(fd);
}

} // namespace sim
