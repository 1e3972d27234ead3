#pragma once

// Outputs finished while a sweep plays and committed only at its end, all together.

#include "output/checked_file.h"

#include <memory>
#include <mutex>
#include <vector>

namespace kristall::runner {

// Any thread may hand over an output; the owner commits them all once every thread has ended.
class PendingOutputs {
public:
    // output must be finished (OutputFile::finish) without failure.
    void add(output::OutputFile&& output) {
        auto pending = std::make_unique<output::OutputFile>(std::move(output));
        const std::lock_guard lock(mutex_);
        outputs_.push_back(std::move(pending));
    }

    // The outputs handed over, for OutputFile::commitTogether; not thread safe.
    std::vector<output::OutputFile*> all() const {
        std::vector<output::OutputFile*> list;
        list.reserve(outputs_.size());
        for (const std::unique_ptr<output::OutputFile>& output : outputs_) {
            list.push_back(output.get());
        }
        return list;
    }

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<output::OutputFile>> outputs_;
};

} // namespace kristall::runner
