/*
 * Merges sorted inputs into one sorted stream through a heap of input indices, whose root is the
 * input with the smallest current row. The caller runs start() once, then reads head() and calls
 * pop() until empty(). Only the latest run is remembered for the check across files, which relies
 * on the rows of a run following one another. After a refusal the heap is not put back in order,
 * so the merge has to stop there.
 */
#include "report/merged_table.h"

#include "output/messages.h"
#include "tables/cell_text.h"

#include <utility>

namespace kristall::report {

MergedTable::MergedTable(std::vector<TableInput*> inputs)
    : inputs_(std::move(inputs)) {
    heap_.reserve(inputs_.size());
}

bool MergedTable::before(std::size_t a, std::size_t b) const {
    const RowKey keyA = inputs_[a]->row().key();
    const RowKey keyB = inputs_[b]->row().key();
    // Equal keys are the same run in two files; the earlier file comes first, so that the
    // refusal names the files in the order given.
    return keyA < keyB || (keyA == keyB && a < b);
}

// The children of position p are 2p + 1 and 2p + 2, so those of 1 are 3 and 4; a position without
// a left child is a leaf.
void MergedTable::siftDown(std::size_t position) {
    const std::size_t size = heap_.size();
    for (;;) {
        const std::size_t left = 2 * position + 1;
        if (left >= size) {
            return;
        }
        std::size_t smallest = left;
        if (left + 1 < size && before(heap_[left + 1], heap_[left])) {
            smallest = left + 1;
        }
        if (!before(heap_[smallest], heap_[position])) {
            return;
        }
        std::swap(heap_[smallest], heap_[position]);
        position = smallest;
    }
}

void MergedTable::push(std::size_t input) {
    heap_.push_back(input);
    std::size_t position = heap_.size() - 1;
    while (position > 0) {
        const std::size_t parent = (position - 1) / 2;
        if (!before(heap_[position], heap_[parent])) {
            return;
        }
        std::swap(heap_[position], heap_[parent]);
        position = parent;
    }
}

std::string MergedTable::start() {
    for (std::size_t i = 0; i < inputs_.size(); ++i) {
        // An input without rows and without a refusal never enters the heap.
        if (inputs_[i]->advance()) {
            push(i);
        } else if (!inputs_[i]->refusal().empty()) {
            return inputs_[i]->refusal();
        }
    }
    return empty() ? std::string() : checkHead();
}

std::string MergedTable::pop() {
    const std::size_t input = heap_.front();
    if (inputs_[input]->advance()) {
        // The root's row was replaced by a later one of the same file, so its key can only have
        // moved down the order.
        siftDown(0);
    } else {
        if (!inputs_[input]->refusal().empty()) {
            return inputs_[input]->refusal();
        }
        // The last index takes the place of the finished input. When that was the only one, the
        // heap is now empty and there is nothing to sift.
        heap_.front() = heap_.back();
        heap_.pop_back();
        if (!heap_.empty()) {
            siftDown(0);
        }
    }
    return empty() ? std::string() : checkHead();
}

std::string MergedTable::checkHead() {
    const std::size_t input = heap_.front();
    const RunKey run = head().runKey();
    if (hasRun_ && run == run_) {
        // Further rows of a run from the same file are normal, and runLine_ stays at the run's
        // first line.
        if (input != runInput_) {
            return inputs_[input]->where() + "the run " +
                   runLabel(run, NamedColumns::of(head().form)) + " is also in " +
                   output::quotedPath(inputs_[runInput_]->path()) + " line " +
                   tables::integerText(runLine_);
        }
        return {};
    }
    run_ = run;
    runInput_ = input;
    runLine_ = inputs_[input]->lineNumber();
    hasRun_ = true;
    return {};
}

} // namespace kristall::report
