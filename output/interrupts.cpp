#include "output/interrupts.h"

#include "output/cleanup.h"

#include <array>
#include <csignal>
#include <cstdlib>
#include <pthread.h>
#include <system_error>
#include <thread>

namespace kristall::output {

namespace {

constexpr std::array TERMINATING_SIGNALS{SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// Signals whose default action would end the program before it can report a failed write.
constexpr std::array WRITE_FAILURE_SIGNALS{SIGPIPE, SIGXFSZ};

bool pipeSignalWasIgnored = false;

bool isIgnored(int signal) {
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    return current.sa_handler == SIG_IGN;
}

void ignore(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

// Ends the process as signal does by default: no handler of ours is left to catch it, and it is
// raised in this thread with nothing blocking it.
[[noreturn]] void endBy(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    // A signal whose default is not to end (none of those used here) would land here.
    std::_Exit(128 + signal);
}

} // namespace

void Interrupts::install() {
    pipeSignalWasIgnored = isIgnored(SIGPIPE);
    for (const int signal : WRITE_FAILURE_SIGNALS) {
        ignore(signal);
    }
}

std::string Interrupts::armCleanup() {
    sigset_t waited;
    sigemptyset(&waited);
    for (const int signal : TERMINATING_SIGNALS) {
        if (!isIgnored(signal)) {
            sigaddset(&waited, signal);
        }
    }
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &waited, &before);
    try {
        std::thread([waited] {
            for (;;) {
                int signal = 0;
                // Once the outputs are being committed, the command completes instead.
                if (::sigwait(&waited, &signal) == 0 && Cleanup::removeAllForGood()) {
                    endBy(signal);
                }
            }
        }).detach();
    } catch (const std::system_error& error) {
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        return error.code().message();
    }
    return {};
}

void Interrupts::endIfReaderLeft() {
    if (pipeSignalWasIgnored) {
        return;
    }
    Cleanup::removeAllForGood();
    endBy(SIGPIPE);
}

} // namespace kristall::output
