#pragma once

// The tables of one kind read side by side as one table in field order: a k-way merge of files
// that are each in field order, as the parts of a split sweep are.

#include "report/table_input.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kristall::report {

class MergedTable {
public:
    // inputs: tables of one kind whose headers have been read; the caller keeps them.
    explicit MergedTable(std::vector<TableInput*> inputs);

    // Reads every input's first row. Returns a refusal, or an empty text.
    [[nodiscard]] std::string start();

    bool empty() const { return heap_.empty(); }
    // The row next in field order, and the file it comes from; only when not empty().
    const Row& head() const { return inputs_[heap_.front()]->row(); }
    const TableInput& headInput() const { return *inputs_[heap_.front()]; }

    // Moves on to the next row in field order. Returns a refusal, or an empty text. Besides each
    // file's own refusals, a run whose rows come from two files is refused: two parts of a
    // sweep never play the same run.
    [[nodiscard]] std::string pop();

private:
    bool before(std::size_t a, std::size_t b) const;
    void siftDown(std::size_t position);
    void push(std::size_t input);
    // Checks the new head against the run of the rows before it.
    std::string checkHead();

    std::vector<TableInput*> inputs_;
    std::vector<std::size_t> heap_; // indices into inputs_, a binary min-heap on the row keys
    // The run of the last row handed out, the file it came from and the line it started on.
    RunKey run_;
    std::size_t runInput_ = 0;
    std::int64_t runLine_ = 0;
    bool hasRun_ = false;
};

} // namespace kristall::report
