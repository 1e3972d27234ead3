#pragma once

// The text a field adds to the study's outputs: its run lines and a stream per table.

#include "tables/table_declarations.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace kristall::output {
class OutputFile;
}

namespace kristall::study {

// The text streams a field produces, each bound for any number of outputs (or none): the run
// lines first, then one stream per table, in the order of the table kinds.
inline constexpr std::size_t RUN_LINES = 0;
inline constexpr std::size_t CHANNEL_COUNT = 1 + tables::TABLE_KIND_COUNT;

constexpr std::size_t channelOf(tables::TableKind table) {
    return 1 + static_cast<std::size_t>(table);
}

using FieldText = std::array<std::string, CHANNEL_COUNT>;

// Where each channel's text goes: every output listed for it, or nowhere.
using ChannelOutputs = std::array<std::vector<output::OutputFile*>, CHANNEL_COUNT>;

} // namespace kristall::study
