// A child process for the runner's tests. Its arguments are steps, run in order:
//   out TEXT     write TEXT to stdout (escapes \n \r \t \\ \xHH), flushed at once
//   err TEXT     the same to stderr
//   bytes N      write N bytes of the pattern "abc...xyz0123456789\n" repeated
//   sleep MS     sleep; a trapped signal that arrives meanwhile is reported and ends the child
//   readline     copy one line of stdin (with its line end) to stdout
//   argv         print every argument of this child, one per line, and end (so the
//                arguments after it can be anything)
//   cwd          print the current directory
//   exit CODE    end with that exit code
//   ignore-int / ignore-term   ignore SIGINT / SIGTERM
//   trap-int / trap-term       on SIGINT / SIGTERM print "SIGINT" / "SIGTERM" and exit 0
//   close-out    close stdout and stderr and keep going
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

namespace {

volatile std::sig_atomic_t trappedSignal = 0;

extern "C" void onTrappedSignal(int signal) {
    trappedSignal = signal;
}

void writeTo(std::FILE* stream, const std::string& bytes) {
    if (stream == nullptr) {
        return;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
}

std::string unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        switch (c) {
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'x':
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
            break;
        default:
            out += c;
        }
    }
    return out;
}

void reportTrappedSignal() {
    if (trappedSignal == 0) {
        return;
    }
    writeTo(stdout, trappedSignal == SIGINT ? "SIGINT\n" : "SIGTERM\n");
    std::exit(0);
}

void sleepMs(long ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        reportTrappedSignal();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    reportTrappedSignal();
}

} // namespace

int main(int argc, char** argv) {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    for (int i = 1; i < argc; ++i) {
        const std::string step = argv[i];
        const std::string value = i + 1 < argc ? argv[i + 1] : "";
        if (step == "out") {
            writeTo(out, unescape(value));
            ++i;
        } else if (step == "err") {
            writeTo(err, unescape(value));
            ++i;
        } else if (step == "bytes") {
            static const std::string pattern = "abcdefghijklmnopqrstuvwxyz0123456789\n";
            std::string bytes;
            const long count = std::stol(value);
            for (long n = 0; n < count; ++n) {
                bytes += pattern[static_cast<std::size_t>(n) % pattern.size()];
            }
            writeTo(out, bytes);
            ++i;
        } else if (step == "sleep") {
            sleepMs(std::stol(value));
            ++i;
        } else if (step == "readline") {
            std::string line;
            int c = 0;
            while ((c = std::fgetc(stdin)) != EOF) {
                line += static_cast<char>(c);
                if (c == '\n') {
                    break;
                }
            }
            writeTo(out, line);
        } else if (step == "argv") {
            for (int a = 1; a < argc; ++a) {
                writeTo(out, std::string(argv[a]) + "\n");
            }
            return 0;
        } else if (step == "cwd") {
            writeTo(out, std::filesystem::current_path().string() + "\n");
        } else if (step == "exit") {
            return std::stoi(value);
        } else if (step == "ignore-int") {
            std::signal(SIGINT, SIG_IGN);
        } else if (step == "ignore-term") {
            std::signal(SIGTERM, SIG_IGN);
        } else if (step == "trap-int") {
            std::signal(SIGINT, onTrappedSignal);
        } else if (step == "trap-term") {
            std::signal(SIGTERM, onTrappedSignal);
        } else if (step == "close-out") {
            std::fclose(stdout);
            std::fclose(stderr);
            out = nullptr;
            err = nullptr;
        } else {
            std::cerr << "test_child: unknown step " << step << '\n';
            return 2;
        }
    }
    return 0;
}
