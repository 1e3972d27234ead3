#pragma once

// The text outputs of a sweep (run lines and tables), written in field order whatever order the
// threads finish their fields in, with bounded memory.

#include "compression/compressor.h"
#include "output/byte_sink.h"
#include "study/field_text.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace kristall::study {

// Fields are numbered 0, 1, 2, ... and written in that order. The field next in line (the head)
// writes through; any other field keeps its text until its turn, up to a cap per field, and then
// waits for its turn. A thread may start a field only a few fields ahead of the head, so the
// text held at once stays below (fields ahead) x (cap) whatever the sweep's size.
//
// A compressed channel takes the members or frames its fields' threads made as they come, and
// gathers the small rests of fields (see SMALL_STRETCH_BYTES) in field order, compressing them
// here; finish() writes the last rest.
//
// All members may be called from any thread.
class OrderedOutput {
public:
    // Each channel's header is written (or gathered) at once. fieldsAhead is how far beyond the
    // head a field may start. Both callbacks are called under the lock: beforeWrite before any
    // text is written, onFieldWritten after each field's text is written.
    OrderedOutput(Channels channels, std::int64_t fieldsAhead, std::function<void()> beforeWrite,
                  std::function<void(std::int64_t fieldsWritten)> onFieldWritten);

    // Waits until field may start; false when the sweep is stopping.
    bool beginField(std::int64_t field);
    // Hands over what field has produced so far; what is written is taken from text.
    void progress(std::int64_t field, FieldText& text);
    // Hands over field's last text.
    void endField(std::int64_t field, FieldText&& text);
    // Writes what the compressed channels still gather, once every field has ended.
    void finish();

    // Stops the sweep: threads waiting are released, and no further field begins.
    void stop(const std::string& reason);
    // The same for a reason that lasts as long as the program (a message constant): takes no
    // memory, so that a thread that has run out of it can still stop the sweep.
    void stopFor(const char* lastingReason);
    bool stopping() const;
    // The first failure: why the sweep stopped.
    std::string failure() const;
    // How channel is stored: a field's text of a compressed channel is handed over compressed,
    // in stretches (see FIELD_STRETCH_BYTES).
    compression::Compression compressionOf(std::size_t channel) const {
        return channels_[channel].compression;
    }

private:
    // All called with the lock held.
    void write(FieldText& text, bool fieldEnded);
    void writeBytes(std::size_t channel, const std::string& bytes);
    void writeGathered(std::size_t channel);
    void advanceHead();

    Channels channels_;
    std::int64_t fieldsAhead_;
    std::function<void()> beforeWrite_;
    std::function<void(std::int64_t)> onFieldWritten_;

    mutable std::mutex mutex_;
    std::condition_variable turn_;
    std::int64_t head_ = 0;
    std::map<std::int64_t, FieldText> finished_; // fields done before their turn
    // Per compressed channel: its compressor, and the text gathered and not yet compressed.
    std::array<std::optional<compression::Compressor>, CHANNEL_COUNT> compressors_;
    std::array<std::string, CHANNEL_COUNT> gathered_;
    bool stopping_ = false;
    std::string failure_;
    const char* lastingFailure_ = nullptr; // the failure when it came by stopFor
};

} // namespace kristall::study
