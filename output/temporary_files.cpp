/*
 * Keeps paths in a fixed table that a signal handler can walk without locking or allocating. A
 * slot goes from FREE to RESERVED in reserve(), to RECORDED in record() and back to FREE in
 * release(), and the handler unlinks only RECORDED ones.
 */
#include "temporary_files.h"

#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace kristall::output {

namespace {

// Enough for every output of a sweep on its most threads at once; a place holds a whole path,
// so the handler never follows a pointer that another thread may free.
constexpr int PLACE_COUNT = 1024;

enum PlaceState : int { FREE, RESERVED, RECORDED };

struct Place {
    std::atomic<int> state{FREE};
    char path[PATH_MAX];
};

std::array<Place, PLACE_COUNT> places;

constexpr std::array TERMINATING_SIGNALS{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void removeAndEnd(int signal) {
    TemporaryFiles::removeAllFromSignalHandler();
    std::signal(signal, SIG_DFL);
    // The signal is blocked while its own handler runs, so this one waits and ends the process by
    // the default action once the handler returns.
    std::raise(signal);
}

} // namespace

int TemporaryFiles::reserve() {
    for (int slot = 0; slot < PLACE_COUNT; ++slot) {
        // Set anew for each slot, because a failed exchange overwrites it with the state it found.
        int expected = FREE;
        if (places[static_cast<std::size_t>(slot)].state.compare_exchange_strong(expected,
                                                                                 RESERVED)) {
            return slot;
        }
    }
    return -1;
}

void TemporaryFiles::record(int slot, const char* path) {
    if (slot < 0) {
        return;
    }
    Place& place = places[static_cast<std::size_t>(slot)];
    std::strncpy(place.path, path, sizeof place.path - 1);
    place.path[sizeof place.path - 1] = '\0';
    // Stored after the copy, with release order, so a handler that loads RECORDED sees the
    // complete path.
    place.state.store(RECORDED, std::memory_order_release);
}

void TemporaryFiles::release(int slot) {
    if (slot >= 0) {
        places[static_cast<std::size_t>(slot)].state.store(FREE, std::memory_order_release);
    }
}

void TemporaryFiles::removeAllFromSignalHandler() {
    for (Place& place : places) {
        if (place.state.load(std::memory_order_acquire) == RECORDED) {
            ::unlink(place.path);
        }
    }
}

void TemporaryFiles::removeOnTerminatingSignals() {
    for (const int signal : TERMINATING_SIGNALS) {
        struct sigaction action {};
        action.sa_handler = removeAndEnd;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace kristall::output
