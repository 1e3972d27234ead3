#pragma once

// Every output of kristall-run, declared once: its option, its help, what it accepts, its kind,
// and what writes it. The command line, the checks of the names, the opening and the commit all
// read this list; adding an output is one entry here and its writer.

#include "output/output_set.h"
#include "runner/field_outputs.h"
#include "tables/table_declarations.h"

#include <optional>
#include <span>
#include <vector>

namespace kristall::runner {

struct RunnerOutput {
    output::OutputDeclaration output;
    // The table this output receives, for a table.
    std::optional<tables::TableKind> table;
    // What writes a per-field output or the frames, one writer per thread; null for the others.
    FieldOutputMaker makeFieldOutput = nullptr;
};

std::span<const RunnerOutput> runnerOutputs();
// The declarations alone, in the same order, for the command line and the output set.
const std::vector<output::OutputDeclaration>& runnerOutputDeclarations();

} // namespace kristall::runner
