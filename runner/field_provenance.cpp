/*
 * Builds the provenance stored with output files: fieldProvenance joins the program's version, the
 * caller's command line and the text from fieldDescription.
 */
#include "runner/field_provenance.h"

#include "runner/command_line.h"
#include "simulation/play.h"
#include "version/version.h"

namespace kristall::runner {

std::string runnerSoftware() { return programAndVersion(PROGRAM.name()); }

std::string fieldDescription(const study::StudyPlan& plan, const study::Field& field) {
    // The flags are set on a copy, so the label spells out these settings while the caller's field
    // keeps its own shorter naming.
    study::Field named = field;
    named.namesUpdateRule = true;
    named.namesSize = true;
    named.namesEdges = true;
    named.namesNucleation = true;
    named.namesAttempts = true;
    named.namesDelays = true;
    std::string description = named.label() + ", runs " + std::to_string(plan.runs);
    // An unlimited run adds nothing; a limit of 50 adds ", stop-after 50".
    if (plan.stopAfter != NO_STEP_LIMIT) {
        description += ", stop-after " + std::to_string(plan.stopAfter);
    }
    return description;
}

media::Provenance fieldProvenance(const study::StudyPlan& plan, const study::Field& field,
                                  const std::string& commandLine) {
    return {runnerSoftware(), commandLine, fieldDescription(plan, field)};
}

} // namespace kristall::runner
