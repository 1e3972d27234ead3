/*
 * Condenses a simulation state into a Provenance: the settings are gathered into one
 * FieldSettings, settingLabel puts them into words, and the current step is appended.
 */
#include "media/state_provenance.h"

#include "tables/field_label.h"
#include "version/version.h"

#include <string>

namespace kristall::media {

Provenance stateProvenance(std::string_view program, const SimulationState& state) {
    // Values are matched to members by position, so their order must follow FieldSettings'
    // declaration.
    const tables::FieldSettings settings{state.SPEEDANZ,
                                         state.KANZ,
                                         state.PAUSE,
                                         state.update,
                                         tables::FieldSize{state.shape.width, state.shape.height},
                                         static_cast<std::int64_t>(state.shape.edges),
                                         state.nucleation,
                                         std::int64_t{state.ATTEMPTS},
                                         state.delays};
    // The empty second member is the command.
    return {programAndVersion(program),
            {},
            tables::settingLabel(settings) + ", step " + std::to_string(state.SCHRITT)};
}

} // namespace kristall::media
