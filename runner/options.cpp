#include "options.h"

#include <QCommandLineParser>

#include <array>
#include <limits>
#include <optional>
#include <vector>

namespace kristall::runner {

namespace {

// A whole-number option, with the range it accepts.
struct NumberOption {
    const char* name;
    const char* valueName;
    const char* description;
    std::int64_t minimum;
    std::int64_t maximum;
    std::int64_t defaultValue;

    QString accepts() const {
        return QStringLiteral("--%1 accepts a whole number from %2 to %3")
            .arg(QLatin1StringView(name))
            .arg(minimum)
            .arg(maximum);
    }
};

constexpr std::int64_t INT32_LIMIT = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t UINT32_LIMIT = std::numeric_limits<std::uint32_t>::max();

enum NumberOptionIndex { SPEED, CRYSTALS, PAUSE, RUNS, STOP_AFTER, SEED, NUMBER_OPTION_COUNT };

constexpr std::array<NumberOption, NUMBER_OPTION_COUNT> NUMBER_OPTIONS{{
    {"speed", "N", "Max Speeddiff: speeds are drawn from 0 to N - 1.", SPEED_RANGE.minimum,
     SPEED_RANGE.maximum, SPEED_RANGE.initial},
    {"crystals", "N", "Max. Anz. K-Punkte: at most N crystals per run.",
     CRYSTAL_COUNT_RANGE.minimum, CRYSTAL_COUNT_RANGE.maximum, CRYSTAL_COUNT_RANGE.initial},
    {"pause", "N", "Pause zw. KrisStart: a seed is tried every N steps.", PAUSE_RANGE.minimum,
     PAUSE_RANGE.maximum, PAUSE_RANGE.initial},
    {"runs", "N", "Play N runs on one continuing random sequence.", 1, INT32_LIMIT, 1},
    {"stop-after", "S", "Cut every run after S steps (default: play each run to its end).", 0,
     INT32_LIMIT, INT32_LIMIT},
    {"seed", "N", "Seed the random generator with N; 0 gives the window's sequence.", 0,
     UINT32_LIMIT, Random::DEFAULT_SEED},
}};

const char* const PNG_ACCEPTS = "--png accepts the path of the PNG file to write";

const char* const OUTPUT_FORMAT =
    "After each run one line is printed:\n"
    "  run R: steps S, crystals K, cells C, finished\n"
    "with 'stopped' in place of 'finished' when --stop-after cut the run.";

QString withProgramName(const QString& message) {
    return QStringLiteral("kristall-run: ") + message;
}

QString listOfOptions() {
    QStringList names;
    for (const NumberOption& option : NUMBER_OPTIONS) {
        names << QStringLiteral("--") + QLatin1StringView(option.name);
    }
    names << QStringLiteral("--png") << QStringLiteral("--help");
    return names.join(QStringLiteral(", "));
}

std::optional<std::int64_t> parseWholeNumber(const QString& text, const NumberOption& option) {
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    if (!ok || value < option.minimum || value > option.maximum) {
        return std::nullopt;
    }
    return value;
}

// The parser's own message for a value option without a value names the option in quotes; say
// instead what the option accepts.
QString missingValueMessage(const QString& parserMessage) {
    for (const NumberOption& option : NUMBER_OPTIONS) {
        if (parserMessage.contains(QStringLiteral("'--%1'").arg(QLatin1StringView(option.name)))) {
            return option.accepts() + QStringLiteral(", and none was given");
        }
    }
    if (parserMessage.contains(QStringLiteral("'--png'"))) {
        return QLatin1StringView(PNG_ACCEPTS) + QStringLiteral(", and none was given");
    }
    return parserMessage;
}

// Why the parser refused the command line: an unknown option, or an option without its value.
UsageError parseFailure(const QCommandLineParser& parser) {
    const QStringList unknown = parser.unknownOptionNames();
    if (unknown.isEmpty()) {
        return UsageError{withProgramName(missingValueMessage(parser.errorText()))};
    }
    const QString& name = unknown.first();
    const QString dashes = name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--");
    return UsageError{withProgramName(QStringLiteral("unknown option %1%2; the options are %3")
                                          .arg(dashes, name, listOfOptions()))};
}

} // namespace

ParsedCommandLine parseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Plays crystal growth runs on the 500 x 500 field without a window.\n\n") +
        QLatin1StringView(OUTPUT_FORMAT));
    const QCommandLineOption helpOption = parser.addHelpOption();

    std::vector<QCommandLineOption> numberOptions;
    numberOptions.reserve(NUMBER_OPTIONS.size());
    for (const NumberOption& numberOption : NUMBER_OPTIONS) {
        const QString description = QStringLiteral("%1 From %2 to %3, default %4.")
                                        .arg(QLatin1StringView(numberOption.description))
                                        .arg(numberOption.minimum)
                                        .arg(numberOption.maximum)
                                        .arg(numberOption.defaultValue);
        numberOptions.emplace_back(QLatin1StringView(numberOption.name), description,
                                   QLatin1StringView(numberOption.valueName));
        parser.addOption(numberOptions.back());
    }
    const QCommandLineOption pngOption(
        QStringLiteral("png"), QStringLiteral("Write the picture after the last run to FILE."),
        QStringLiteral("FILE"));
    parser.addOption(pngOption);

    if (!parser.parse(arguments)) {
        return parseFailure(parser);
    }
    if (parser.isSet(helpOption)) {
        return HelpRequest{parser.helpText()};
    }
    if (!parser.positionalArguments().isEmpty()) {
        return UsageError{withProgramName(
            QStringLiteral("unexpected argument \"%1\"; every value follows its option, as in "
                           "--runs 3; the options are %2")
                .arg(parser.positionalArguments().first(), listOfOptions()))};
    }

    std::array<std::int64_t, NUMBER_OPTION_COUNT> values{};
    for (std::size_t i = 0; i < NUMBER_OPTIONS.size(); ++i) {
        const NumberOption& numberOption = NUMBER_OPTIONS[i];
        values[i] = numberOption.defaultValue;
        if (!parser.isSet(numberOptions[i])) {
            continue;
        }
        const QString text = parser.value(numberOptions[i]);
        const std::optional<std::int64_t> value = parseWholeNumber(text, numberOption);
        if (!value) {
            return UsageError{withProgramName(
                QStringLiteral("%1, not \"%2\"").arg(numberOption.accepts(), text))};
        }
        values[i] = *value;
    }

    RunnerOptions options;
    options.settings = {static_cast<int>(values[SPEED]), static_cast<int>(values[CRYSTALS]),
                        static_cast<int>(values[PAUSE])};
    options.runs = static_cast<std::int32_t>(values[RUNS]);
    options.stopAfter = static_cast<std::int32_t>(values[STOP_AFTER]);
    options.seed = static_cast<std::uint32_t>(values[SEED]);
    if (parser.isSet(pngOption)) {
        options.pngPath = parser.value(pngOption);
        if (options.pngPath.isEmpty()) {
            return UsageError{withProgramName(QLatin1StringView(PNG_ACCEPTS) +
                                              QStringLiteral(", not an empty text"))};
        }
    }
    return options;
}

} // namespace kristall::runner
