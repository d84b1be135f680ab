/*
 * Turns an error, given as an OsError, an errno value or a fault's name, into the text printed for
 * it in Linux or Windows wording. One constant table holds both codes and both messages of each
 * error. The errno and name lookups end in osErrorText for errors in that table, so a changed row
 * shows in all of them. The timeout and a few named errors have fixed texts outside it.
 */
#include "SimTexts.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace sim {

namespace {

// errnoText searches by linuxCode and takes the first match, so a second row with the same errno
// would never be found from there.
struct ErrorRow {
    OsError error;
    int linuxCode;
    const char* linuxText;
    int windowsCode;
    const char* windowsText;
};

// The tool prints a failed system call as the code in 8 hex digits, the code in decimal and the
// system's message; the Windows build reports Win32/Winsock codes.
constexpr ErrorRow kErrors[] = {
    {OsError::NoEnt, ENOENT, "No such file or directory", 2,
     "The system cannot find the file specified."},
    {OsError::Exists, EEXIST, "File exists", 80, "The file exists."},
    {OsError::NoSpace, ENOSPC, "No space left on device", 112,
     "There is not enough space on the disk."},
    {OsError::NoMedium, ENOMEDIUM, "No medium found", 21, "The device is not ready."},
    {OsError::Invalid, EINVAL, "Invalid argument", 87, "The parameter is incorrect."},
    {OsError::ConnReset, ECONNRESET, "Connection reset by peer", 10054,
     "An existing connection was forcibly closed by the remote host."},
    {OsError::Refused, ECONNREFUSED, "Connection refused", 10061,
     "No connection could be made because the target machine actively refused it."},
    {OsError::NoRoute, EHOSTUNREACH, "No route to host", 10065,
     "A socket operation was attempted to an unreachable host."},
};

// With code 10054 the head is "00002746 (10054): ". The longest possible head, with an
// 11-character negative number, is 24 characters and fits the buffer.
std::string coded(int code, const char* text) {
    char head[32];
    std::snprintf(head, sizeof head, "%08x (%d): ", static_cast<unsigned>(code), code);
    return head + std::string(text);
}

} // namespace

std::string osErrorText(OsError error, Wording wording) {
    for (const auto& row : kErrors) {
        if (row.error == error) {
            return wording == Wording::Windows ? coded(row.windowsCode, row.windowsText)
                                               : coded(row.linuxCode, row.linuxText);
        }
    }
    // Reached only by an OsError that has no row, so a new enumerator needs one in kErrors or its
    // text is empty.
    return std::string();
}

std::string errnoText(int errnoValue, Wording wording) {
    for (const auto& row : kErrors) {
        if (row.linuxCode == errnoValue) {
            return osErrorText(row.error, wording);
        }
    }
    // An errno outside the table keeps its C library number and message even in Windows wording.
    return coded(errnoValue, std::strerror(errnoValue));
}

std::string timeoutText(Wording wording) {
    return wording == Wording::Windows
               ? coded(10060, "A connection attempt failed because the connected party did not "
                              "properly respond after a period of time, or established connection "
                              "failed because connected host has failed to respond.")
               : std::string("Network communication timeout.");
}

std::optional<NamedError> namedError(const std::string& name, Wording wording) {
    static const std::pair<const char*, OsError> kNames[] = {
        {"noent", OsError::NoEnt},      {"exists", OsError::Exists},
        {"diskfull", OsError::NoSpace}, {"notready", OsError::NoMedium},
        {"invalid", OsError::Invalid},  {"connreset", OsError::ConnReset},
        {"refused", OsError::Refused},  {"noroute", OsError::NoRoute},
    };
    for (const auto& [key, error] : kNames) {
        if (name == key) {
            return NamedError{osErrorText(error, wording), 1};
        }
    }
    // The timeout has no OsError, and it is the one name here whose exit code is 127 instead of 1.
    if (name == "timeout") {
        return NamedError{timeoutText(wording), 127};
    }
    if (name == "permission") {
        return NamedError{"0000000d (13): Permission denied", 1};
    }
    if (name == "unsupported") {
        return NamedError{"Input or output is unsupported.", 1};
    }
    return std::nullopt;
}

} // namespace sim
