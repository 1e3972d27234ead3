#include "runner/frame_names.h"
#include "runner/whole_number.h"

#include <optional>
#include <string_view>

namespace kristall::runner {

namespace {

constexpr std::string_view RUN = "run-";
constexpr std::string_view STEP = "-step-";
constexpr std::string_view EXTENSION = ".png";
// Steps are written with at least this many digits, zeros in front.
constexpr std::size_t STEP_DIGITS = 6;
constexpr char TAG_END = '-';
// What every field's tag holds (see Field::fileTag).
constexpr std::string_view TAG_MARK = "-seed-";

// Whether text, all of it, is a whole number in [low, high].
bool numberIn(std::string_view text, std::int64_t low, std::int64_t high) {
    const std::optional<std::int64_t> value = wholeNumber(text);
    return value && low <= *value && *value <= high;
}

} // namespace

std::string framePath(const study::StudyPlan& plan, const std::string& folder,
                      const study::Field& field, std::int32_t run, std::int32_t step) {
    std::string path = folder + "/";
    if (plan.sweep.namesFields) {
        path += field.fileTag();
        path += TAG_END;
    }
    const std::string stepDigits = std::to_string(step);
    path.append(RUN).append(std::to_string(run)).append(STEP);
    if (stepDigits.size() < STEP_DIGITS) {
        path.append(STEP_DIGITS - stepDigits.size(), '0');
    }
    return path.append(stepDigits).append(EXTENSION);
}

bool isFrameName(const study::StudyPlan& plan, const std::string& name) {
    const std::size_t runAt = name.rfind(RUN);
    const std::size_t stepAt = name.rfind(STEP);
    if (runAt == std::string::npos || stepAt == std::string::npos || stepAt < runAt ||
        name.size() < EXTENSION.size() ||
        name.compare(name.size() - EXTENSION.size(), EXTENSION.size(), EXTENSION) != 0) {
        return false;
    }
    const std::string_view whole(name);
    const std::string_view run = whole.substr(runAt + RUN.size(), stepAt - runAt - RUN.size());
    const std::string_view step =
        whole.substr(stepAt + STEP.size(), name.size() - EXTENSION.size() - stepAt - STEP.size());
    if (!numberIn(run, 1, plan.runs) || step.size() < STEP_DIGITS ||
        !numberIn(step, 0, plan.stopAfter) || (step.size() > STEP_DIGITS && step.front() == '0')) {
        return false;
    }
    const std::string_view prefix = whole.substr(0, runAt);
    if (!plan.sweep.namesFields) {
        return prefix.empty();
    }
    // A field's tag and its end; only the settings and seeds of the sweep make one.
    const study::Sweep sweep(plan.sweep);
    return !prefix.empty() && prefix.back() == TAG_END && sweep.fieldCount() > 0 &&
           prefix.find(TAG_MARK) != std::string_view::npos;
}

} // namespace kristall::runner
