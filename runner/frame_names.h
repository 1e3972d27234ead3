#pragma once

// The files a run writes into the frames folder: FOLDER/[TAG-]run-R-step-SSSSSS.png, the field's
// tag only in a sweep. Written and recognised here alone, so the two cannot drift apart.

#include "study/plan.h"
#include "study/sweep.h"

#include <cstdint>
#include <string>

namespace kristall::runner {

// The path of the frame after step of run of field in folder, as plan names it.
std::string framePath(const study::StudyPlan& plan, const std::string& folder,
                      const study::Field& field, std::int32_t run, std::int32_t step);

// Whether name is one that plan may write into its frames folder.
bool isFrameName(const study::StudyPlan& plan, const std::string& name);

} // namespace kristall::runner
