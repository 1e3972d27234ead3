// The literal reference as a command, to time whole kristall-run commands against it, start-up
// included: plays RUNS runs of one field (seed 0) and prints kristall-run's run lines.
//   kristall_reference_command SPEED CRYSTALS PAUSE RUNS

#include "reference_model.h"
#include "simulation/headless_surroundings.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int ARGUMENT_COUNT = 5;

} // namespace

int main(int argc, char* argv[]) {
    if (argc != ARGUMENT_COUNT) {
        std::fputs("usage: kristall_reference_command SPEED CRYSTALS PAUSE RUNS\n", stderr);
        return 2;
    }
    using namespace kristall;
    const Settings settings{std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3])};
    const int runs = std::atoi(argv[4]);
    auto surroundings = std::make_unique<HeadlessSurroundings>(settings);
    reference::ReferenceModel model(*surroundings);
    const reference::ReferenceState& state = model.s;
    for (int run = 1; run <= runs; ++run) {
        model.WachsenButtonClick();
        while (surroundings->timerEnabled) {
            model.KristallTimerTimer();
        }
        std::printf("run %d: steps %d, crystals %u, cells %d, finished\n", run, state.SCHRITT,
                    state.KNR, state.ANZAHL);
    }
    return 0;
}
