/*
 * Keeps a process-wide table of temporary paths under one mutex, so that they can be deleted when
 * the process ends early. A caller takes the lock from hold(), makes or finishes a file, and
 * records or forgets it before letting go. The commit flag is under the same lock and turns the
 * final removal into a no-op.
 */
#include "output/cleanup.h"

#include <dirent.h>
#include <map>
#include <unistd.h>

namespace kristall::output {

namespace {

struct Recorded {
    std::string path;
    bool folder = false;
};

std::mutex recordedMutex;
std::map<Cleanup::Ticket, Recorded>& recorded() {
    static std::map<Cleanup::Ticket, Recorded> entries;
    return entries;
}
Cleanup::Ticket lastTicket = Cleanup::NO_TICKET;
bool committing = false;

Cleanup::Ticket record(Recorded entry) {
    // Counted up before the insert: the first ticket is 1, so NO_TICKET (0) names no entry and
    // forgetting it erases nothing.
    recorded().emplace(++lastTicket, std::move(entry));
    return lastTicket;
}

} // namespace

void removeFolderAndFiles(const std::string& path) {
    if (DIR* folder = ::opendir(path.c_str())) {
        while (const dirent* entry = ::readdir(folder)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                ::unlink((path + "/" + name).c_str());
            }
        }
        ::closedir(folder);
    }
    ::rmdir(path.c_str());
}

std::unique_lock<std::mutex> Cleanup::hold() { return std::unique_lock(recordedMutex); }

Cleanup::Ticket Cleanup::recordFile(std::string path, const std::unique_lock<std::mutex>&) {
    return record({std::move(path), false});
}

Cleanup::Ticket Cleanup::recordFolder(std::string path, const std::unique_lock<std::mutex>&) {
    return record({std::move(path), true});
}

void Cleanup::forget(Ticket ticket, const std::unique_lock<std::mutex>&) {
    recorded().erase(ticket);
}

void Cleanup::beginCommit() {
    const std::unique_lock held = hold();
    committing = true;
}

bool Cleanup::removeAllForGood() {
    std::unique_lock<std::mutex> held = hold();
    if (committing) {
        return false;
    }
    // Moved into a static, the lock outlives this call: a later hold() waits instead of recording
    // something new.
    static const std::unique_lock<std::mutex> keptForGood = std::move(held);
    // Files first: a folder may hold some of them.
    for (const auto& [ticket, entry] : recorded()) {
        if (!entry.folder) {
            ::unlink(entry.path.c_str());
        }
    }
    for (const auto& [ticket, entry] : recorded()) {
        if (entry.folder) {
            removeFolderAndFiles(entry.path);
        }
    }
    recorded().clear();
    return true;
}

} // namespace kristall::output
