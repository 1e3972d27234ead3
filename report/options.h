#pragma once

// The command line of kristall-report.

#include "report/figure_style.h"

#include <string>
#include <variant>
#include <vector>

namespace kristall::report {

struct ReportOptions {
    // Paths as the bytes to give the operating system; empty: not asked for.
    std::string summaryPath; // "-" is the standard output
    std::string plotPath;
    std::string mergeFolder;
    std::vector<std::string> tables;
    FigureStyle figureStyle; // of --plot
};

// --help: print this text and exit successfully.
struct HelpRequest {
    std::string text;
};

// Bad input: one line, starting with the program's name, naming the option and what it accepts.
struct UsageError {
    std::string message;
};

using ParsedCommandLine = std::variant<ReportOptions, HelpRequest, UsageError>;

// argv[0] is the program; the arguments are taken as bytes, whatever their encoding.
ParsedCommandLine parseCommandLine(int argc, const char* const* argv);

// The program's name, which starts every line it writes to standard error.
inline constexpr const char* PROGRAM_NAME = "kristall-report";

// "kristall-report: " before message.
std::string withProgramName(const std::string& message);

} // namespace kristall::report
