#pragma once

// The files a run writes into the frames folder: FOLDER/[TAG-]run-R-step-SSSSSS.png, the field's
// tag only in a sweep. Written and recognised here alone, so the two cannot drift apart.

#include "runner/command_line.h"
#include "study/sweep.h"

#include <cstdint>
#include <string>

namespace kristall::runner {

// The path of the frame after step of run of field in command's frames folder.
std::string framePath(const RunnerCommand& command, const study::Field& field, std::int32_t run,
                      std::int32_t step);

// Whether name is one that command may write into its frames folder.
bool isFrameName(const RunnerCommand& command, const std::string& name);

} // namespace kristall::runner
