#pragma once

// The text a field adds to the study's outputs: its run lines and a stream per table.

#include "compression/compression.h"
#include "tables/table_declarations.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace kristall::output {
class ByteSink;
}

namespace kristall::study {

// The text streams a field produces, each bound for any number of outputs (or none): the run
// lines first, then one stream per table, in the order of the table kinds.
inline constexpr std::size_t RUN_LINES = 0;
inline constexpr std::size_t CHANNEL_COUNT = 1 + tables::TABLE_KIND_COUNT;

constexpr std::size_t channelOf(tables::TableKind table) {
    return 1 + static_cast<std::size_t>(table);
}

// A channel's text of one field not yet written: for a compressed channel, the stretches already
// compressed (complete members or frames, in order), then the text after them; for a plain
// channel only the text.
struct ChannelText {
    std::string compressed;
    std::string text;

    std::size_t size() const { return compressed.size() + text.size(); }
};

using FieldText = std::array<ChannelText, CHANNEL_COUNT>;

// Where a channel's text goes and how: every output listed (or none), each receiving the same
// bytes, the table's header first, compressed as the outputs' names ask (for all of them alike).
struct Channel {
    std::vector<output::ByteSink*> outputs;
    compression::Compression compression = compression::Compression::None;
    std::string header; // with its newline; empty for the run lines
};

using Channels = std::array<Channel, CHANNEL_COUNT>;

// How a compressed channel's text is cut into members or frames, so that the bytes are the same
// whatever the threads do: a field's text is compressed by the thread that played it, in
// stretches that end at a run's end once FIELD_STRETCH_BYTES have gathered, and at the field's
// end when at least SMALL_STRETCH_BYTES are left. A smaller rest (a runs table's row) is gathered
// with the following fields' in field order and compressed once SMALL_STRETCH_BYTES have
// gathered: units of a few rows grow instead of shrink (a run's row alone by a tenth to a
// quarter), while 64 rows of 3 kB shrink to a 3.5th.
inline constexpr std::size_t FIELD_STRETCH_BYTES = std::size_t{1} << 20;
inline constexpr std::size_t SMALL_STRETCH_BYTES = std::size_t{8} << 10;

} // namespace kristall::study
