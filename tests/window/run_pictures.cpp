#include "run_pictures.h"

#include "simulation/headless_surroundings.h"
#include "simulation/simulation.h"

#include <QHashFunctions>

#include <memory>
#include <utility>

namespace {

using kristall::GROESSE;
using kristall::Picture;

// The window's picture: GROESSE x GROESSE pixels of four bytes, every line right after the one
// before.
constexpr std::size_t BYTES_PER_LINE = std::size_t{GROESSE} * sizeof(kristall::Pixel);

std::size_t hashOf(const void* pixels) {
    return qHashBits(pixels, std::size_t{GROESSE} * BYTES_PER_LINE);
}

} // namespace

RunPictures::RunPictures(const kristall::Settings& settings) {
    auto simulation = std::make_unique<kristall::SimulationState>();
    kristall::HeadlessSurroundings surroundings(settings);
    kristall::startRun(*simulation, surroundings);
    const Picture& picture = std::as_const(surroundings).picture();
    while (true) {
        // A step that changes nothing shows the picture of the one before: the first counts.
        steps_.try_emplace(hashOf(picture.data()),
                           Step{simulation->SCHRITT, surroundings.timerEnabled});
        lastStep_ = simulation->SCHRITT;
        if (!surroundings.timerEnabled) {
            return;
        }
        kristall::growthStep(*simulation, surroundings);
    }
}

std::optional<RunPictures::Step> RunPictures::find(const QImage& picture) const {
    // The engine's pictures are RGB32 with every line right after the one before.
    if (picture.format() != QImage::Format_RGB32 || picture.size() != QSize(GROESSE, GROESSE) ||
        static_cast<std::size_t>(picture.bytesPerLine()) != BYTES_PER_LINE) {
        return std::nullopt;
    }
    const auto found = steps_.find(hashOf(picture.constBits()));
    if (found == steps_.end()) {
        return std::nullopt;
    }
    return found->second;
}
