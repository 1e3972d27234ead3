#include "report/setting_words.h"

namespace kristall::report {

std::string settingWords(const Setting& setting, std::optional<std::size_t> leftOut) {
    std::string words;
    for (std::size_t p = 0; p < SETTING_PARAMETERS.size(); ++p) {
        if (p == leftOut) {
            continue;
        }
        words += (words.empty() ? "" : ", ") + std::string(SETTING_PARAMETERS[p].name) + " " +
                 numberText(setting.*SETTING_PARAMETERS[p].member);
    }
    return words;
}

std::string countedWords(std::int64_t count, const char* noun) {
    return numberText(count) + " " + noun + (count == 1 ? "" : "s");
}

} // namespace kristall::report
