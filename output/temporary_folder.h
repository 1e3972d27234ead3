#pragma once

// A private folder for files that are only steps on the way to an output, removed with its
// files when it is dropped or the program is interrupted.

#include "output/cleanup.h"

#include <string>

namespace kristall::output {

class TemporaryFolder {
public:
    TemporaryFolder() = default;
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    // Removes the folder and every file in it.
    ~TemporaryFolder();

    // Makes a new, empty folder with a hidden name inside parent. Returns why that failed, or
    // an empty text.
    [[nodiscard]] std::string make(const std::string& parent);

    const std::string& path() const { return path_; }

private:
    std::string path_;
    Cleanup::Ticket ticket_ = Cleanup::NO_TICKET;
};

} // namespace kristall::output
