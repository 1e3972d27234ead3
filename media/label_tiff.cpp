#include "media/label_tiff.h"

#include "media/label_rows.h"
#include "media/tiff_in_memory.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace kristall::media {

namespace {

constexpr std::uint16_t BITS_PER_LABEL = 32;
constexpr std::size_t LABEL_BYTES = sizeof(CrystalNumber);
static_assert(LABEL_BYTES * 8 == BITS_PER_LABEL, "a label is a crystal number");

// Uncompressed bytes a strip may take, unless LABEL_BAND_ROWS rows take more: deflate's window
// is 32 kB, so larger strips hardly compress better, and a reader inflates a strip at a time.
constexpr std::size_t STRIP_BYTES = 256 * 1024;

// PREDICTOR_NONE: horizontal differencing turns each crystal's run of equal labels into zeros,
// which deflate finds as easily as the equal labels themselves, but makes every border between
// crystals a new difference. Without it, with it (processor time of the whole encoding):
// - a default field at a run's end: 12.0 kB in 4 ms, 15.2 kB in 6 ms;
// - a run's end on 16384 x 16384 cells, 771 crystals: 2.4 MB in 2.3 s, 2.9 MB in 2.8 s;
// - Voronoi grains of 10^6 seeds on 4096 x 4096 cells: 11.1 MB in 0.6 s, 16.0 MB in 1.5 s;
// - of 10^8 seeds on 16384 x 16384 cells: 728 MB in 19 s, 764 MB in 37 s.
constexpr std::uint16_t PREDICTOR = PREDICTOR_NONE;

// A strip is a band of rows as copyLabelRows reads them, and as many more rows as STRIP_BYTES
// holds; at most the field's rows.
std::int32_t rowsPerStrip(std::int32_t width, std::int32_t height) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * LABEL_BYTES;
    const auto rows = std::max(static_cast<std::size_t>(LABEL_BAND_ROWS), STRIP_BYTES / rowBytes);
    return static_cast<std::int32_t>(std::min(rows, static_cast<std::size_t>(height)));
}

bool setLayout(TIFF* tiff, std::int32_t width, std::int32_t height, std::int32_t stripRows) {
    return TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(width)) == 1 &&
           TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(height)) == 1 &&
           TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, BITS_PER_LABEL) == 1 &&
           TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t{1}) == 1 &&
           TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT) == 1 &&
           TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK) == 1 &&
           TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == 1 &&
           TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE) == 1 &&
           TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR) == 1 &&
           TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(stripRows)) == 1;
}

// The ASCII tags that say what made the image, each set only when it has a text.
bool setProvenance(TIFF* tiff, const Provenance& provenance) {
    const std::string description = provenanceDescription(provenance);
    return (provenance.software.empty() ||
            TIFFSetField(tiff, TIFFTAG_SOFTWARE, provenance.software.c_str()) == 1) &&
           (description.empty() ||
            TIFFSetField(tiff, TIFFTAG_IMAGEDESCRIPTION, description.c_str()) == 1);
}

} // namespace

// A classic TIFF, not a BigTIFF: its offsets of 32 bits reach 4 GB, and a field's labels are at
// most 1 GB uncompressed (16384 x 16384 cells of 4 bytes), which deflate's stored blocks, its
// worst case, exceed by a few bytes in 64 kB.
std::vector<std::uint8_t> encodeLabelTiff(const SimulationState& state,
                                          const Provenance& provenance) {
    const TKFELD& field = state.KFELD;
    const std::int32_t width = field.width();
    const std::int32_t height = field.height();
    if (width < 1 || height < 1) {
        return {};
    }
    TiffInMemory file;
    TIFF* tiff = file.tiff();
    const std::int32_t stripRows = rowsPerStrip(width, height);
    if (tiff == nullptr || !setLayout(tiff, width, height, stripRows) ||
        !setProvenance(tiff, provenance)) {
        return {};
    }
    // A strip at a time: the whole image uncompressed would be half the size of the field's
    // cells.
    std::vector<CrystalNumber> strip(static_cast<std::size_t>(stripRows) *
                                     static_cast<std::size_t>(width));
    std::uint32_t stripNumber = 0;
    for (std::int32_t top = 0; top < height; top += stripRows) {
        const std::int32_t rows = std::min(stripRows, height - top);
        copyLabelRows(field, top, rows, strip);
        const auto bytes = static_cast<tmsize_t>(static_cast<std::size_t>(rows) *
                                                 static_cast<std::size_t>(width) * LABEL_BYTES);
        if (TIFFWriteEncodedStrip(tiff, stripNumber++, strip.data(), bytes) != bytes) {
            return {};
        }
    }
    return file.finish();
}

} // namespace kristall::media
