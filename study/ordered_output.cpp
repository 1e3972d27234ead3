/*
 * Turns text arriving from many threads into outputs in field order. One mutex guards all changing
 * state, and head_ decides who writes: the head's thread writes directly, a field that ends early
 * is parked in finished_, and whoever ends the head also writes the parked fields that follow it.
 * Since head_ moves only in endField, a field that never ends holds back all later ones until the
 * sweep stops.
 */
#include "study/ordered_output.h"

namespace kristall::study {

namespace {

// The text a field keeps before its turn; beyond it the field waits for its turn.
constexpr std::size_t TEXT_CAP = std::size_t{1} << 20;

std::size_t sizeOf(const FieldText& text) {
    std::size_t size = 0;
    for (const ChannelText& channel : text) {
        size += channel.size();
    }
    return size;
}

} // namespace

OrderedOutput::OrderedOutput(Channels channels, std::int64_t fieldsAhead,
                             std::function<void()> beforeWrite,
                             std::function<void(std::int64_t)> onFieldWritten)
    : channels_(std::move(channels))
    , fieldsAhead_(fieldsAhead)
    , beforeWrite_(std::move(beforeWrite))
    , onFieldWritten_(std::move(onFieldWritten)) {
    const std::lock_guard lock(mutex_);
    for (std::size_t channel = 0; channel < CHANNEL_COUNT; ++channel) {
        if (channels_[channel].compression != compression::Compression::None) {
            compressors_[channel].emplace(channels_[channel].compression);
            // The header waits with the gathered text, so it opens the channel's first compressed
            // unit.
            gathered_[channel] = channels_[channel].header;
        } else {
            writeBytes(channel, channels_[channel].header);
        }
    }
}

bool OrderedOutput::beginField(std::int64_t field) {
    std::unique_lock lock(mutex_);
    // With head_ at 3 and fieldsAhead_ at 4, fields up to 6 may start and 7 waits for head_ to
    // reach 4. fieldsAhead_ must be at least 1, or even the head could not start.
    turn_.wait(lock, [&] { return stopping_ || field < head_ + fieldsAhead_; });
    return !stopping_;
}

void OrderedOutput::progress(std::int64_t field, FieldText& text) {
    std::unique_lock lock(mutex_);
    if (field != head_ && sizeOf(text) <= TEXT_CAP) {
        return;
    }
    // Released by a stop, the thread still calls write, but writeBytes then passes nothing to the
    // outputs.
    turn_.wait(lock, [&] { return stopping_ || field == head_; });
    write(text, false);
}

void OrderedOutput::endField(std::int64_t field, FieldText&& text) {
    const std::lock_guard lock(mutex_);
    if (field != head_) {
        finished_.emplace(field, std::move(text));
        return;
    }
    write(text, true);
    advanceHead();
    // If 3 and 5 are parked when field 2 ends, 3 is written too and head_ stops at 4; 5 stays
    // parked until 4 has ended.
    while (!finished_.empty() && finished_.begin()->first == head_) {
        write(finished_.begin()->second, true);
        finished_.erase(finished_.begin());
        advanceHead();
    }
    // Waiters in beginField and progress wait for different conditions, so waking just one could
    // wake the wrong thread.
    turn_.notify_all();
}

void OrderedOutput::finish() {
    const std::lock_guard lock(mutex_);
    for (std::size_t channel = 0; channel < CHANNEL_COUNT; ++channel) {
        if (compressors_[channel]) {
            writeGathered(channel);
        }
    }
}

void OrderedOutput::stop(const std::string& reason) {
    const std::lock_guard lock(mutex_);
    if (!stopping_) {
        stopping_ = true;
        failure_ = reason;
    }
    turn_.notify_all();
}

void OrderedOutput::stopFor(const char* lastingReason) {
    const std::lock_guard lock(mutex_);
    if (!stopping_) {
        stopping_ = true;
        lastingFailure_ = lastingReason;
    }
    turn_.notify_all();
}

bool OrderedOutput::stopping() const {
    const std::lock_guard lock(mutex_);
    return stopping_;
}

std::string OrderedOutput::failure() const {
    const std::lock_guard lock(mutex_);
    // The first stop wins, so at most one of the two reasons is set. After a failed write both are
    // empty although the sweep is stopping.
    return lastingFailure_ != nullptr ? std::string(lastingFailure_) : failure_;
}

void OrderedOutput::writeBytes(std::size_t channel, const std::string& bytes) {
    if (bytes.empty()) {
        return;
    }
    for (output::ByteSink* output : channels_[channel].outputs) {
        if (!stopping_ && !output->write(bytes)) {
            stopping_ = true;
            // The caller that commits this output reports the reason with its name.
            failure_.clear();
            turn_.notify_all();
        }
    }
}

void OrderedOutput::writeGathered(std::size_t channel) {
    std::string members;
    compressors_[channel]->append(members, gathered_[channel]);
    gathered_[channel].clear();
    writeBytes(channel, members);
}

void OrderedOutput::write(FieldText& text, bool fieldEnded) {
    if (beforeWrite_ && sizeOf(text) > 0) {
        beforeWrite_();
    }
    for (std::size_t channel = 0; channel < CHANNEL_COUNT; ++channel) {
        ChannelText& part = text[channel];
        if (!compressors_[channel]) {
            writeBytes(channel, part.text);
            part.text.clear();
            continue;
        }
        // What was gathered from earlier fields comes before this field's members.
        if (!part.compressed.empty()) {
            writeGathered(channel);
            writeBytes(channel, part.compressed);
            part.compressed.clear();
        }
        // While the field goes on, its uncompressed rest stays with it and can still grow into a
        // longer stretch. Rests of 3,000 bytes from three ended fields make 9,000, which passes
        // 8,192 and is compressed as one unit.
        if (fieldEnded) {
            gathered_[channel] += part.text;
            part.text.clear();
            if (gathered_[channel].size() >= SMALL_STRETCH_BYTES) {
                writeGathered(channel);
            }
        }
    }
}

void OrderedOutput::advanceHead() {
    ++head_;
    if (onFieldWritten_) {
        // head_ is now the count of fields written: 1 after field 0. The lock is held and not
        // recursive, so the callback must not call a member that locks.
        onFieldWritten_(head_);
    }
}

} // namespace kristall::study
