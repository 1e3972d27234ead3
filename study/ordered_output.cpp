#include "study/ordered_output.h"

namespace kristall::study {

namespace {

// The text a field keeps before its turn; beyond it the field waits for its turn.
constexpr std::size_t TEXT_CAP = std::size_t{1} << 20;

std::size_t sizeOf(const FieldText& text) {
    std::size_t size = 0;
    for (const std::string& channel : text) {
        size += channel.size();
    }
    return size;
}

} // namespace

OrderedOutput::OrderedOutput(ChannelOutputs outputs, std::int64_t fieldsAhead,
                             std::function<void()> beforeWrite,
                             std::function<void(std::int64_t)> onFieldWritten)
    : outputs_(std::move(outputs))
    , fieldsAhead_(fieldsAhead)
    , beforeWrite_(std::move(beforeWrite))
    , onFieldWritten_(std::move(onFieldWritten)) {}

bool OrderedOutput::beginField(std::int64_t field) {
    std::unique_lock lock(mutex_);
    turn_.wait(lock, [&] { return stopping_ || field < head_ + fieldsAhead_; });
    return !stopping_;
}

void OrderedOutput::progress(std::int64_t field, FieldText& text) {
    std::unique_lock lock(mutex_);
    if (field != head_ && sizeOf(text) <= TEXT_CAP) {
        return;
    }
    turn_.wait(lock, [&] { return stopping_ || field == head_; });
    write(text);
}

void OrderedOutput::endField(std::int64_t field, FieldText&& text) {
    const std::lock_guard lock(mutex_);
    if (field != head_) {
        finished_.emplace(field, std::move(text));
        return;
    }
    write(text);
    advanceHead();
    while (!finished_.empty() && finished_.begin()->first == head_) {
        write(finished_.begin()->second);
        finished_.erase(finished_.begin());
        advanceHead();
    }
    turn_.notify_all();
}

void OrderedOutput::stop(const std::string& reason) {
    const std::lock_guard lock(mutex_);
    if (!stopping_) {
        stopping_ = true;
        failure_ = reason;
    }
    turn_.notify_all();
}

bool OrderedOutput::stopping() const {
    const std::lock_guard lock(mutex_);
    return stopping_;
}

std::string OrderedOutput::failure() const {
    const std::lock_guard lock(mutex_);
    return failure_;
}

void OrderedOutput::write(FieldText& text) {
    if (beforeWrite_ && sizeOf(text) > 0) {
        beforeWrite_();
    }
    for (std::size_t channel = 0; channel < CHANNEL_COUNT; ++channel) {
        std::string& part = text[channel];
        for (output::OutputFile* output : outputs_[channel]) {
            if (!part.empty() && !stopping_ && !output->write(part)) {
                stopping_ = true;
                // The caller that commits this output reports the reason with its name.
                failure_.clear();
                turn_.notify_all();
            }
        }
        part.clear();
    }
}

void OrderedOutput::advanceHead() {
    ++head_;
    if (onFieldWritten_) {
        onFieldWritten_(head_);
    }
}

} // namespace kristall::study
