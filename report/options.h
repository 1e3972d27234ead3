#pragma once

// The command line of kristall-report.

#include "cli/program.h"
#include "compression/compression.h"
#include "output/output_set.h"

#include <memory>
#include <string>
#include <vector>

namespace kristall::cli {
class CommandLine;
} // namespace kristall::cli

namespace kristall::report {

inline constexpr cli::Program PROGRAM{"kristall-report"};

// kristall-report's outputs, declared once, in this order.
enum ReportOutput : std::size_t { SUMMARY, FIGURE_DATA, MERGE, REPORT_OUTPUT_COUNT };
const std::vector<output::OutputDeclaration>& reportOutputDeclarations();

struct ReportCommand {
    // The name given for each output (empty: not asked for), as the bytes to give the operating
    // system; "-" for the summary is the standard output.
    std::vector<std::string> outputs;
    std::vector<std::string> tables;
    // How the merged tables are stored.
    compression::Compression mergeCompression = compression::Compression::None;
};

// kristall-report's options, declared once for the parse, --help, the manual page and the
// shell completion.
std::unique_ptr<cli::CommandLine> makeCommandLine();

// argv[0] is the program; the arguments are taken as bytes, whatever their encoding.
cli::Parsed<ReportCommand> parseCommandLine(int argc, const char* const* argv);

} // namespace kristall::report
