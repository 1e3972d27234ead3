#pragma once

// Surroundings without a window: the settings are given, the picture is a plain buffer, and the
// step text and the timer switch are simply remembered.

#include "picture.h"
#include "surroundings.h"

#include <string>

namespace kristall {

class HeadlessSurroundings : public Surroundings {
public:
    explicit HeadlessSurroundings(Settings givenSettings = {})
        : settings(givenSettings) {}

    Settings readSettings() override { return settings; }
    Picture& picture() override { return picture_; }
    const Picture& picture() const { return picture_; }
    // A step number has at most 11 characters, which std::string keeps without allocating.
    void showStepText(std::string_view text) override { stepText.assign(text); }
    void setTimerEnabled(bool enabled) override { timerEnabled = enabled; }

    Settings settings;
    std::string stepText;
    bool timerEnabled = false;

private:
    Picture picture_;
};

} // namespace kristall
