#pragma once

// The one order in which a command writes its outputs, which both programs follow:
// 1. settle which file each output is, every refusal before anything is made;
// 2. arm the clean-up of interrupts when files are written (the thread that waits for the
//    signals starts before the first temporary file is made);
// 3. open every output, and ready what is made from them (afterOpen);
// 4. do the work (work), which writes to the outputs;
// 5. commit every output together.
// The first phase that stops ends the sequence; the outputs not committed are then discarded
// when the OutputSet goes, and every file keeps its old contents.

#include "output/outcome.h"
#include "output/output_set.h"

#include <functional>

namespace kristall::output {

[[nodiscard]] Outcome writeInSequence(OutputSet& outputs, const OutputPlaces& places,
                                      const std::function<Outcome()>& afterOpen,
                                      const std::function<Outcome()>& work);

} // namespace kristall::output
