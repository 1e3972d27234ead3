#pragma once

// The text outputs of a sweep (run lines and tables), written in field order whatever order the
// threads finish their fields in, with bounded memory.

#include "output/checked_file.h"
#include "study/field_text.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace kristall::study {

// Fields are numbered 0, 1, 2, ... and written in that order. The field next in line (the head)
// writes through; any other field keeps its text until its turn, up to a cap per field, and then
// waits for its turn. A thread may start a field only a few fields ahead of the head, so the
// text held at once stays below (fields ahead) x (cap) whatever the sweep's size.
//
// All members may be called from any thread.
class OrderedOutput {
public:
    // Each output of outputs[c] receives channel c. fieldsAhead is how far beyond the head
    // a field may start. Both callbacks are called under the lock: beforeWrite before any text
    // is written, onFieldWritten after each field's text is written.
    OrderedOutput(ChannelOutputs outputs, std::int64_t fieldsAhead,
                  std::function<void()> beforeWrite,
                  std::function<void(std::int64_t fieldsWritten)> onFieldWritten);

    // Waits until field may start; false when the sweep is stopping.
    bool beginField(std::int64_t field);
    // Hands over what field has produced so far; text is emptied once written.
    void progress(std::int64_t field, FieldText& text);
    // Hands over field's last text.
    void endField(std::int64_t field, FieldText&& text);

    // Stops the sweep: threads waiting are released, and no further field begins.
    void stop(const std::string& reason);
    bool stopping() const;
    // The first failure: why the sweep stopped.
    std::string failure() const;

private:
    // Both called with the lock held.
    void write(FieldText& text);
    void advanceHead();

    ChannelOutputs outputs_;
    std::int64_t fieldsAhead_;
    std::function<void()> beforeWrite_;
    std::function<void(std::int64_t)> onFieldWritten_;

    mutable std::mutex mutex_;
    std::condition_variable turn_;
    std::int64_t head_ = 0;
    std::map<std::int64_t, FieldText> finished_; // fields done before their turn
    bool stopping_ = false;
    std::string failure_;
};

} // namespace kristall::study
