/*
 * Holds the table of outputs that the runner offers and hands it out in two forms: whole entries,
 * and their declarations alone. Both keep the table's order, so a position in one list fits the
 * other, and standardOutputMediaRefusal uses that position to find the value given for an option.
 * An entry has either a table kind or a maker of field writers, and the member that does not apply
 * stays empty.
 */
#include "runner/runner_outputs.h"

#include <array>

namespace kristall::runner {

namespace {

using output::OutputDeclaration;
using output::OutputKind;
using tables::TableKind;

constexpr std::string_view TABLE_ACCEPTS =
    "the path of the CSV file to write, or - for standard output";

// An entry's position matters, since command.outputs is indexed by it. The size is written out, so
// a new entry needs the 8 raised with it. Table entries leave out the maker, which then keeps its
// null default; that null is how other code tells them from pictures, movies and frames.
const std::array<RunnerOutput, 8> RUNNER_OUTPUTS{{
    {{"--png", "FILE",
      "Write the picture after the last run to FILE (with several fields, one per field, named "
      "FILE-S-K-P-seed-N; - for standard output, with one field).",
      "the path of the PNG file to write, or - for standard output", OutputKind::FieldFile, true},
     std::nullopt,
     makePictureOutput},
    {{"--labels", "FILE",
      "Write each cell's crystal number after the last run to FILE, 0 for a free cell: a "
      "32-bit TIFF for a name ending in .tif or .tiff, else a 16-bit grey PNG, which holds "
      "up to 65535 crystals (with several fields, one per field, named as --png names them; - "
      "for a PNG on standard output, with one field).",
      "the path of the PNG or TIFF file to write, or - for standard output", OutputKind::FieldFile,
      true},
     std::nullopt,
     makeLabelsOutput},
    {{"--runs-csv", "FILE", "Write a table with a row per run to FILE (- for standard output).",
      TABLE_ACCEPTS, OutputKind::File, true},
     TableKind::Runs},
    {{"--steps-csv", "FILE", "Write a table with a row per step to FILE (- for standard output).",
      TABLE_ACCEPTS, OutputKind::File, true},
     TableKind::Steps},
    {{"--crystals-csv", "FILE",
      "Write a table with a row per crystal to FILE (- for standard output).", TABLE_ACCEPTS,
      OutputKind::File, true},
     TableKind::Crystals},
    {{"--boundaries-csv", "FILE",
      "Write a table with a row per pair of touching crystals to FILE (- for standard output).",
      TABLE_ACCEPTS, OutputKind::File, true},
     TableKind::Boundaries},
    {{"--gif", "FILE",
      "Write an animated GIF of the growth to FILE (with several fields, one per field; - for "
      "standard output, with one field).",
      "the path of the GIF file to write, or - for standard output", OutputKind::FieldFile, true},
     std::nullopt,
     makeMovieOutput},
    {{"--frames", "DIR", "Write the movie's frames as PNG files into the existing folder DIR.",
      "the path of an existing folder", OutputKind::FramesFolder},
     std::nullopt,
     makeFramesOutput},
}};

} // namespace

// The span refers to the constant array itself, so nothing is copied and callers may keep it while
// the program runs.
std::span<const RunnerOutput> runnerOutputs() { return RUNNER_OUTPUTS; }

const std::vector<output::OutputDeclaration>& runnerOutputDeclarations() {
    // Built on the first call and kept, so the returned reference stays valid between calls. The
    // language makes this initialisation happen once even if several threads arrive together.
    static const std::vector<output::OutputDeclaration> declarations = [] {
        std::vector<output::OutputDeclaration> list;
        for (const RunnerOutput& output : RUNNER_OUTPUTS) {
            list.push_back(output.output);
        }
        return list;
    }();
    return declarations;
}

} // namespace kristall::runner
