#pragma once

// kristall-run --manifest FILE: a JSON record, written after the work, of what one command was
// and what it wrote: the program and version, the command line, the whole plan and its identity,
// the part, every output file with its size and SHA-256, the start and end times and the exit
// status. docs/provenance.md describes its fields.

#include "runner/manifest_format.h"
#include "study/plan.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace kristall::runner {

// --manifest: its value's name, its help and what it accepts.
inline constexpr const char* MANIFEST_NAME = "manifest";
inline constexpr const char* MANIFEST_VALUE_NAME = "FILE";
inline constexpr const char* MANIFEST_DESCRIPTION =
    "After the work, write a JSON record of the command, its plan, its part and each output "
    "file's size and SHA-256 to FILE (see docs/provenance.md).";
inline constexpr const char* MANIFEST_ACCEPTS = "--manifest accepts the path of a JSON file";

// One output file the command committed: the option that named it and its path as written.
struct RecordedOutput {
    std::string option;
    std::string path;
};

// Files that the threads write one by one while the work goes on (the movie's frames); any
// thread may add one.
class WrittenFiles {
public:
    void add(std::string option, std::string path);
    // Everything added, in the order of the paths.
    std::vector<RecordedOutput> sorted() const;

private:
    mutable std::mutex mutex_;
    std::vector<RecordedOutput> files_;
};

// What the manifest says of one command besides its plan.
struct RunRecord {
    std::vector<std::string> arguments; // argv as the process got it
    std::int32_t frameMs = 0;
    std::chrono::system_clock::time_point started;
    std::chrono::system_clock::time_point ended;
    int exitStatus = 0;
    std::string error;                   // the line that reported a failure; empty after success
    std::vector<RecordedOutput> outputs; // the files committed, in the order of the options
};

// The manifest's text: pretty-printed JSON ending in a newline. Each output's size and SHA-256
// are read from its file now; a file that cannot be read makes the text empty and reason says
// why.
std::string manifestText(const study::StudyPlan& plan, const RunRecord& record,
                         std::string& reason);

// Writes the manifest to path as one checked output (temporary file and rename). Returns the
// line that reports a failure, or an empty text.
std::string writeManifest(const std::string& path, const study::StudyPlan& plan,
                          const RunRecord& record);

} // namespace kristall::runner
