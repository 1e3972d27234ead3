#pragma once

// kristall-run's figure: kristall-report draws it from the sweep's tables, which kristall-run
// writes into a private folder beside the figure for it.

#include "output/checked_file.h"
#include "output/temporary_folder.h"
#include "study/field_text.h"

#include <array>
#include <string>

namespace kristall::runner {

class PlotWork {
public:
    // The tables the figure is drawn from.
    static constexpr std::array<tables::TableKind, 2> TABLES{tables::TableKind::Runs,
                                                             tables::TableKind::Steps};

    // Finds kristall-report beside this program. Returns the refusal, or an empty text.
    [[nodiscard]] std::string findProgram();
    // Makes the private folder for the tables of a figure to be written to plot, and opens
    // them. Returns the refusal, or an empty text.
    [[nodiscard]] std::string prepare(const std::string& plot);
    // Where the tables' text goes: every table the figure is drawn from gets its file, stored as
    // the channel stores it for its other outputs.
    void addTableOutputs(study::Channels& channels);

    // Draws the figure from the finished tables into figure. Returns the failure's line, or an
    // empty text.
    [[nodiscard]] std::string draw(output::OutputFile& figure);

    // The failure of a private table's write, as the line that reports it (naming the figure);
    // empty when none failed.
    std::string tableFailure() const;

private:
    std::string tablePath(tables::TableKind table) const;

    std::string program_;
    std::string plot_;
    output::TemporaryFolder folder_;
    std::array<output::OutputFile, TABLES.size()> tables_;
};

} // namespace kristall::runner
