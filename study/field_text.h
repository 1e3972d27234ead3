#pragma once

// The text a field adds to the study's outputs.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace kristall::output {
class OutputFile;
}

namespace kristall::study {

// The text streams a field produces, each bound for one output (or none).
enum Channel : std::size_t { RUN_LINES, RUNS_TABLE, STEPS_TABLE, CRYSTALS_TABLE, CHANNEL_COUNT };

using FieldText = std::array<std::string, CHANNEL_COUNT>;

// Where each channel's text goes: every output listed for it, or nowhere.
using ChannelOutputs = std::array<std::vector<output::OutputFile*>, CHANNEL_COUNT>;

} // namespace kristall::study
