#pragma once

// A manifest that kristall-run --manifest wrote, as kristall-report reads it back: which plan and
// part it belongs to, whether the run succeeded, and the files it recorded with their sizes and
// SHA-256.

#include "output/file_digest.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kristall::report {

struct RecordedFile {
    std::string option;
    std::string path;                         // as the command named it
    std::optional<output::FileDigest> digest; // none for the standard output
};

struct ManifestRecord {
    std::string path; // the manifest's own file, as given to kristall-report
    std::string planIdentity;
    std::int64_t partNumber = 1;
    std::int64_t partCount = 1;
    int exitStatus = 0;
    std::string error;
    std::string workingDirectory; // where the command ran, which its relative paths start from
    std::vector<RecordedFile> outputs;

    // This manifest's part, named as partName names it.
    std::string partName() const;
};

// "part 2/4 of plan 0123456789ab": a part of a plan, named by the start of its identity.
std::string partName(std::int64_t number, std::int64_t count, const std::string& planIdentity);

// Whether an operand is a manifest rather than a table: its name ends in .json (in any case),
// or it is a regular file whose first byte is '{', which no table starts with (a pipe or a
// device is never read here).
bool isManifestOperand(const std::string& path);

// The manifest at path; or the one-line refusal that says why it is none (it cannot be read,
// is no JSON, is not kristall-run's or lacks a field).
std::variant<ManifestRecord, std::string> readManifest(const std::string& path);

} // namespace kristall::report
