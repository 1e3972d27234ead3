/*
 * Offers the shell's completion the names of the update rules, edges and laws, taken from the
 * simulation's own name tables, so that a name added to one of them is offered without a change
 * here.
 */
#include "runner/option_words.h"

#include "cli/command_line.h"
#include "runner/option_rules.h"
#include "simulation/field_shape.h"
#include "simulation/laws.h"
#include "simulation/update_rule.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kristall::runner {

namespace {

std::vector<std::string> wordsOf(std::span<const std::string_view> names) {
    return {names.begin(), names.end()};
}

} // namespace

void offerNamedChoices(cli::CommandLine& line) {
    line.offerWords(UPDATE_NAME, wordsOf(UPDATE_RULE_NAMES));
    line.offerWords(EDGES_NAME, wordsOf(EDGES_NAMES));
    line.offerWords(NUCLEATION_NAME, wordsOf(NUCLEATION_NAMES));
    line.offerWords(DELAYS_NAME, wordsOf(DELAY_NAMES));
}

} // namespace kristall::runner
