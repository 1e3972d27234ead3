#pragma once

// The plot of a sweep: its fields' growth curves gathered, drawn and written.

#include "field_player.h"
#include "plot.h"
#include "sweep.h"

#include "output/checked_file.h"

#include <map>
#include <string>

namespace kristall::runner {

// A field's curves, labelled, with the Avrami fit over all of its runs.
PlotField plotFieldOf(const Field& field, FieldCurves curves);

// Draws fields (in the order of their keys) in the format path's extension names and writes
// the result to file, which is committed. Returns why that failed, or an empty text. Must be
// called from the main thread, with no other thread running.
std::string writePlot(const std::map<std::int64_t, PlotField>& fields, const std::string& path,
                      output::OutputFile& file);

} // namespace kristall::runner
