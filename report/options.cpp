#include "report/options.h"

#include "cli/command_line.h"
#include "study/plot_format.h"

#include <array>
#include <variant>

namespace kristall::report {
namespace {

using output::OutputDeclaration;
using output::OutputKind;

std::string plotNameRefusal(const std::string& path) {
    return study::plotNameRefusal("--plot", path);
}

const char* const DESCRIPTION =
    "Reads the runs, steps, crystals and boundaries tables of kristall-run\n"
    "(--runs-csv, --steps-csv, --crystals-csv, --boundaries-csv) in any number and\n"
    "order, each kind told by its header: one sweep's, or the parts of a sweep played\n"
    "by several commands. Refuses with status 2, writing nothing, a file that is no\n"
    "such table, a malformed or repeated row, a run found in two files, a run of\n"
    "another table that a runs table given lacks, and a table that lacks rows the\n"
    "others say a run has. With no option the tables are only checked.";

// An option of the figure's style, read and checked by figure_style.h.
struct StyleOption {
    const char* name;
    const char* valueName;
    const char* description;
    std::string (*accepted)();
    bool (*read)(std::string_view, FigureStyle&);

    // "--dpi accepts ...": what a refusal of its value starts with.
    std::string accepts() const { return "--" + std::string(name) + " accepts " + accepted(); }
};

const std::array<StyleOption, 4> STYLE_OPTIONS{{
    {"size", "WxH",
     "The figure's printed size in millimetres (183x120, or 89: a width alone leaves the height "
     "to the panels). Default: 183 mm wide, as tall as the panels need.",
     sizeAccepted, readSize},
    {"dpi", "N", "Dots per inch of a PNG (default 300).", dotsPerInchAccepted, readDotsPerInch},
    {"font-size", "PT", "The text's size in points at the printed size (default 7).",
     fontPointsAccepted, readFontPoints},
    {"spread", "sd|sem",
     "What bands and error bars show: the standard deviation or the standard error of the mean "
     "(default sem).",
     spreadAccepted, readSpread},
}};

constexpr const char* COMPRESS_NAME = "compress";
constexpr const char* COMPRESS_VALUE_NAME = "gz|zst";
constexpr const char* COMPRESS_DESCRIPTION =
    "Store the merged tables as gzip (gz: DIR/runs.csv.gz, ...) or zstd (zst: DIR/runs.csv.zst, "
    "...).";
constexpr const char* COMPRESS_ACCEPTS = "--compress accepts gz or zst";

const char* const TABLES_NAME = "TABLE.csv";
const char* const TABLES_DESCRIPTION =
    "Tables written by kristall-run; put -- before the first name that starts with -.";

} // namespace

const std::vector<OutputDeclaration>& reportOutputDeclarations() {
    static const std::vector<OutputDeclaration> declarations{
        {"--summary", "FILE",
         "Write a row per setting (speed, crystals, pause) over all its runs to FILE (- for "
         "standard output; a name ending in .gz or .zst is stored compressed). Needs a runs "
         "table.",
         "the path of the CSV file to write, or - for standard output", OutputKind::File, true},
        {"--plot", "FILE",
         "Draw the study's figure to FILE (.svg, .png or .pdf): each setting's mean transformed "
         "fraction and its Avrami plot (steps table), the Avrami exponent against the setting "
         "that varies (runs table), the grain-size distribution (crystals table), and with the "
         "grains' topology (crystals and boundaries tables) their neighbour counts, Lewis' and "
         "Aboav-Weaire's laws.",
         "the path of the .svg, .png or .pdf file to write", OutputKind::File, false,
         plotNameRefusal},
        {"--merge", "DIR",
         "Write the tables given as DIR/runs.csv, DIR/steps.csv, ... in field order: the bytes "
         "one kristall-run command over the whole sweep writes. DIR is made when missing, in an "
         "existing folder.",
         "the path of a folder", OutputKind::MergeFolder},
    };
    return declarations;
}

cli::Parsed<ReportCommand> parseCommandLine(int argc, const char* const* argv) {
    cli::CommandLine line(PROGRAM.name(), DESCRIPTION);
    const std::vector<OutputDeclaration>& outputs = reportOutputDeclarations();
    line.addOutputs(outputs);
    for (const StyleOption& option : STYLE_OPTIONS) {
        line.addOption(option.name, option.valueName, option.description, option.accepts());
    }
    line.addOption(COMPRESS_NAME, COMPRESS_VALUE_NAME, COMPRESS_DESCRIPTION, COMPRESS_ACCEPTS);
    line.takeOperands(TABLES_NAME, TABLES_DESCRIPTION);
    if (auto stop = line.parse(argc, argv)) {
        return std::visit([](auto&& answer) -> cli::Parsed<ReportCommand> { return answer; },
                          std::move(*stop));
    }
    ReportCommand command;
    auto paths = line.outputPaths(outputs);
    if (auto* error = std::get_if<cli::UsageError>(&paths)) {
        return *error;
    }
    command.outputs = std::get<std::vector<std::string>>(std::move(paths));
    for (const StyleOption& option : STYLE_OPTIONS) {
        const std::string* text = line.value(option.name);
        if (text != nullptr && !option.read(*text, command.figureStyle)) {
            return cli::UsageError{cli::refusal(option.accepts(), *text)};
        }
    }
    const FigureStyle& style = command.figureStyle;
    if (style.heightMm &&
        study::plotFormatForPath(command.outputs[PLOT]) == study::PlotFormat::Png) {
        if (std::string problem = pngSizeProblem(style.widthMm, *style.heightMm, style.dotsPerInch);
            !problem.empty()) {
            return cli::UsageError{problem};
        }
    }
    if (const std::string* word = line.value(COMPRESS_NAME)) {
        const std::optional<compression::Compression> chosen = compression::compressionNamed(*word);
        if (!chosen) {
            return cli::UsageError{cli::refusal(COMPRESS_ACCEPTS, *word)};
        }
        if (command.outputs[MERGE].empty()) {
            return cli::UsageError{"--compress says how --merge stores its tables, and --merge "
                                   "was not given"};
        }
        command.mergeCompression = *chosen;
    }
    command.tables = line.operands();
    if (command.tables.empty()) {
        return cli::UsageError{
            "no table given; name the runs, steps, crystals or boundaries tables "
            "that kristall-run wrote, as in "
            "kristall-report --summary - runs.csv"};
    }
    return command;
}

} // namespace kristall::report
