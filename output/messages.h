#pragma once

// How the programs name files and report failures: one line each, whatever bytes a path holds.

#include <string>

namespace kristall::output {

// text as one printable line: control characters become \n, \t, \r or \xHH, so a message that
// quotes it never spans several lines or moves the cursor.
std::string quotedForMessage(const std::string& text);

// path in double quotes, as quotedForMessage gives it.
std::string quotedPath(const std::string& path);

// The one way a failed write names its file: cannot write "PATH": REASON.
std::string cannotWrite(const std::string& path, const std::string& reason);
// The same for the standard output: cannot write standard output: REASON.
std::string cannotWriteStandardOutput(const std::string& reason);

// Why a command stopped when memory ran out: it ends as a failed write does, every old file as
// it was.
inline constexpr const char* OUT_OF_MEMORY =
    "out of memory: the work needs more than the process may have";

// Writes line and a newline to standard error in one unbuffered write. Nothing is left to
// report a failure of the error stream to, so none is reported.
void printError(const std::string& line);

} // namespace kristall::output
