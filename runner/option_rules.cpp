/*
 * Describes the options that take a value and turns their text into numbers. The table of
 * whole-number options takes ranges and defaults from the study's number rules and adds one entry
 * for the frame time; the refusal texts are built from the same numbers. The parsers judge the
 * form of a value and return nullopt when it does not fit. Whether a number suits its setting is
 * left to the plan check, except for the frame time, which is tested here.
 */
#include "runner/option_rules.h"

#include "runner/whole_number.h"

#include <stdexcept>

namespace kristall::runner {

namespace {

using study::Setting;

// The frame time has no setting in the plan, so its limits live here. In a GIF's hundredths of a
// second they are 1 and 1000, and the default is 4.
constexpr std::int64_t MIN_FRAME_MS = 10;
constexpr std::int64_t MAX_FRAME_MS = 10'000;
constexpr std::int64_t DEFAULT_FRAME_MS = 40;
// A GIF keeps a frame's time in hundredths of a second.
constexpr std::int64_t FRAME_MS_STEP = 10;

// A range is searched for this separator first and only the text after it for the step, so
// 10..50:20 is read as 10, 50 and 20.
constexpr std::string_view RANGE_SEPARATOR = "..";
constexpr std::string_view STEP_SEPARATOR = ":";

// The entry keeps a bare pointer into the rule's name, so that name must end with a null character
// and outlive the table. The step is 1, which lets every whole number through.
constexpr NumberOption optionFor(Setting setting, const char* valueName, const char* description) {
    const study::NumberRule& rule = study::numberRule(setting);
    return {rule.name.data(), valueName,         description, rule.minimum,
            rule.maximum,     rule.defaultValue, 1,           setting};
}

// One item of a series: N, A..B or A..B:S.
std::optional<study::GivenRange> parseRange(std::string_view text) {
    const std::size_t dots = text.find(RANGE_SEPARATOR);
    if (dots == std::string_view::npos) {
        // No colon is looked for without the dots, so a step can only follow a range: 5:2 reaches
        // wholeNumber as one text.
        const std::optional<std::int64_t> value = wholeNumber(text);
        return value ? std::optional(study::GivenRange::single(*value)) : std::nullopt;
    }
    std::string_view last = text.substr(dots + RANGE_SEPARATOR.size());
    // A range without a colon keeps this step, so 10..50 means the same as 10..50:1.
    std::optional<std::int64_t> step = 1;
    if (const std::size_t colon = last.find(STEP_SEPARATOR); colon != std::string_view::npos) {
        step = wholeNumber(last.substr(colon + STEP_SEPARATOR.size()));
        last = last.substr(0, colon);
    }
    const std::optional<std::int64_t> first = wholeNumber(text.substr(0, dots));
    const std::optional<std::int64_t> bound = wholeNumber(last);
    // A step of 0 would never get past the first value, so it counts as bad form. The order of the
    // two ends is not tested here: 50..10 is handed on as it was written.
    if (!first || !bound || !step || *step == 0) {
        return std::nullopt;
    }
    return study::GivenRange{*first, *bound, *step};
}

} // namespace

// The options' descriptions; the ranges are the plan's.
const std::array<NumberOption, study::NUMBER_RULES.size() + 1> NUMBER_OPTIONS{{
    optionFor(Setting::Speed, "N", "Max Speeddiff: speeds are drawn from 0 to N - 1."),
    optionFor(Setting::Crystals, "N", "Max. Anz. K-Punkte: at most N crystals per run."),
    optionFor(Setting::Pause, "N", "Pause zw. KrisStart: seeds are tried every N steps."),
    optionFor(Setting::Attempts, "A",
              "Under continuous nucleation, try A seeds at the run start and at every N-th step "
              "(--pause), each while fewer than --crystals are placed; when given, the tables "
              "have an attempts column."),
    optionFor(Setting::Runs, "N", "Play N runs per field on one continuing random sequence."),
    optionFor(Setting::StopAfter, "S",
              "Cut every run after S steps (default: play each run to its end)."),
    optionFor(Setting::Seed, "N",
              "Seed the random generator with N; 0 gives the window's sequence."),
    optionFor(Setting::Jobs, "N", "Play fields on N threads (default: one per processor)."),
    optionFor(Setting::Every, "N",
              "Movie frames after every N-th step (and after each run's start and end)."),
    {"frame-ms", "M", "Show each movie frame for M milliseconds.", MIN_FRAME_MS, MAX_FRAME_MS,
     DEFAULT_FRAME_MS, FRAME_MS_STEP, std::nullopt},
}};

// Bound to the last entry, so the frame time must stay at the end of the table.
const NumberOption& FRAME_MS_OPTION = NUMBER_OPTIONS.back();

// Searches the table from the front. The frame time's entry never matches, because an empty
// optional is not equal to any setting. A setting that has no entry is a mistake in the program,
// not in the command line, hence the exception.
const NumberOption& optionOf(Setting setting) {
    for (const NumberOption& option : NUMBER_OPTIONS) {
        if (option.setting == setting) {
            return option;
        }
    }
    throw std::logic_error("no option gives the setting");
}

// This and the texts below are std::string objects that are built before main starts, so
// initialisers of globals in other source files must not rely on them.
const std::string UPDATE_DESCRIPTION =
    "How a step's sweep treats the cells it claims: in-place (the window's rule: a cell claimed "
    "ahead of the sweep is processed in the same sweep) or next-step (a claimed cell joins the "
    "front for the next step). A list such as in-place,next-step plays each field with both. "
    "Default in-place; when given, the tables have an update column.";
const std::string UPDATE_ACCEPTS =
    "--update accepts in-place or next-step, or both as in-place,next-step";

// The largest side comes from the constant, but the default of 500 is written out in the text and
// has to be kept in step by hand.
const std::string SIZE_DESCRIPTION =
    "The field's size in cells: N for N x N, or WxH for W columns and H rows, each from 1 to " +
    std::to_string(study::MAX_FIELD_SIDE) +
    "; a seed's column is drawn from W, its row from H. A list such as 256,512,1024x512 plays "
    "each field at every size. Default 500; when given, the tables have width and height "
    "columns.";
const std::string SIZE_ACCEPTS = "--size accepts N or WxH, whole numbers from 1 to " +
                                 std::to_string(study::MAX_FIELD_SIDE) +
                                 ", or a list of them such as 256,512,1024x512, each once";

const std::string EDGES_DESCRIPTION =
    "What lies beyond the field's edges: closed (the window's field: a neighbour outside it is "
    "not tried) or periodic (the field wraps round: the neighbour across an edge is the cell on "
    "the opposite edge). A list such as closed,periodic plays each field with both. Default "
    "closed; when given, the tables have an edges column.";
const std::string EDGES_ACCEPTS = "--edges accepts closed or periodic, or both as closed,periodic";

const std::string NUCLEATION_DESCRIPTION =
    "When seeds are tried: continuous (the window's law: --attempts seeds at the run start and at "
    "every --pause-th step, while fewer than --crystals are placed) or saturation (exactly "
    "--crystals seeds at the run start, a try on a taken cell lost, none afterwards). A list "
    "such as continuous,saturation plays each field under both. Default continuous; when given, "
    "the tables have a nucleation column.";
const std::string NUCLEATION_ACCEPTS =
    "--nucleation accepts continuous or saturation, or both as continuous,saturation";

const std::string DELAYS_DESCRIPTION =
    "How a seed draws its growth delays: per-direction (the window's: four draws, up, right, "
    "down, left) or per-crystal (one draw for all four). A list plays each field under both. "
    "Default per-direction; when given, the tables have a delays column.";
const std::string DELAYS_ACCEPTS =
    "--delays accepts per-direction or per-crystal, or both as per-direction,per-crystal";

// With N = 3, field 4 falls into part (4 mod 3) + 1 = 2, so part 2 plays fields 1, 4, 7 and so on.
const std::string PART_DESCRIPTION =
    "Play only part K of N of the sweep's fields: numbered 0, 1, 2, ... in the sweep's order, "
    "field i falls into part (i mod N) + 1, so the N parts together play every field once. "
    "Lines and files name their fields. 1 <= K <= N <= " +
    std::to_string(study::MAX_PARTS) + ".";
const std::string PART_ACCEPTS =
    "--part accepts K/N, whole numbers with 1 <= K <= N <= " + std::to_string(study::MAX_PARTS) +
    " (the K-th of N parts)";

// For the frame time this gives "--frame-ms accepts a multiple of 10 from 10 to 10000". The range
// form is named only for settings a sweep can vary, so the message never offers what the option
// would refuse.
std::string NumberOption::accepts() const {
    std::string text = "--" + std::string(name);
    if (step > 1) {
        text += " accepts a multiple of " + std::to_string(step) + " from ";
    } else {
        text += " accepts a whole number from ";
    }
    text += std::to_string(minimum) + " to " + std::to_string(maximum);
    if (takesSeries()) {
        text += " or a range A..B of them with A <= B";
    }
    return text;
}

// One bad item refuses the whole list. isSweep is touched only after the last item was read, so a
// refusal leaves it as it was.
std::optional<study::GivenSeries> parseSeries(std::string_view text, bool& isSweep) {
    study::GivenSeries series;
    for (const std::string_view item : study::listedNames(text)) {
        const std::optional<study::GivenRange> range = parseRange(item);
        if (!range) {
            return std::nullopt;
        }
        series.push_back(*range);
    }
    // The range form counts as a sweep even if it holds one value: 5..5 is a sweep, 5 alone is
    // not. A flag that an earlier option has raised stays raised, so callers can pass one variable
    // for all options.
    isSweep = isSweep || series.size() > 1 || text.find(RANGE_SEPARATOR) != std::string_view::npos;
    return series;
}

std::optional<std::vector<std::array<std::int64_t, 2>>> parseSizes(std::string_view text,
                                                                   bool& isSweep) {
    std::vector<std::array<std::int64_t, 2>> sizes;
    for (const std::string_view item : study::listedNames(text)) {
        // Without an x the position is npos, and substr(0, npos) is the whole item. So 256 gives
        // the width 256 and the height copies it, while 1024x512 gives 1024 and 512.
        const std::size_t times = item.find('x');
        const std::optional<std::int64_t> width = wholeNumber(item.substr(0, times));
        const std::optional<std::int64_t> height =
            times == std::string_view::npos ? width : wholeNumber(item.substr(times + 1));
        if (!width || !height) {
            return std::nullopt;
        }
        sizes.push_back({*width, *height});
    }
    // One size, even an oblong one such as 1024x512, is no sweep; only a list is.
    isSweep = isSweep || sizes.size() > 1;
    return sizes;
}

std::optional<std::int64_t> parseFrameMs(std::string_view text) {
    const NumberOption& option = FRAME_MS_OPTION;
    const std::optional<std::int64_t> value = wholeNumber(text);
    // 45 lies within the range but 45 % 10 is 5, so it is refused, while 40 passes.
    if (!value || *value < option.minimum || *value > option.maximum || *value % option.step != 0) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::array<std::int64_t, 2>> parsePart(std::string_view text) {
    // Only the first slash splits, so 1/2/3 leaves 2/3 as the text of the count.
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<std::int64_t> number = wholeNumber(text.substr(0, slash));
    const std::optional<std::int64_t> count = wholeNumber(text.substr(slash + 1));
    if (!number || !count) {
        return std::nullopt;
    }
    // Only the form has been judged: 3/2 is returned as 3 and 2, and the plan check compares them.
    return std::array{*number, *count};
}

} // namespace kristall::runner
