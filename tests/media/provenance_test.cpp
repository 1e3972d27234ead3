// What the pictures, label images and movies record of what made them, read back by the
// libraries' own readers (libspng's text chunks, libtiff's tags, giflib's comment extension),
// and that recording it leaves every pixel as it was without it.

#include "fixtures.h"
#include "media/gif_movie.h"
#include "media/label_png.h"
#include "media/label_tiff.h"
#include "media/png_encoder.h"
#include "simulation/headless_surroundings.h"
#include "simulation/play.h"

#include <gif_lib.h>
#include <spng.h>
#include <tiffio.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kristall::media {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Texts = std::map<std::string, std::string>;

// A command line longer than one GIF sub-block of 255 bytes, as a sweep's often is.
const Provenance PROVENANCE{
    "kristall-run 9.8.7", "kristall-run --speed 5 --png 'a picture.png' " + std::string(300, 'x'),
    "5/20/1 in-place 60x40 closed continuous 1 attempts per-direction seed 3, runs 1"};

// The picture and the labels must come from one and the same run, so the state and the
// surroundings it was played in are kept together. The encoders of a test then take their input
// from a single object.
struct PlayedField {
    std::unique_ptr<SimulationState> state = fixtures::freshState();
    HeadlessSurroundings surroundings{Settings{5, 20, 1}};
};

// Plays one run on a closed field of 60 x 40 cells from seed 3. The values agree with the text in
// PROVENANCE, but no check ties the two: the encoders are simply handed that text. Each test plays
// its field once and encodes it with and without the provenance, so a difference in pixels can
// only come from the recording.
std::unique_ptr<PlayedField> playedField() {
    auto field = std::make_unique<PlayedField>();
    field->state->shape = FieldShape{60, 40, Edges::Closed};
    field->state->random = Random(3);
    playRun(*field->state, field->surroundings);
    return field;
}

struct SpngDeleter {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

struct DecodedPng {
    Bytes pixels;
    Texts texts;
};

// Decodes the image first and asks for the texts afterwards, since PNG lets text chunks stand
// behind the image data as well as before it.
DecodedPng decodePng(const Bytes& png) {
    DecodedPng decoded;
    const std::unique_ptr<spng_ctx, SpngDeleter> context(spng_ctx_new(0));
    EXPECT_EQ(spng_set_png_buffer(context.get(), png.data(), png.size()), 0);
    std::size_t size = 0;
    // SPNG_FMT_PNG keeps the file's own sample format, so pictures and label images both come back
    // without a conversion that could hide a difference.
    EXPECT_EQ(spng_decoded_image_size(context.get(), SPNG_FMT_PNG, &size), 0);
    decoded.pixels.resize(size);
    EXPECT_EQ(spng_decode_image(context.get(), decoded.pixels.data(), size, SPNG_FMT_PNG, 0), 0);
    std::uint32_t count = 0;
    // With a null array the call only gives the number of texts. It fails when the file has none,
    // which leaves the map empty; that is what the check of the plain image relies on.
    if (spng_get_text(context.get(), nullptr, &count) == 0) {
        std::vector<spng_text> texts(count);
        EXPECT_EQ(spng_get_text(context.get(), texts.data(), &count), 0);
        for (const spng_text& text : texts) {
            // SPNG_TEXT is the plain, uncompressed kind of text chunk; a compressed or
            // international one would fail here.
            EXPECT_EQ(text.type, SPNG_TEXT);
            // The text belongs to the context, which is freed on return, so it is copied. A
            // keyword that came twice would keep its last text.
            decoded.texts[text.keyword] = std::string(text.text, text.length);
        }
    }
    return decoded;
}

// Compared as a whole map, so a keyword too many fails the test just as a missing or altered one
// does.
const Texts RECORDED_IN_PNG{{"Software", PROVENANCE.software},
                            {"Comment", PROVENANCE.command},
                            {"Description", PROVENANCE.description}};

TEST(PngProvenance, TheTextChunksHoldTheProvenanceAndThePixelsAreThoseWithout) {
    const auto field = playedField();
    using Encode = Bytes (*)(const PlayedField&, const Provenance&);
    // The lambdas capture nothing and so convert to the plain function pointer Encode, which gives
    // two encoders with different inputs one signature and one set of checks.
    const std::map<std::string, Encode> encoders{
        {"picture", [](const PlayedField& f,
                       const Provenance& p) { return encodePng(f.surroundings.picture(), p); }},
        {"labels",
         [](const PlayedField& f, const Provenance& p) { return encodeLabelPng(*f.state, p); }},
    };
    for (const auto& [name, encode] : encoders) {
        const DecodedPng plain = decodePng(encode(*field, {}));
        const DecodedPng recorded = decodePng(encode(*field, PROVENANCE));
        EXPECT_TRUE(plain.texts.empty()) << name;
        EXPECT_EQ(recorded.texts, RECORDED_IN_PNG) << name;
        EXPECT_EQ(recorded.pixels, plain.pixels) << name;
    }
}

TEST(PngProvenance, OnlyTheMembersGivenAreRecorded) {
    const auto field = playedField();
    // The empty second member is the command. Comparing the whole map shows that it leaves no
    // Comment entry at all, not even one with an empty text.
    const DecodedPng decoded =
        decodePng(encodePng(field->surroundings.picture(), {"kristall 1.0.0", {}, "10/100/1"}));
    EXPECT_EQ(decoded.texts, (Texts{{"Software", "kristall 1.0.0"}, {"Description", "10/100/1"}}));
}

// A TIFF read back by libtiff from a file of its own.
struct ReadTiff {
    std::string software;
    std::string description;
    Bytes strips;
};

ReadTiff readTiff(const Bytes& bytes) {
    ReadTiff read;
    std::FILE* file = std::tmpfile();
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    // libtiff reads through the descriptor and does not see what stdio still holds in its buffer,
    // so the bytes have to be flushed first.
    std::fflush(file);
    // libtiff reads the descriptor from where it stands.
    std::rewind(file);
    TIFF* tiff = TIFFFdOpen(::fileno(file), "labels.tif", "r");
    if (tiff == nullptr) {
        ADD_FAILURE() << "libtiff could not read the TIFF";
        std::fclose(file);
        return read;
    }
    const char* text = nullptr;
    // The call gives 1 only when the tag is there, so a file without it leaves the member empty.
    // The text stays libtiff's own and is copied before the file is closed.
    if (TIFFGetField(tiff, TIFFTAG_SOFTWARE, &text) == 1) {
        read.software = text;
    }
    if (TIFFGetField(tiff, TIFFTAG_IMAGEDESCRIPTION, &text) == 1) {
        read.description = text;
    }
    // The size of a full strip. The last one may hold fewer rows, so each buffer is cut to the
    // bytes really decoded; for 60 x 40 labels of 4 bytes the strips add up to 9600 bytes.
    const tmsize_t stripSize = TIFFStripSize(tiff);
    for (tstrip_t strip = 0; strip < TIFFNumberOfStrips(tiff); ++strip) {
        Bytes data(static_cast<std::size_t>(stripSize));
        const tmsize_t got = TIFFReadEncodedStrip(tiff, strip, data.data(), stripSize);
        EXPECT_GT(got, 0);
        data.resize(static_cast<std::size_t>(got));
        read.strips.insert(read.strips.end(), data.begin(), data.end());
    }
    TIFFClose(tiff);
    std::fclose(file);
    return read;
}

TEST(TiffProvenance, SoftwareAndImageDescriptionHoldTheProvenanceAndTheLabelsAreThoseWithout) {
    const auto field = playedField();
    const ReadTiff plain = readTiff(encodeLabelTiff(*field->state));
    const ReadTiff recorded = readTiff(encodeLabelTiff(*field->state, PROVENANCE));
    EXPECT_TRUE(plain.software.empty() && plain.description.empty());
    EXPECT_EQ(recorded.software, PROVENANCE.software);
    // Both texts share the one description tag, the command on a line of its own after the
    // description.
    EXPECT_EQ(recorded.description, PROVENANCE.description + "\nCommand: " + PROVENANCE.command);
    EXPECT_EQ(recorded.strips, plain.strips);
}

// A GIF's comment and frames as giflib's reader finds them.
struct ReadGif {
    std::string comment;
    // One byte per pixel, the index into the colour table and not the colour itself.
    std::vector<Bytes> frames;
};

// Feeds giflib from memory: DGifOpen keeps the pointer to source in UserData, where the callback
// finds the bytes and its position. The source must therefore live until the file is closed.
ReadGif readGif(const Bytes& bytes) {
    struct Source {
        const Bytes* bytes;
        std::size_t position = 0;
    } source{&bytes};
    const InputFunc read = [](GifFileType* gif, GifByteType* into, int size) {
        auto& from = *static_cast<Source*>(gif->UserData);
        // Clipped to what is left, so a request past the end gets a short count, which giflib
        // takes as a failed read.
        const std::size_t count =
            std::min(static_cast<std::size_t>(size), from.bytes->size() - from.position);
        std::memcpy(into, from.bytes->data() + from.position, count);
        from.position += count;
        return static_cast<int>(count);
    };
    int error = 0;
    GifFileType* gif = DGifOpen(&source, read, &error);
    EXPECT_NE(gif, nullptr);
    EXPECT_EQ(DGifSlurp(gif), GIF_OK);
    ReadGif result;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        // giflib keeps an extension's first sub-block under its function code and each further
        // one as a block of its own, under CONTINUE_EXT_FUNC_CODE.
        bool inComment = false;
        // These are the extensions standing before this image; one behind the last image would not
        // be found here.
        for (int e = 0; e < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = image.ExtensionBlocks[e];
            // A continuation counts only while it follows a comment; a block of another kind ends
            // the comment, so its own continuations stay out. The recorded comment has 476 bytes
            // and needs at least two sub-blocks, so this path is taken.
            inComment = block.Function == COMMENT_EXT_FUNC_CODE ||
                        (inComment && block.Function == CONTINUE_EXT_FUNC_CODE);
            if (inComment) {
                result.comment.append(reinterpret_cast<const char*>(block.Bytes),
                                      static_cast<std::size_t>(block.ByteCount));
            }
        }
        const auto pixels =
            static_cast<std::size_t>(image.ImageDesc.Width * image.ImageDesc.Height);
        // Copied because closing the file frees the raster.
        result.frames.emplace_back(image.RasterBits, image.RasterBits + pixels);
    }
    DGifCloseFile(gif, &error);
    return result;
}

Bytes movieOf(const PlayedField& field, std::string comment) {
    Bytes bytes;
    // The movie writes into bytes through a reference, so bytes is declared first and outlives it.
    GifMovie movie(
        [&bytes](const void* data, std::size_t size) {
            const auto* from = static_cast<const std::uint8_t*>(data);
            bytes.insert(bytes.end(), from, from + size);
            return true;
        },
        60, 40, 4, std::move(comment));
    const Picture& picture = field.surroundings.picture();
    EXPECT_TRUE(movie.addFrame(picture, PixelRect{0, 0, 60, 40}));
    // The same picture again: the test expects it as a second frame of its own.
    EXPECT_TRUE(movie.addFrame(picture, PixelRect{0, 0, 60, 40}));
    EXPECT_TRUE(movie.finish());
    return bytes;
}

TEST(GifProvenance, TheCommentExtensionHoldsTheProvenanceLinesAndTheFramesAreThoseWithout) {
    const auto field = playedField();
    const ReadGif plain = readGif(movieOf(*field, {}));
    const ReadGif recorded = readGif(movieOf(*field, provenanceLines(PROVENANCE)));
    EXPECT_TRUE(plain.comment.empty());
    EXPECT_EQ(recorded.comment, "Software: " + PROVENANCE.software + "\nDescription: " +
                                    PROVENANCE.description + "\nCommand: " + PROVENANCE.command);
    EXPECT_EQ(recorded.frames, plain.frames);
    // Two empty lists would be equal as well, so the number of frames is checked too.
    EXPECT_EQ(recorded.frames.size(), 2U);
}

} // namespace
} // namespace kristall::media
