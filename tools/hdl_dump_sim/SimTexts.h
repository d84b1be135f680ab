// The error texts of the tool in its two wordings: the C library's (Linux build) and the
// Windows system messages.
#pragma once

#include <optional>
#include <string>

namespace sim {

enum class Wording { Linux, Windows };

enum class OsError { NoEnt, Exists, NoSpace, NoMedium, Invalid, ConnReset, Refused, NoRoute };

// `00000011 (17): File exists` and the like, without line end.
std::string osErrorText(OsError error, Wording wording);

// The text for an errno value: the wording table for the errors it knows, else strerror.
std::string errnoText(int errnoValue, Wording wording);

// The text printed when a console does not answer.
std::string timeoutText(Wording wording);

// A fault's named error (`connreset`, `diskfull`, ...) as text and default exit code; nullopt for
// an unknown name.
struct NamedError {
    std::string text;
    int exitCode = 1;
};
std::optional<NamedError> namedError(const std::string& name, Wording wording);

} // namespace sim
