#include "report/options.h"

#include "study/plot_format.h"

#include "output/messages.h"

#include <CLI/CLI.hpp>

#include <array>

namespace kristall::report {
namespace {

// An option naming a file or folder to write.
struct PathOption {
    const char* name;
    const char* valueName;
    const char* description;
    const char* accepts;
    std::string ReportOptions::*member;
};

const std::array<PathOption, 3> PATH_OPTIONS{{
    {"--summary", "FILE",
     "Write a row per setting (speed, crystals,\n"
     "pause) over all its runs to FILE (- for\n"
     "standard output). Needs a runs table.",
     "--summary accepts the path of the CSV file to write, or - for standard output",
     &ReportOptions::summaryPath},
    {"--plot", "FILE",
     "Draw the study's figure to FILE (.svg,\n"
     ".png or .pdf): each setting's mean\n"
     "transformed fraction and its Avrami plot\n"
     "(steps table), the Avrami exponent against\n"
     "the setting that varies (runs table), the\n"
     "grain-size distribution (crystals table).",
     "--plot accepts the path of the .svg, .png or .pdf file to write", &ReportOptions::plotPath},
    {"--merge", "DIR",
     "Write the tables given as DIR/runs.csv,\n"
     "DIR/steps.csv, DIR/crystals.csv in field\n"
     "order: the bytes one kristall-run command\n"
     "over the whole sweep writes. DIR is made\n"
     "when missing, in an existing folder.",
     "--merge accepts the path of a folder", &ReportOptions::mergeFolder},
}};

// An option of the figure's style, read and checked by figure_style.h.
struct StyleOption {
    const char* name;
    const char* valueName;
    const char* description;
    std::string (*accepted)();
    bool (*read)(std::string_view, FigureStyle&);
};

const std::array<StyleOption, 4> STYLE_OPTIONS{{
    {"--size", "WxH",
     "The figure's printed size in millimetres\n"
     "(183x120, or 89: a width alone leaves the\n"
     "height to the panels). Default: 183 mm\n"
     "wide, as tall as the panels need.",
     sizeAccepted, readSize},
    {"--dpi", "N", "Dots per inch of a PNG (default 300).", dotsPerInchAccepted, readDotsPerInch},
    {"--font-size", "PT",
     "The text's size in points at the printed\n"
     "size (default 7).",
     fontPointsAccepted, readFontPoints},
    {"--spread", "sd|sem",
     "What bands and error bars show: the\n"
     "standard deviation or the standard error\n"
     "of the mean (default sem).",
     spreadAccepted, readSpread},
}};

const char* const DESCRIPTION =
    "Reads the runs, steps and crystals tables of kristall-run (--runs-csv,\n"
    "--steps-csv, --crystals-csv) in any number and order, each kind told by its\n"
    "header: one sweep's, or the parts of a sweep played by several commands.\n"
    "Refuses with status 2, writing nothing, a file that is no such table, a\n"
    "malformed or repeated row, a run found in two files, and a run of a steps or\n"
    "crystals table that a runs table given lacks. With no option the tables are\n"
    "only checked.\n";

const char* const TABLES_DESCRIPTION = "Tables written by kristall-run; put --\n"
                                       "before the first name that starts with -.";

UsageError usageError(const std::string& message) {
    return UsageError{withProgramName(output::quotedForMessage(message))};
}

std::string listOfOptions() {
    std::string names;
    for (const PathOption& option : PATH_OPTIONS) {
        names += option.name;
        names += ", ";
    }
    for (const StyleOption& option : STYLE_OPTIONS) {
        names += option.name;
        names += ", ";
    }
    return names + "--help";
}

// The option left without its value: the parser takes any next argument as the value, so only
// the last argument can lack one.
UsageError missingValue(int argc, const char* const* argv) {
    const std::string last = argc > 1 ? argv[argc - 1] : "";
    for (const PathOption& option : PATH_OPTIONS) {
        if (last == option.name) {
            return usageError(std::string(option.accepts) + ", and none was given");
        }
    }
    for (const StyleOption& option : STYLE_OPTIONS) {
        if (last == option.name) {
            return usageError(std::string(option.name) + " accepts " + option.accepted() +
                              ", and none was given");
        }
    }
    return usageError("the options are " + listOfOptions());
}

} // namespace

std::string withProgramName(const std::string& message) {
    return std::string(PROGRAM_NAME) + ": " + message;
}

ParsedCommandLine parseCommandLine(int argc, const char* const* argv) {
    CLI::App app{DESCRIPTION, PROGRAM_NAME};
    app.allow_extras();
    app.get_formatter()->column_width(24);
    ReportOptions options;
    for (const PathOption& option : PATH_OPTIONS) {
        app.add_option(option.name, options.*option.member, option.description)
            ->type_name(option.valueName)
            ->take_last();
    }
    std::array<std::string, STYLE_OPTIONS.size()> styleValues;
    for (std::size_t i = 0; i < STYLE_OPTIONS.size(); ++i) {
        app.add_option(STYLE_OPTIONS[i].name, styleValues[i], STYLE_OPTIONS[i].description)
            ->type_name(STYLE_OPTIONS[i].valueName)
            ->take_last();
    }
    app.add_option("tables", options.tables, TABLES_DESCRIPTION)->type_name("TABLE.csv");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return HelpRequest{app.help()};
    } catch (const CLI::ArgumentMismatch&) {
        return missingValue(argc, argv);
    } catch (const CLI::ParseError& error) {
        return usageError(error.what());
    }
    for (const std::string& extra : app.remaining()) {
        if (extra.size() > 1 && extra.front() == '-') {
            return usageError("unknown option " + extra.substr(0, extra.find('=')) +
                              "; the options are " + listOfOptions());
        }
    }

    for (const PathOption& option : PATH_OPTIONS) {
        if (app.count(option.name) > 0 && (options.*option.member).empty()) {
            return usageError(std::string(option.accepts) + ", not an empty text");
        }
    }
    if (!options.plotPath.empty() && !study::plotFormatForPath(options.plotPath)) {
        return usageError("--plot accepts a file name ending in " +
                          std::string(study::PLOT_EXTENSIONS) + ", not " +
                          output::quotedPath(options.plotPath));
    }
    for (std::size_t i = 0; i < STYLE_OPTIONS.size(); ++i) {
        const StyleOption& option = STYLE_OPTIONS[i];
        if (app.count(option.name) > 0 && !option.read(styleValues[i], options.figureStyle)) {
            return usageError(std::string(option.name) + " accepts " + option.accepted() +
                              ", not \"" + styleValues[i] + "\"");
        }
    }
    const FigureStyle& style = options.figureStyle;
    if (style.heightMm && study::plotFormatForPath(options.plotPath) == study::PlotFormat::Png) {
        if (std::string problem = pngSizeProblem(style.widthMm, *style.heightMm, style.dotsPerInch);
            !problem.empty()) {
            return usageError(problem);
        }
    }
    if (!options.summaryPath.empty() && options.summaryPath == options.plotPath) {
        return usageError("--summary and --plot both write " +
                          output::quotedPath(options.summaryPath) +
                          "; give each output its own file");
    }
    if (options.tables.empty()) {
        return usageError("no table given; name the runs, steps or crystals tables that "
                          "kristall-run wrote, as in kristall-report --summary - runs.csv");
    }
    return options;
}

} // namespace kristall::report
