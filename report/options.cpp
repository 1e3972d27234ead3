/*
 * Turns the program's arguments into a ReportCommand, or into the answer or usage error that takes
 * its place. One list of output declarations serves both the building of the command line and the
 * reading of its paths, so a position in command.outputs and a ReportOutput enumerator mean the
 * same output. The steps run in a fixed order: the parse, the output paths, --compress against
 * --merge, then the operands. The first complaint met is the one returned, and no table is opened
 * along the way.
 */
#include "report/options.h"

#include "cli/command_line.h"

#include <variant>

namespace kristall::report {
namespace {

using output::OutputDeclaration;
using output::OutputKind;

// A paragraph a line: --help lays them out for the terminal (see cli::wrapText).
const char* const DESCRIPTION =
    "Reads the runs, steps, crystals and boundaries tables of kristall-run (--runs-csv, "
    "--steps-csv, --crystals-csv, --boundaries-csv) in any number and order, each kind told by "
    "its header: one sweep's, or the parts of a sweep played by several commands. Refuses with "
    "status 2, writing nothing, a file that is no such table, a malformed or repeated row, a run "
    "found in two files, a run of another table that a runs table given lacks, and a table that "
    "lacks rows the others say a run has. With no option the tables are only checked.\n"
    "Manifests of kristall-run (--manifest, FILE.json) given beside the tables make the check "
    "stricter: each table must be one a manifest records, with the bytes it recorded, and "
    "--merge then takes only every part 1..N of one plan, each once, refusing a missing or "
    "foreign part by name.";

// Spelled without the leading dashes, unlike the names in the output declarations; addOption,
// offerWords and value must all get this same spelling.
constexpr const char* COMPRESS_NAME = "compress";
constexpr const char* COMPRESS_VALUE_NAME = "gz|zst";
constexpr const char* COMPRESS_DESCRIPTION =
    "Store the merged tables as gzip (gz: DIR/runs.csv.gz, ...) or zstd (zst: DIR/runs.csv.zst, "
    "...).";
// Given to the option's declaration and used again for the refusal in parseCommandLine, so that
// both use the same words.
constexpr const char* COMPRESS_ACCEPTS = "--compress accepts gz or zst";

// The words --compress takes: the compressed tables' endings without their dots.
std::vector<std::string> compressWords() {
    std::vector<std::string> words;
    // None is not listed, since leaving the option out already means it.
    for (const compression::Compression kind :
         {compression::Compression::Gzip, compression::Compression::Zstd}) {
        // extensionOf gives the ending as file names carry it, so ".gz" becomes "gz" here.
        words.emplace_back(compression::extensionOf(kind).substr(1));
    }
    return words;
}

const char* const TABLES_NAME = "TABLE.csv";
const char* const TABLES_DESCRIPTION =
    "Tables written by kristall-run and their manifests (.json); - reads one table from standard "
    "input; put -- before the first name that starts with - and is not -.";

} // namespace

const std::vector<OutputDeclaration>& reportOutputDeclarations() {
    // Built on the first call and kept until the program ends, so the returned reference may be
    // held. The entries must stand in the order of ReportOutput: with two of them swapped,
    // command.outputs[MERGE] would read another output's path.
    static const std::vector<OutputDeclaration> declarations{
        {"--summary", "FILE",
         "Write a row per setting (speed, crystals, pause) over all its runs to FILE (- for "
         "standard output; a name ending in .gz or .zst is stored compressed): the runs, the "
         "Avrami exponent with its 95 % confidence interval and the fits' R^2 (with the steps "
         "table), the grain sizes' log-normal sigma (crystals table), Lewis' and "
         "Aboav-Weaire's laws (crystals and boundaries tables). Needs a runs table.",
         "the path of the CSV file to write, or - for standard output", OutputKind::File, true},
        {"--figure-data", "DIR",
         "Write what the study's figure shows as small CSV tables, DIR/summary.csv, "
         "DIR/curves.csv, DIR/avrami.csv, DIR/grain_sizes.csv, DIR/size_fits.csv, "
         "DIR/neighbours.csv and DIR/tables.csv, for kristall-plot or any other plotting "
         "program. DIR is made when missing, in an existing folder.",
         "the path of a folder", OutputKind::NamedFolder},
        {"--merge", "DIR",
         "Write the tables given as DIR/runs.csv, DIR/steps.csv, ... in field order: the bytes "
         "one kristall-run command over the whole sweep writes. DIR is made when missing, in an "
         "existing folder.",
         "the path of a folder", OutputKind::NamedFolder},
    };
    return declarations;
}

std::unique_ptr<cli::CommandLine> makeCommandLine() {
    auto made = std::make_unique<cli::CommandLine>(PROGRAM.name(), DESCRIPTION);
    // Refers to the object on the heap, which stays where it is when the pointer to it is
    // returned.
    cli::CommandLine& line = *made;
    line.addOutputs(reportOutputDeclarations());
    line.addOption(COMPRESS_NAME, COMPRESS_VALUE_NAME, COMPRESS_DESCRIPTION, COMPRESS_ACCEPTS);
    // These words come from the compression kinds themselves; parseCommandLine still puts the word
    // it is given through compressionNamed.
    line.offerWords(COMPRESS_NAME, compressWords());
    line.takeOperands(TABLES_NAME, TABLES_DESCRIPTION);
    return made;
}

cli::Parsed<ReportCommand> parseCommandLine(int argc, const char* const* argv) {
    const std::unique_ptr<cli::CommandLine> made = makeCommandLine();
    cli::CommandLine& line = *made;
    const std::vector<OutputDeclaration>& outputs = reportOutputDeclarations();
    if (auto stop = line.parse(argc, argv)) {
        // std::visit needs one return type for every alternative, hence the lambda's explicit one:
        // each kind of answer is converted to Parsed<ReportCommand>.
        return std::visit([](auto&& answer) -> cli::Parsed<ReportCommand> { return answer; },
                          std::move(*stop));
    }
    ReportCommand command;
    auto paths = line.outputPaths(outputs);
    // The error must be looked for before the paths are taken, as std::get would throw on a
    // variant that holds a UsageError.
    if (auto* error = std::get_if<cli::UsageError>(&paths)) {
        return *error;
    }
    command.outputs = std::get<std::vector<std::string>>(std::move(paths));
    // Without --compress the command keeps its default of None, and the merged tables are named
    // plain .csv.
    if (const std::string* word = line.value(COMPRESS_NAME)) {
        const std::optional<compression::Compression> chosen = compression::compressionNamed(*word);
        if (!chosen) {
            return cli::UsageError{cli::refusal(COMPRESS_ACCEPTS, *word)};
        }
        // An empty path means that --merge was not asked for. The word is checked first, so an
        // unknown word is refused as such even when --merge is missing too.
        if (command.outputs[MERGE].empty()) {
            return cli::UsageError{"--compress says how --merge stores its tables, and --merge "
                                   "was not given"};
        }
        command.mergeCompression = *chosen;
    }
    // Still the operands as given, manifests among the tables; runReport splits them.
    command.tables = line.operands();
    // This catches only a command without operands. One that names manifests alone passes here and
    // is refused by runReport.
    if (command.tables.empty()) {
        return cli::UsageError{
            "no table given; name the runs, steps, crystals or boundaries tables "
            "that kristall-run wrote, as in "
            "kristall-report --summary - runs.csv"};
    }
    return command;
}

} // namespace kristall::report
