#pragma once

// Everything the simulation needs from outside itself.

#include "colour.h"
#include "settings.h"

#include <cstdint>
#include <string_view>

namespace kristall {

// The one interface between the simulation and whatever shows it: the window implements it with
// its widgets, the headless runner and the tests with plain buffers. The simulation only calls
// it, always from the thread that drives it, and never keeps what it passes.
class Surroundings {
public:
    virtual ~Surroundings() = default;

    // The values of the three number fields, each within its range.
    virtual Settings readSettings() = 0;

    // Makes the GROESSE x GROESSE picture a black one-pixel frame around a white inside (see
    // resetColour). The first call brings the picture into being.
    virtual void resetPicture() = 0;

    // Sets pixel (x, y), both 0 to GROESSE - 1, to colour. Called only after resetPicture.
    virtual void setPixel(std::int32_t x, std::int32_t y, Colour colour) = 0;

    // Shows the step display's new text; the view is valid during the call only.
    virtual void showStepText(std::string_view text) = 0;

    // Switches the step timer on or off. Switching it to the state it is in changes nothing; in
    // particular a running timer keeps its rhythm.
    virtual void setTimerEnabled(bool enabled) = 0;

protected:
    Surroundings() = default;
    Surroundings(const Surroundings&) = default;
    Surroundings& operator=(const Surroundings&) = default;
};

} // namespace kristall
