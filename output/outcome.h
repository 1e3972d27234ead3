#pragma once

// How a command's work goes on or stops: a short sequence of phases, each of which either goes
// on or stops the command with one line that says why, as a refusal (before anything was
// written) or as a failed write (every file kept its old contents).

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace kristall::output {

enum class StopKind : std::uint8_t {
    Refused,     // the command or its input was refused before anything was written
    WriteFailed, // a write failed after the work had begun
};

// Why a command stops before its end.
struct Stop {
    StopKind kind;
    std::string message; // one line, without the program's name
};

// What a phase comes to: nothing when the command goes on.
using Outcome = std::optional<Stop>;

inline Stop refused(std::string message) { return {StopKind::Refused, std::move(message)}; }
inline Stop writeFailed(std::string message) { return {StopKind::WriteFailed, std::move(message)}; }

// A phase that fails with an empty text for success, as the rooms below report, turned into an
// outcome of the given kind.
inline Outcome refusedIf(std::string message) {
    return message.empty() ? Outcome() : Outcome(refused(std::move(message)));
}
inline Outcome writeFailedIf(std::string message) {
    return message.empty() ? Outcome() : Outcome(writeFailed(std::move(message)));
}

// Runs the phases in order until one stops the command; returns that stop, or nothing when every
// phase went on.
template <class... Phases> [[nodiscard]] Outcome inOrder(Phases&&... phases) {
    Outcome outcome;
    (void)((outcome = phases(), outcome.has_value()) || ...);
    return outcome;
}

} // namespace kristall::output
