#pragma once

// Every picture of a run, for tests that recognise on the screen how far a run has come.

#include "simulation/settings.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>

// The pictures a fresh process's first run with the given settings shows, from its start to
// its end, played once in this process. Only a hash of each is kept, so a whole run of
// thousands of steps takes little memory, and finding a picture costs one hash.
class RunPictures {
public:
    struct Step {
        std::int32_t step = 0;  // the first step that shows the picture
        bool runGoesOn = false; // the field is not full yet at that step
    };

    explicit RunPictures(const kristall::Settings& settings);

    // The step that shows picture, a 500 x 500 image; none when no step of the run shows it.
    std::optional<Step> find(const QImage& picture) const;
    std::int32_t lastStep() const { return lastStep_; }

private:
    std::unordered_map<std::size_t, Step> steps_;
    std::int32_t lastStep_ = 0;
};
