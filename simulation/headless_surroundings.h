#pragma once

// Surroundings without a window: the settings are given, the picture is a plain buffer, and the
// step text and the timer switch are simply remembered.

#include "picture_buffer.h"
#include "surroundings.h"

#include <string>

namespace kristall {

class HeadlessSurroundings : public Surroundings {
public:
    explicit HeadlessSurroundings(Settings givenSettings = {})
        : settings(givenSettings) {}

    Settings readSettings() override { return settings; }
    void resetPicture() override { picture.reset(); }
    void setPixel(std::int32_t x, std::int32_t y, Colour colour) override {
        picture.set(x, y, colour);
    }
    // A step number has at most 11 characters, which std::string keeps without allocating.
    void showStepText(std::string_view text) override { stepText.assign(text); }
    void setTimerEnabled(bool enabled) override { timerEnabled = enabled; }

    Settings settings;
    PictureBuffer picture;
    std::string stepText;
    bool timerEnabled = false;
};

} // namespace kristall
