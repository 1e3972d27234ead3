/*
 * Makes label text by joining names and numbers, each part after the first led by a comma.
 */
#include "report/setting_words.h"

#include "tables/cell_text.h"

namespace kristall::report {

std::string settingWords(const Setting& setting, bool namesUpdateRule,
                         std::optional<std::size_t> leftOut) {
    std::string words;
    for (std::size_t p = 0; p < SETTING_PARAMETERS.size(); ++p) {
        // An empty leftOut equals no index, so nothing is skipped then.
        if (p == leftOut) {
            continue;
        }
        words += (words.empty() ? "" : ", ") + std::string(SETTING_PARAMETERS[p].name) + " " +
                 tables::integerText(setting.*SETTING_PARAMETERS[p].member);
    }
    if (namesUpdateRule) {
        // The comma depends on the words so far, not on the index, so it stays right whichever
        // parameter was left out.
        words += (words.empty() ? "" : ", ") +
                 std::string(UPDATE_RULE_NAMES[static_cast<std::size_t>(setting.update)]);
    }
    return words;
}

std::string countedWords(std::int64_t count, const char* noun) {
    return tables::integerText(count) + " " + noun + (count == 1 ? "" : "s");
}

} // namespace kristall::report
