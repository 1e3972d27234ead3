#include "runner/report_program.h"

#include "output/cleanup.h"
#include "output/file_identity.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kristall::runner {

namespace {

constexpr const char* REPORT_PROGRAM_NAME = "kristall-report";

// The folder of the running program, from the kernel's own link to it.
std::string ownFolder(std::string& reason) {
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        reason = std::strerror(errno);
        return {};
    }
    return output::folderOf(std::string(path, static_cast<std::size_t>(length)));
}

} // namespace

std::string findReportProgram(std::string& reason) {
    const std::string folder = ownFolder(reason);
    if (folder.empty()) {
        return {};
    }
    std::string program = folder + "/" + REPORT_PROGRAM_NAME;
    if (::access(program.c_str(), X_OK) != 0) {
        reason = "\"" + program + "\": " + std::strerror(errno);
        return {};
    }
    return program;
}

std::string runReportProgram(const std::string& program,
                             const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    std::string name = REPORT_PROGRAM_NAME;
    argv.push_back(name.data());
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    // The report's standard output would mix with the run lines: it goes nowhere.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // The child starts with nothing blocked and with the signals' defaults that this program
    // changed for itself, so that an interrupt ends it and a failed write stops it as usual.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    int failure = 0;
    {
        // Started and recorded with no interrupt in between, so that an interrupt ends it.
        const std::unique_lock held = output::Cleanup::hold();
        failure =
            ::posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
        output::Cleanup::setChild(failure == 0 ? child : 0, held);
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failure != 0) {
        return std::string(REPORT_PROGRAM_NAME) +
               " could not be started: " + std::strerror(failure);
    }
    // Waited for without reaping first, so that its process id cannot pass to another process
    // while an interrupt might still end it.
    siginfo_t ended{};
    int waited = 0;
    while ((waited = ::waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT)) < 0 &&
           errno == EINTR) {
    }
    const int waitError = errno;
    {
        const std::unique_lock held = output::Cleanup::hold();
        output::Cleanup::setChild(0, held);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (waited < 0) {
        return std::string(REPORT_PROGRAM_NAME) + " was lost: " + std::strerror(waitError);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        return {};
    }
    if (WIFSIGNALED(status)) {
        return std::string(REPORT_PROGRAM_NAME) + " ended by signal " +
               std::to_string(WTERMSIG(status));
    }
    return std::string(REPORT_PROGRAM_NAME) + " failed with status " +
           std::to_string(WEXITSTATUS(status));
}

} // namespace kristall::runner
