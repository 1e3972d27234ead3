#pragma once

// Everything the simulation needs from outside itself.

#include "picture.h"
#include "settings.h"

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

    // The picture the simulation paints in. The first call brings it into being; every later
    // call returns the same picture. The simulation asks for it once per run start and once per
    // step and paints straight into it; whoever shows it takes its changed rectangle afterwards.
    virtual Picture& picture() = 0;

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
