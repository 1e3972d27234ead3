/*
 * Parses kristall-run's command line with Qt's QCommandLineParser into run options, a help request
 * or a usage error. Two constant tables describe the number options and the path options. The
 * parser's options are built from them in table order, so one index serves the table row, the
 * parser's option and the parsed value. Checks run in a fixed order: what the parser itself
 * refuses, help, stray arguments, numbers, the part, and last the output paths and their
 * conflicts. The first problem found ends the parsing.
 */
#include "options.h"

#include "argument_text.h"
#include "plot.h"

#include <QCommandLineParser>

#include <array>
#include <limits>
#include <optional>
#include <vector>

namespace kristall::runner {

namespace {

// A whole-number option, with the range it accepts.
struct NumberOption {
    // Written without dashes; the messages and the help add them.
    const char* name;
    const char* valueName;
    const char* description;
    std::int64_t minimum;
    std::int64_t maximum;
    // Taken when the option is absent, without passing the range check. For jobs it is 0, which is
    // no thread count: parseCommandLine puts the caller's default in its place.
    std::int64_t defaultValue;
    bool takesRange;   // also accepts A..B
    std::int64_t step; // the value must be a multiple of it

    // arg() fills the lowest-numbered marker that is left, so the numbers follow the order of the
    // calls, not of the sentence: the step stands first in the text but is %4 and is filled last.
    // For the frame time this gives "--frame-ms accepts a multiple of 10 from 10 to 10000".
    QString accepts() const {
        QString text = step > 1 ? QStringLiteral("--%1 accepts a multiple of %4 from %2 to %3")
                                : QStringLiteral("--%1 accepts a whole number from %2 to %3");
        text = text.arg(QLatin1StringView(name)).arg(minimum).arg(maximum);
        // The other text has no fourth marker, and Qt warns when arg() finds none to fill.
        if (step > 1) {
            text = text.arg(step);
        }
        if (takesRange) {
            text += QStringLiteral(" or a range A..B of them with A <= B");
        }
        return text;
    }
};

// Keeps the runs and the step limit within the std::int32_t they are cast to at the end of
// parseCommandLine.
constexpr std::int64_t INT32_LIMIT = std::numeric_limits<std::int32_t>::max();
// Seeds may use all 32 bits, up to 4294967295, which is why the table holds its numbers in 64
// bits.
constexpr std::int64_t UINT32_LIMIT = std::numeric_limits<std::uint32_t>::max();
constexpr std::int64_t MAX_EVERY = 1'000'000;
constexpr std::int64_t MIN_FRAME_MS = 10;
constexpr std::int64_t MAX_FRAME_MS = 10'000;
constexpr std::int64_t DEFAULT_FRAME_MS = 40;
// A GIF keeps a frame's time in hundredths of a second.
constexpr std::int64_t FRAME_MS_STEP = 10;

// Indexes into NUMBER_OPTIONS and into the values parsed from it, so the order must be that of the
// table's rows. Two swapped names would still compile and would swap the two settings. The last
// name is the number of rows and must stay last.
enum NumberOptionIndex {
    SPEED,
    CRYSTALS,
    PAUSE,
    RUNS,
    STOP_AFTER,
    SEED,
    JOBS,
    EVERY,
    FRAME_MS,
    NUMBER_OPTION_COUNT
};

// The array's size comes from the enumeration. A row left out would still compile and leave an
// entry of null pointers and zeros at the end, whose step of 0 parseWholeNumber would divide by.
constexpr std::array<NumberOption, NUMBER_OPTION_COUNT> NUMBER_OPTIONS{{
    {"speed", "N", "Max Speeddiff: speeds are drawn from 0 to N - 1.", SPEED_RANGE.minimum,
     SPEED_RANGE.maximum, SPEED_RANGE.initial, true, 1},
    {"crystals", "N", "Max. Anz. K-Punkte: at most N crystals per run.",
     CRYSTAL_COUNT_RANGE.minimum, CRYSTAL_COUNT_RANGE.maximum, CRYSTAL_COUNT_RANGE.initial, true,
     1},
    {"pause", "N", "Pause zw. KrisStart: a seed is tried every N steps.", PAUSE_RANGE.minimum,
     PAUSE_RANGE.maximum, PAUSE_RANGE.initial, true, 1},
    {"runs", "N", "Play N runs per field on one continuing random sequence.", 1, INT32_LIMIT, 1,
     false, 1},
    {"stop-after", "S", "Cut every run after S steps (default: play each run to its end).", 0,
     INT32_LIMIT, INT32_LIMIT, false, 1},
    {"seed", "N", "Seed the random generator with N; 0 gives the window's sequence.", 0,
     UINT32_LIMIT, Random::DEFAULT_SEED, true, 1},
    {"jobs", "N", "Play fields on N threads (default: one per processor).", MIN_JOBS, MAX_JOBS, 0,
     false, 1},
    {"every", "N", "Movie frames after every N-th step (and after each run's start and end).", 1,
     MAX_EVERY, 1, false, 1},
    {"frame-ms", "M", "Show each movie frame for M milliseconds.", MIN_FRAME_MS, MAX_FRAME_MS,
     DEFAULT_FRAME_MS, false, FRAME_MS_STEP},
}};

// An option naming a file or folder to write.
struct PathOption {
    const char* name;
    const char* valueName;
    const char* description;
    // The start of a refusal; the reason is appended to it, as in ", and none was given".
    const char* accepts;
    // The field of RunnerOptions that receives the path, so one loop can fill them all.
    std::string RunnerOptions::*member;
    bool standardOutputAllowed; // "-" is the standard output
};

// Must keep the order of the rows in PATH_OPTIONS. PLOT is used on its own as well, to quote the
// given path when its ending is refused.
enum PathOptionIndex {
    PNG,
    RUNS_CSV,
    STEPS_CSV,
    CRYSTALS_CSV,
    GIF,
    FRAMES,
    PLOT,
    PATH_OPTION_COUNT
};

const std::array<PathOption, PATH_OPTION_COUNT> PATH_OPTIONS{{
    {"png", "FILE",
     "Write the picture after the last run to FILE (with several fields, one per field, named "
     "FILE-S-K-P-seed-N).",
     "--png accepts the path of the PNG file to write", &RunnerOptions::pngPath, false},
    {"runs-csv", "FILE", "Write a table with a row per run to FILE (- for standard output).",
     "--runs-csv accepts the path of the CSV file to write, or - for standard output",
     &RunnerOptions::runsCsvPath, true},
    {"steps-csv", "FILE", "Write a table with a row per step to FILE (- for standard output).",
     "--steps-csv accepts the path of the CSV file to write, or - for standard output",
     &RunnerOptions::stepsCsvPath, true},
    {"crystals-csv", "FILE",
     "Write a table with a row per crystal to FILE (- for standard output).",
     "--crystals-csv accepts the path of the CSV file to write, or - for standard output",
     &RunnerOptions::crystalsCsvPath, true},
    {"gif", "FILE",
     "Write an animated GIF of the growth to FILE (with several fields, one per field).",
     "--gif accepts the path of the GIF file to write", &RunnerOptions::gifPath, false},
    {"frames", "DIR", "Write the movie's frames as PNG files into the existing folder DIR.",
     "--frames accepts the path of an existing folder", &RunnerOptions::framesFolder, false},
    {"plot", "FILE", "Draw the growth curves and the Avrami plot to FILE (.svg or .png).",
     "--plot accepts the path of the .svg or .png file to write", &RunnerOptions::plotPath, false},
}};

// --part K/N: one share of a sweep's fields, for splitting a sweep over commands or machines.
const char* const PART_NAME = "part";
const char* const PART_VALUE_NAME = "K/N";
// The %1 stays in this text until parseCommandLine puts in the largest number of parts.
const char* const PART_DESCRIPTION =
    "Play only the K-th of N parts of the sweep's fields (1 <= K <= N <= %1): the fields are "
    "numbered 0, 1, 2, ... in field order, and field i belongs to part (i mod N) + 1, so the N "
    "parts together play every field once. Lines and file names name their field, as in a sweep.";
const char PART_SEPARATOR = '/';

QString partAccepts() {
    return QStringLiteral("--part accepts K/N, whole numbers with 1 <= K <= N <= %1 (the K-th of "
                          "N parts)")
        .arg(MAX_SWEEP_PARTS);
}

// Decimal digits only, no sign, no spaces: at most this many, so that the number fits 63 bits.
constexpr qsizetype MAX_PART_DIGITS = 18;

// The length and the characters are tested first, so the conversion at the end cannot fail:
// eighteen nines are below 2^63 - 1, which is about 9.22 * 10^18. Leading zeros are allowed and
// count towards the length, so 007 is 7.
std::optional<std::int64_t> parseDigits(QStringView text) {
    if (text.isEmpty() || text.size() > MAX_PART_DIGITS) {
        return std::nullopt;
    }
    for (const QChar character : text) {
        // Compares with the ASCII digits, because QChar::isDigit() also accepts the digits of
        // other scripts.
        if (character < QLatin1Char('0') || character > QLatin1Char('9')) {
            return std::nullopt;
        }
    }
    return text.toLongLong();
}

// K/N with 1 <= K <= N <= MAX_SWEEP_PARTS.
std::optional<SweepPart> parsePart(const QString& text) {
    // split() keeps empty pieces, so /4 yields two texts and fails in parseDigits on the empty
    // one, while 1/2/3 yields three and is refused by the count.
    const QStringList numbers = text.split(QLatin1Char(PART_SEPARATOR));
    if (numbers.size() != 2) {
        return std::nullopt;
    }
    const std::optional<std::int64_t> number = parseDigits(numbers[0]);
    const std::optional<std::int64_t> count = parseDigits(numbers[1]);
    // The count needs no lower limit of its own, since 1 <= number <= count already gives it. So
    // 2/2 passes and 3/2 does not.
    if (!number || !count || *number < 1 || *number > *count || *count > MAX_SWEEP_PARTS) {
        return std::nullopt;
    }
    return SweepPart{*number, *count};
}

const char* const OUTPUT_FORMAT =
    "After each run one line is printed:\n"
    "  run R: steps S, crystals K, cells C, finished\n"
    "with 'stopped' in place of 'finished' when --stop-after cut the run. When --speed,\n"
    "--crystals, --pause or --seed is a range A..B, every combination (a field) is played,\n"
    "and each line starts with its field, as in '10/100/1 seed 7 run 1: ...'.";

// Refusals are made here, so they all start with the program's name, and the whole message, with
// whatever the user typed in it, goes through the same encoding and quoting.
UsageError usageError(const QString& message) {
    return UsageError{"kristall-run: " + quotedForMessage(encodeArgument(message))};
}

// New rows of the two tables appear here by themselves. --part and --help belong to neither table
// and are added by hand.
QString listOfOptions() {
    QStringList names;
    for (const NumberOption& option : NUMBER_OPTIONS) {
        names << QStringLiteral("--") + QLatin1StringView(option.name);
    }
    names << QStringLiteral("--") + QLatin1StringView(PART_NAME);
    for (const PathOption& option : PATH_OPTIONS) {
        names << QStringLiteral("--") + QLatin1StringView(option.name);
    }
    names << QStringLiteral("--help");
    return names.join(QStringLiteral(", "));
}

// toLongLong() clears ok for text that is no number and also for a number beyond 64 bits, so an
// overflow is refused like any other bad value.
std::optional<std::int64_t> parseWholeNumber(const QString& text, const NumberOption& option) {
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    // For the frame time 45 lies between 10 and 10000, but 45 % 10 is 5, so it is refused. A step
    // of 1 leaves no remainder and lets the whole range through.
    if (!ok || value < option.minimum || value > option.maximum || value % option.step != 0) {
        return std::nullopt;
    }
    return value;
}

// A number, or for the options that take one, a range A..B with A <= B.
std::optional<ValueRange> parseValue(const QString& text, const NumberOption& option,
                                     bool& isRange) {
    const QString separator = QStringLiteral("..");
    const qsizetype at = text.indexOf(separator);
    // An option that takes no range gets the whole text checked as one number, so --runs 1..3 is
    // refused with a message that does not mention ranges.
    if (at < 0 || !option.takesRange) {
        const std::optional<std::int64_t> value = parseWholeNumber(text, option);
        return value ? std::optional(ValueRange{*value, *value}) : std::nullopt;
    }
    // Both ends pass the same check as a single number, so each must lie within the option's
    // limits. In 10.. the second end is an empty text, which is no number.
    const std::optional<std::int64_t> first = parseWholeNumber(text.first(at), option);
    const std::optional<std::int64_t> last =
        parseWholeNumber(text.sliced(at + separator.size()), option);
    if (!first || !last || *first > *last) {
        return std::nullopt;
    }
    // Raised only once the range has been accepted and never lowered, because the caller passes
    // the same flag for all options. 5..5 counts as a range, 5 alone does not.
    isRange = true;
    return ValueRange{*first, *last};
}

// The option a refused command line ends with: the parser refuses a value option only when it
// is the last argument and its value is missing.
UsageError missingValue(const QStringList& arguments, const QString& parserMessage) {
    // The tables hold names without dashes, so --runs has to become runs before it is compared.
    QString last = arguments.isEmpty() ? QString() : arguments.last();
    while (last.startsWith(QLatin1Char('-'))) {
        last.remove(0, 1);
    }
    for (const NumberOption& option : NUMBER_OPTIONS) {
        if (last == QLatin1StringView(option.name)) {
            return usageError(option.accepts() + QStringLiteral(", and none was given"));
        }
    }
    if (last == QLatin1StringView(PART_NAME)) {
        return usageError(partAccepts() + QStringLiteral(", and none was given"));
    }
    for (const PathOption& option : PATH_OPTIONS) {
        if (last == QLatin1StringView(option.name)) {
            return usageError(QLatin1StringView(option.accepts) +
                              QStringLiteral(", and none was given"));
        }
    }
    // The last argument is none of the options that take a value, so the parser's own words are
    // the best explanation left.
    return usageError(parserMessage);
}

// Why the parser refused the command line: an unknown option, or an option without its value.
UsageError parseFailure(const QCommandLineParser& parser, const QStringList& arguments) {
    // Without an unknown name the refusal is taken to be a missing value, and the parser's text
    // goes along for the case that no option matches.
    const QStringList unknown = parser.unknownOptionNames();
    if (unknown.isEmpty()) {
        return missingValue(arguments, parser.errorText());
    }
    const QString& name = unknown.first();
    // The parser reports the name without its dashes, so they are put back by its length: x
    // becomes -x and speeed becomes --speeed.
    const QString dashes = name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--");
    return usageError(QStringLiteral("unknown option %1%2; the options are %3")
                          .arg(dashes, name, listOfOptions()));
}

} // namespace

// Qt takes the first argument as the program's name and skips it, so arguments must start with it
// or the first option would be lost. Problems are returned, not printed, and the caller decides
// what to show.
ParsedCommandLine parseCommandLine(const QStringList& arguments, int defaultJobs) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Plays crystal growth runs on the 500 x 500 field without a window.\n\n") +
        QLatin1StringView(OUTPUT_FORMAT));
    const QCommandLineOption helpOption = parser.addHelpOption();

    // numberOptions[i] belongs to NUMBER_OPTIONS[i]. The parser keeps its own copies; these are
    // kept for the isSet() and value() calls further down.
    std::vector<QCommandLineOption> numberOptions;
    numberOptions.reserve(NUMBER_OPTIONS.size());
    for (const NumberOption& numberOption : NUMBER_OPTIONS) {
        // The help text grows piece by piece and gets its full stop last: for the frame time it
        // ends in "From 10 to 10000, default 40." Chained arg() calls also search the text already
        // put in, so a description must not contain a marker such as %1.
        QString description = QStringLiteral("%1 From %2 to %3")
                                  .arg(QLatin1StringView(numberOption.description))
                                  .arg(numberOption.minimum)
                                  .arg(numberOption.maximum);
        if (numberOption.takesRange) {
            description += QStringLiteral(", or a range A..B");
        }
        // A default of 0 is named only where the range starts at 0; where it starts higher, 0 is
        // not a value the user could give.
        if (numberOption.defaultValue > 0 || numberOption.minimum == 0) {
            description += QStringLiteral(", default %1").arg(numberOption.defaultValue);
        }
        numberOptions.emplace_back(QLatin1StringView(numberOption.name),
                                   description + QLatin1Char('.'),
                                   QLatin1StringView(numberOption.valueName));
        parser.addOption(numberOptions.back());
    }
    const QCommandLineOption partOption(QLatin1StringView(PART_NAME),
                                        QString::fromLatin1(PART_DESCRIPTION).arg(MAX_SWEEP_PARTS),
                                        QLatin1StringView(PART_VALUE_NAME));
    parser.addOption(partOption);
    // Kept in the order of PATH_OPTIONS, as above, so that the checks below can use one index for
    // both.
    std::vector<QCommandLineOption> pathOptions;
    pathOptions.reserve(PATH_OPTIONS.size());
    for (const PathOption& pathOption : PATH_OPTIONS) {
        pathOptions.emplace_back(QLatin1StringView(pathOption.name),
                                 QLatin1StringView(pathOption.description),
                                 QLatin1StringView(pathOption.valueName));
        parser.addOption(pathOptions.back());
    }

    // parse() only reports failure, whereas process() would print the error and end the program by
    // itself.
    if (!parser.parse(arguments)) {
        return parseFailure(parser, arguments);
    }
    // addHelpOption() also registers --help-all, as an option of its own that has to be asked for
    // by name. Help comes before any value is read, so --runs x --help still shows the help, but
    // an unknown option has already been refused above.
    if (parser.isSet(helpOption) || parser.isSet(QStringLiteral("help-all"))) {
        // Without an application object the parser cannot know the program's name.
        return HelpRequest{parser.helpText().replace(QStringLiteral("<executable_name>"),
                                                     QStringLiteral("kristall-run"))};
    }
    // No argument stands on its own here: in --runs 3 4 the 3 belongs to --runs, and the 4 is left
    // over and refused.
    if (!parser.positionalArguments().isEmpty()) {
        return usageError(
            QStringLiteral("unexpected argument \"%1\"; every value follows its option, as in "
                           "--runs 3; the options are %2")
                .arg(parser.positionalArguments().first(), listOfOptions()));
    }

    // A single number is held as a range with equal ends, so options with and without ranges share
    // one array.
    std::array<ValueRange, NUMBER_OPTION_COUNT> values{};
    bool sweep = false;
    for (std::size_t i = 0; i < NUMBER_OPTIONS.size(); ++i) {
        const NumberOption& numberOption = NUMBER_OPTIONS[i];
        values[i] = {numberOption.defaultValue, numberOption.defaultValue};
        if (!parser.isSet(numberOptions[i])) {
            continue;
        }
        // value() returns the last one given, so --runs 2 --runs 3 means 3.
        const QString text = parser.value(numberOptions[i]);
        const std::optional<ValueRange> value = parseValue(text, numberOption, sweep);
        if (!value) {
            return usageError(QStringLiteral("%1, not \"%2\"").arg(numberOption.accepts(), text));
        }
        values[i] = *value;
    }

    RunnerOptions options;
    if (parser.isSet(partOption)) {
        const QString text = parser.value(partOption);
        const std::optional<SweepPart> part = parsePart(text);
        if (!part) {
            return usageError(QStringLiteral("%1, not \"%2\"").arg(partAccepts(), text));
        }
        options.part = *part;
        // A part counts as a sweep even if no option was given a range, so that the output names
        // its fields.
        sweep = true;
    }
    options.speed = values[SPEED];
    options.crystals = values[CRYSTALS];
    options.pause = values[PAUSE];
    options.seed = values[SEED];
    options.sweep = sweep;
    // The options cast here take no range, so both ends are equal and the first is the value. The
    // limits in the table have already bounded the runs and the steps, so these casts lose
    // nothing.
    options.runs = static_cast<std::int32_t>(values[RUNS].first);
    options.stopAfter = static_cast<std::int32_t>(values[STOP_AFTER].first);
    // Asks whether the option was given instead of looking at the value, because the table's 0
    // only fills the place of the caller's default.
    options.jobs =
        parser.isSet(numberOptions[JOBS]) ? static_cast<int>(values[JOBS].first) : defaultJobs;
    options.every = static_cast<std::int32_t>(values[EVERY].first);
    options.frameMs = static_cast<std::int32_t>(values[FRAME_MS].first);

    // The first option that asked for the standard output, remembered so that a refusal can name
    // both.
    const PathOption* standardOutputUser = nullptr;
    for (std::size_t i = 0; i < PATH_OPTIONS.size(); ++i) {
        const PathOption& pathOption = PATH_OPTIONS[i];
        if (!parser.isSet(pathOptions[i])) {
            continue;
        }
        const QString text = parser.value(pathOptions[i]);
        // An option can be given with an empty text, as in --png "". An empty path in
        // RunnerOptions means that the output was not asked for, as the check of the plot below
        // shows, so storing it would drop the request without a word.
        if (text.isEmpty()) {
            return usageError(QLatin1StringView(pathOption.accepts) +
                              QStringLiteral(", not an empty text"));
        }
        // Only the tables may go to the standard output; for the other options - is a path like
        // any other.
        if (pathOption.standardOutputAllowed && text == QStringLiteral("-")) {
            if (standardOutputUser != nullptr) {
                return usageError(
                    QStringLiteral("--%1 and --%2 both ask for the standard output (-); at most "
                                   "one output may be -")
                        .arg(QLatin1StringView(standardOutputUser->name),
                             QLatin1StringView(pathOption.name)));
            }
            standardOutputUser = &pathOption;
        } else {
            // Two outputs under one name would leave only the one written last.
            for (std::size_t j = 0; j < i; ++j) {
                // Only the options before this one in the table are looked at, so each pair is
                // compared once. With --png x and --gif x the clash is found at gif, and the
                // message names png first.
                if (parser.isSet(pathOptions[j]) && parser.value(pathOptions[j]) == text) {
                    return usageError(QStringLiteral("--%1 and --%2 both write \"%3\"; give each "
                                                     "output its own file")
                                          .arg(QLatin1StringView(PATH_OPTIONS[j].name),
                                               QLatin1StringView(pathOption.name), text));
                }
            }
        }
        // Reached only when this path has passed all checks above; the row's member pointer
        // selects the field to fill.
        options.*pathOption.member = encodeArgument(text);
    }
    // Runs after the loop, so an empty path or a clash between outputs is reported before a wrong
    // ending. The message quotes the text from the parser, not the encoded path that was tested.
    if (!options.plotPath.empty() && !plotFormatForPath(options.plotPath)) {
        return usageError(QStringLiteral("--plot accepts a file name ending in .svg or .png, not "
                                         "\"%1\"")
                              .arg(parser.value(pathOptions[PLOT])));
    }
    return options;
}

} // namespace kristall::runner
