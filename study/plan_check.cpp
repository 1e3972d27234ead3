/*
 * Checks a caller's plan setting by setting and either fills a StudyPlan or returns the first
 * refusal met, so later settings stay unexamined. checkPlan starts from a default plan and
 * overwrites what was given: number series go through checkedSeries, which resolves each range
 * with valuesOf and then looks for shared values, lists of names through namedChoices, and single
 * numbers through checkedNumber. The number of fields is checked only once the series and lists
 * are in the sweep, because it is the product of their sizes. Range arithmetic runs in Wide, since
 * differences and products of 64-bit values need not fit 64 bits.
 */
#include "study/plan_check.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <utility>

namespace kristall::study {

namespace {

// Room for the products of two 64-bit values (__extension__: a GCC and Clang type).
__extension__ typedef __int128 Wide;

// A range's values from low to high, step > 0: the set a ValueRange holds, whichever way it
// counts.
struct Ascending {
    std::int64_t low;
    std::int64_t high;
    std::int64_t step;
};

// A falling range 10, 8, 6 becomes low 6, high 10, step 2. The range's last must be a value it
// really reaches, as valuesOf makes it; otherwise the low of a falling range would be no member,
// and smallestCommon counts its steps from there.
Ascending ascending(const ValueRange& range) {
    const std::int64_t step = range.step > 0 ? range.step : -range.step;
    return {std::min(range.first, range.last), std::max(range.first, range.last), step};
}

// The t with a * t = 1 modulo m (a and m coprime, m >= 1).
Wide inverseModulo(Wide a, Wide m) {
    // Euclid's algorithm on m and a, keeping a * t0 = r0 and a * t1 = r1 modulo m. When r1 reaches
    // 0, r0 is the greatest common divisor, 1, so t0 is the inverse. For a = 3, m = 7 the t values
    // run 0, 1, -2; the loop ends with t0 = -2, which becomes 5, and 3 * 5 = 15 = 1 modulo 7.
    Wide r0 = m;
    Wide r1 = ((a % m) + m) % m;
    Wide t0 = 0;
    Wide t1 = 1;
    while (r1 != 0) {
        const Wide q = r0 / r1;
        r0 = std::exchange(r1, r0 - q * r1);
        t0 = std::exchange(t1, t0 - q * t1);
    }
    return ((t0 % m) + m) % m;
}

Wide floorDivide(Wide a, Wide b) { // b > 0
    // Division in C++ rounds towards zero, so a negative a is negated, rounded up and negated
    // back: -7 by 3 gives -(9 / 3) = -3, not -2.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The smallest value both ranges hold, if they share one: the remainders agree modulo the
// greatest common divisor of the steps, and the first common value within both spans.
std::optional<std::int64_t> smallestCommon(const Ascending& a, const Ascending& b) {
    const std::int64_t low = std::max(a.low, b.low);
    const std::int64_t high = std::min(a.high, b.high);
    if (low > high) {
        return std::nullopt;
    }
    // Steps of a and b can only meet when their starts differ by a multiple of g: 0, 4, 8 and 2,
    // 8, 14 have g = 2 and difference 2 and may meet, while an odd difference never would.
    const Wide g = std::gcd(a.step, b.step);
    const Wide difference = Wide{b.low} - a.low;
    if (difference % g != 0) {
        return std::nullopt;
    }
    const Wide modulus = b.step / g;
    // k is the number of a's steps from a.low to a value on b's grid, taken from 0 to modulus - 1.
    // For 1, 4, 7, ... and 2, 7, 12, ... the difference is 1, the modulus 5 and the inverse of 3
    // is 2, so k = 2 and common = 1 + 3 * 2 = 7. With modulus 1, b's step divides a's, and a.low
    // is already on b's grid.
    const Wide k = modulus == 1 ? 0
                                : (((difference / g) % modulus + modulus) % modulus) *
                                      inverseModulo(a.step / g, modulus) % modulus;
    const Wide common = a.low + a.step * k;
    const Wide period = (a.step / g) * b.step;
    // Common values repeat every period, the least common multiple of the steps. Adding period - 1
    // before the floor rounds up, so first is the smallest of them not below low, even when common
    // itself lies above or below the shared span.
    const Wide first = common + floorDivide(Wide{low} - common + period - 1, period) * period;
    if (first > high) {
        return std::nullopt;
    }
    // first lies between low and high here, so it fits 64 bits again.
    return static_cast<std::int64_t>(first);
}

// The smallest value that two of the ranges hold, if any (each range holds its values once).
// Single values are compared sorted; a longer range with every other range.
std::optional<std::int64_t> smallestRepeat(const std::vector<ValueRange>& ranges) {
    std::vector<std::int64_t> singles;
    std::vector<Ascending> all;
    for (const ValueRange& range : ranges) {
        all.push_back(ascending(range));
        if (range.first == range.last) {
            singles.push_back(range.first);
        }
    }
    std::optional<std::int64_t> smallest;
    const auto found = [&](std::int64_t value) {
        smallest = smallest ? std::min(*smallest, value) : value;
    };
    // Sorting puts equal values side by side, so the first adjacent pair is the smallest repeat
    // among the single values, found without comparing every pair.
    std::sort(singles.begin(), singles.end());
    if (const auto twice = std::adjacent_find(singles.begin(), singles.end());
        twice != singles.end()) {
        found(*twice);
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].low == all[i].high) {
            continue;
        }
        for (std::size_t j = 0; j < all.size(); ++j) {
            // i is always a longer range, so a single value at j must be compared whichever side
            // of i it stands; skipping every j < i would miss the 5 in "5,3..7".
            if (j == i || (all[j].low != all[j].high && j < i)) {
                continue; // a pair of longer ranges is compared once
            }
            if (const std::optional<std::int64_t> common = smallestCommon(all[i], all[j])) {
                found(*common);
            }
        }
    }
    return smallest;
}

// The values of a range as given, or why there are none to take.
std::variant<ValueRange, RefusalReason> valuesOf(const GivenRange& given, const NumberRule& rule) {
    // This must come before the division by step below.
    if (given.step == 0) {
        return RefusalReason::OutOfRange;
    }
    const Wide span = Wide{given.bound} - given.first;
    if ((given.step > 0 && span < 0) || (given.step < 0 && span > 0)) {
        return RefusalReason::Empty;
    }
    // span and step have the same sign here or span is 0, so the quotient is the number of whole
    // steps that fit. From 5 to bound 12 by 3: 7 / 3 = 2 steps, last = 11. From 10 to 3 by -4: -7
    // / -4 = 1 step, last = 6.
    const std::int64_t last =
        static_cast<std::int64_t>(given.first + span / given.step * given.step);
    // The values between lie between these two, so testing the ends covers them all. The bound
    // itself may break the rule as long as no step reaches it.
    if (!rule.allows(given.first) || !rule.allows(last)) {
        return RefusalReason::OutOfRange;
    }
    return ValueRange{given.first, last, given.step};
}

std::variant<ValueSeries, PlanRefusal> checkedSeries(const GivenSeries& given,
                                                     const NumberRule& rule) {
    if (given.empty()) {
        return PlanRefusal{rule.setting, RefusalReason::Empty};
    }
    std::vector<ValueRange> ranges;
    for (std::size_t item = 0; item < given.size(); ++item) {
        const auto values = valuesOf(given[item], rule);
        if (const auto* reason = std::get_if<RefusalReason>(&values)) {
            return PlanRefusal{rule.setting, *reason, item};
        }
        ranges.push_back(std::get<ValueRange>(values));
    }
    // Repeats are sought only once every range is valid, as smallestRepeat relies on nonzero steps
    // and reached ends. The refusal carries the value and leaves item at 0, since two ranges are
    // involved.
    if (const std::optional<std::int64_t> twice = smallestRepeat(ranges)) {
        return PlanRefusal{rule.setting, RefusalReason::Repeated, 0, *twice};
    }
    return ValueSeries(std::move(ranges));
}

// into is written only on success, so the caller puts the default there first; a default is not
// tested against the rule.
std::optional<PlanRefusal> checkedNumber(const std::optional<std::int64_t>& given,
                                         const NumberRule& rule, std::int64_t& into) {
    if (!given) {
        return std::nullopt;
    }
    if (!rule.allows(*given)) {
        return PlanRefusal{rule.setting, RefusalReason::OutOfRange};
    }
    into = *given;
    return std::nullopt;
}

// The values a list of names gives, each once, in the order of the values; the names must be
// those of names, and at least one given.
template <class Value, std::size_t N>
std::variant<std::vector<Value>, PlanRefusal>
namedChoices(const std::vector<std::string>& given, const std::array<std::string_view, N>& names,
             Setting setting) {
    // One flag per value, indexed by the enumerator's number, which must therefore run from 0 to N
    // - 1 in the order of names. A name given twice sets the same flag again and is not refused,
    // unlike a repeated number or size.
    std::array<bool, N> named{};
    for (std::size_t item = 0; item < given.size(); ++item) {
        const std::optional<Value> value = valueNamed<Value>(names, given[item]);
        if (!value) {
            return PlanRefusal{setting, RefusalReason::UnknownRule, item};
        }
        named[static_cast<std::size_t>(*value)] = true;
    }
    if (given.empty()) {
        return PlanRefusal{setting, RefusalReason::Empty};
    }
    std::vector<Value> values;
    for (std::size_t i = 0; i < N; ++i) {
        if (named[i]) {
            values.push_back(static_cast<Value>(i));
        }
    }
    return values;
}

} // namespace

// Returns the member itself, so a caller can set it as well as read it. The series and list
// settings have no such member and throw; the const overload comes through here too.
std::optional<std::int64_t>& GivenPlan::number(Setting setting) {
    switch (setting) {
    case Setting::Runs:
        return runs;
    case Setting::StopAfter:
        return stopAfter;
    case Setting::Jobs:
        return jobs;
    case Setting::Every:
        return every;
    default:
        throw std::logic_error("not a single whole-number setting");
    }
}

std::vector<std::string> listedNames(std::string_view text) {
    constexpr std::string_view SEPARATOR = ",";
    std::vector<std::string> names;
    for (;;) {
        // Empty items are kept: an empty text gives one empty name and "a," gives "a" and "".
        // Without a comma, substr up to npos takes the whole rest, which ends the loop.
        const std::size_t comma = text.find(SEPARATOR);
        names.emplace_back(text.substr(0, comma));
        if (comma == std::string_view::npos) {
            return names;
        }
        text.remove_prefix(comma + SEPARATOR.size());
    }
}

CheckedPlan checkPlan(const GivenPlan& given, int defaultJobs) {
    StudyPlan plan;
    SweepPlan& sweep = plan.sweep;
    // The order must be that of Setting's first five values, because s indexes this array,
    // given.series and NUMBER_RULES alike.
    std::array<ValueSeries*, SERIES_SETTING_COUNT> series{
        &sweep.speed, &sweep.crystals, &sweep.pause, &sweep.seed, &sweep.attempts};
    bool severalValues = false;
    for (std::size_t s = 0; s < SERIES_SETTING_COUNT; ++s) {
        if (!given.series[s]) {
            continue;
        }
        auto checked = checkedSeries(*given.series[s], NUMBER_RULES[s]);
        if (auto* refusal = std::get_if<PlanRefusal>(&checked)) {
            return *refusal;
        }
        *series[s] = std::get<ValueSeries>(std::move(checked));
        severalValues = severalValues || series[s]->size() > 1;
    }

    if (given.updateRules) {
        auto checked =
            namedChoices<UpdateRule>(*given.updateRules, UPDATE_RULE_NAMES, Setting::Update);
        if (auto* refusal = std::get_if<PlanRefusal>(&checked)) {
            return *refusal;
        }
        sweep.updates = std::get<std::vector<UpdateRule>>(std::move(checked));
        // Giving the setting is enough to name it and add its column, even with one value;
        // severalValues needs more than one.
        sweep.namesUpdateRule = true;
        plan.tableForm.updateRule = true;
        severalValues = severalValues || sweep.updates.size() > 1;
    }

    if (given.sizes) {
        if (given.sizes->empty()) {
            return PlanRefusal{Setting::Size, RefusalReason::Empty};
        }
        // Removes the default sizes, which would otherwise be swept too and could count as
        // repeats.
        sweep.sizes.clear();
        for (std::size_t item = 0; item < given.sizes->size(); ++item) {
            const auto [width, height] = (*given.sizes)[item];
            // Tested in 64 bits before the casts below, which could otherwise turn a huge side
            // into an acceptable one.
            if (width < 1 || width > MAX_FIELD_SIDE || height < 1 || height > MAX_FIELD_SIDE) {
                return PlanRefusal{Setting::Size, RefusalReason::OutOfRange, item};
            }
            const FieldSize size{static_cast<std::int32_t>(width),
                                 static_cast<std::int32_t>(height)};
            if (std::find(sweep.sizes.begin(), sweep.sizes.end(), size) != sweep.sizes.end()) {
                return PlanRefusal{Setting::Size, RefusalReason::Repeated, item};
            }
            sweep.sizes.push_back(size);
        }
        sweep.namesSize = true;
        plan.tableForm.size = true;
        severalValues = severalValues || sweep.sizes.size() > 1;
    }

    if (given.edges) {
        auto checked = namedChoices<Edges>(*given.edges, EDGES_NAMES, Setting::Edges);
        if (auto* refusal = std::get_if<PlanRefusal>(&checked)) {
            return *refusal;
        }
        sweep.edges = std::get<std::vector<Edges>>(std::move(checked));
        sweep.namesEdges = true;
        plan.tableForm.edges = true;
        severalValues = severalValues || sweep.edges.size() > 1;
    }
    if (given.nucleations) {
        auto checked =
            namedChoices<NucleationLaw>(*given.nucleations, NUCLEATION_NAMES, Setting::Nucleation);
        if (auto* refusal = std::get_if<PlanRefusal>(&checked)) {
            return *refusal;
        }
        sweep.nucleations = std::get<std::vector<NucleationLaw>>(std::move(checked));
        sweep.namesNucleation = true;
        plan.tableForm.nucleation = true;
        severalValues = severalValues || sweep.nucleations.size() > 1;
    }
    // Attempts was checked with the series above, but like the lists it adds a column only when
    // given.
    if (given.series[static_cast<std::size_t>(Setting::Attempts)]) {
        sweep.namesAttempts = true;
        plan.tableForm.attempts = true;
    }
    if (given.delays) {
        auto checked = namedChoices<DelayLaw>(*given.delays, DELAY_NAMES, Setting::Delays);
        if (auto* refusal = std::get_if<PlanRefusal>(&checked)) {
            return *refusal;
        }
        sweep.delays = std::get<std::vector<DelayLaw>>(std::move(checked));
        sweep.namesDelays = true;
        plan.tableForm.delays = true;
        severalValues = severalValues || sweep.delays.size() > 1;
    }

    // Every count of fields a sweep's parts are numbered by must fit 64 bits.
    Wide fields = 1;
    for (const std::int64_t count : seriesSizes(sweep)) {
        // Testing after each factor keeps fields within 64 bits before the next multiplication, so
        // the product cannot overflow Wide, however many factors follow.
        fields *= count;
        if (fields > Wide{std::numeric_limits<std::int64_t>::max()}) {
            return PlanRefusal{Setting::Seed, RefusalReason::TooManyFields};
        }
    }

    if (given.part) {
        const auto [number, count] = *given.part;
        // The first two tests together also rule out a count below 1.
        if (number < 1 || number > count || count > MAX_PARTS) {
            return PlanRefusal{Setting::Part, RefusalReason::NoSuchPart};
        }
        sweep.part = {number, count};
        // A part counts as several values, so its fields are named even when the whole sweep holds
        // one.
        severalValues = true;
    }
    sweep.namesFields = given.namesFields || severalValues;

    // checkedNumber writes 64-bit values, so the defaults pass through 64-bit locals and are
    // narrowed after the checks; the rules' maxima keep given values within the narrower types.
    std::int64_t runs = plan.runs;
    std::int64_t stopAfter = plan.stopAfter;
    std::int64_t jobs = defaultJobs;
    std::int64_t every = plan.every;
    for (const auto& [setting, into] :
         {std::pair{Setting::Runs, &runs}, std::pair{Setting::StopAfter, &stopAfter},
          std::pair{Setting::Jobs, &jobs}, std::pair{Setting::Every, &every}}) {
        if (auto refusal = checkedNumber(given.number(setting), numberRule(setting), *into)) {
            return *refusal;
        }
    }
    plan.runs = static_cast<std::int32_t>(runs);
    plan.stopAfter = static_cast<std::int32_t>(stopAfter);
    plan.jobs = static_cast<int>(jobs);
    plan.every = static_cast<std::int32_t>(every);
    return plan;
}

} // namespace kristall::study
