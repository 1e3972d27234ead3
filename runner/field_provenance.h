#pragma once

// What kristall-run's pictures, movies and label images record of the command and the field
// that made them.

#include "media/provenance.h"
#include "study/plan.h"
#include "study/sweep.h"

#include <string>

namespace kristall::runner {

// "kristall-run 1.0.0": the program and its version.
std::string runnerSoftware();

// The field in the words of a run line with every setting named, then the runs and, when given,
// the steps after which each run is cut: "10/100/1 next-step 500x500 closed continuous 1 attempts
// per-direction seed 7, runs 2, stop-after 50".
std::string fieldDescription(const study::StudyPlan& plan, const study::Field& field);

// The software, the command line (see quotedCommand) and the field's description.
media::Provenance fieldProvenance(const study::StudyPlan& plan, const study::Field& field,
                                  const std::string& commandLine);

} // namespace kristall::runner
