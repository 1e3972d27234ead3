/*
 * Builds a field's label by appending to one string: the three numbers first, then each optional
 * setting that is present, in a fixed order, and last the seed. The caller's LabelForm supplies
 * the separators, so the same code yields text and file names.
 */
#include "tables/field_label.h"

#include "tables/cell_text.h"
#include "tables/edge_names.h"

namespace kristall::tables {

namespace {

// What follows the number of attempts in a label: "3 attempts".
constexpr const char* ATTEMPTS_WORD = "attempts";

} // namespace

std::string settingLabel(const FieldSettings& settings, LabelForm form) {
    std::string label = integerText(settings.speed) + form.betweenSettings +
                        integerText(settings.crystals) + form.betweenSettings +
                        integerText(settings.pause);
    if (settings.namedRule) {
        label += form.betweenWords;
        label += updateRuleName(*settings.namedRule);
    }
    if (settings.namedSize) {
        label += form.betweenWords + integerText(settings.namedSize->width) + 'x' +
                 integerText(settings.namedSize->height);
    }
    // The value indexes EDGES_NAMES directly, so it must be 0 (closed) or 1 (periodic).
    if (settings.namedEdges) {
        label += form.betweenWords;
        label += EDGES_NAMES[static_cast<std::size_t>(*settings.namedEdges)];
    }
    if (settings.namedNucleation) {
        label += form.betweenWords;
        label += NUCLEATION_NAMES[static_cast<std::size_t>(*settings.namedNucleation)];
    }
    // With IN_FILE_NAMES, 3 attempts after 10, 100 and 1 give "10-100-1-3-attempts".
    if (settings.namedAttempts) {
        label += form.betweenWords + integerText(*settings.namedAttempts) + form.betweenWords +
                 ATTEMPTS_WORD;
    }
    if (settings.namedDelays) {
        label += form.betweenWords;
        label += DELAY_NAMES[static_cast<std::size_t>(*settings.namedDelays)];
    }
    return label;
}

std::string fieldLabel(const FieldSettings& settings, std::int64_t seed, LabelForm form) {
    // The leading std::string makes each + a concatenation; a bare char + "seed" would be pointer
    // arithmetic.
    return settingLabel(settings, form) + form.betweenWords + "seed" + form.betweenWords +
           integerText(seed);
}

} // namespace kristall::tables
