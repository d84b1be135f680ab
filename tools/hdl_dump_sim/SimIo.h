// Unbuffered output, interruptible sleeping and the Ctrl+C flag of the stand-in tool.
#pragma once

#include <string>
#include <vector>

namespace sim {

// Writes all of the text to the descriptor at once (no stdio buffer, so a reader sees every
// progress record as soon as it is written). False when a write failed (a closed descriptor,
// a full disk); callers that print may ignore that.
bool writeAll(int fd, const std::string& text);

// Installs the SIGINT handler that only raises the interrupt flag.
void catchInterrupt();

// The text the handler writes to stderr at once when the first SIGINT arrives (the Linux tool
// answers Ctrl+C with "Ctrl+C" and a line end); at most 8 bytes.
void echoInterrupt(const std::string& text);

// Sleeps the whole time, even when SIGINT arrives meanwhile.
void sleepThrough(double seconds);

// Makes SIGINT do nothing at all, so only SIGTERM or SIGKILL end the run.
void ignoreInterrupt();

// True once SIGINT has arrived.
bool interrupted();

// Sleeps for the given real time in small steps; false as soon as SIGINT has arrived.
bool sleepFor(double seconds);

// The arguments as one JSON array of strings (invalid UTF-8 bytes as \u00XX).
std::string jsonArray(const std::vector<std::string>& args);

// Appends one line to a log file with a single O_APPEND write, so parallel runs never mix lines.
void appendLine(const std::string& path, const std::string& line);

} // namespace sim
