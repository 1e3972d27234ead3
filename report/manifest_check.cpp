#include "report/manifest_check.h"

#include "output/file_identity.h"
#include "output/messages.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <variant>

namespace kristall::report {

namespace {

using output::quotedPath;

constexpr const char* PROBLEM_SEPARATOR = "; ";

// The file an existing path names, links followed; nullopt when it names none.
std::optional<output::FileIdentity> existingFile(const std::string& path) {
    const std::optional<output::FilePlace> place = output::placeOf(path);
    if (!place || !place->file.name.empty()) {
        return std::nullopt;
    }
    return place->file;
}

// Where a recorded path is seen from here: as it was named, from the folder the command ran in.
std::string seenFromHere(const ManifestRecord& manifest, const std::string& path) {
    if (path.starts_with('/') || manifest.workingDirectory.empty()) {
        return path;
    }
    return manifest.workingDirectory + "/" + path;
}

// Whether table is the file that manifest recorded as output: the same file as the path the
// command named, or, for a folder moved or copied with its manifest, the file of that name in
// the manifest's folder.
bool recorded(const std::string& table, const ManifestRecord& manifest,
              const RecordedFile& output) {
    const std::optional<output::FileIdentity> file = existingFile(table);
    if (!file) {
        return false;
    }
    if (existingFile(seenFromHere(manifest, output.path)) == file) {
        return true;
    }
    return output::nameOf(output.path) == output::nameOf(table) &&
           existingFile(output::folderOf(table)) == existingFile(output::folderOf(manifest.path));
}

struct Claim {
    const ManifestRecord* manifest;
    const RecordedFile* output;
};

// The manifest output that table is, the first found; nullopt when none recorded it.
std::optional<Claim> claimOf(const std::string& table,
                             const std::vector<ManifestRecord>& manifests) {
    for (const ManifestRecord& manifest : manifests) {
        for (const RecordedFile& output : manifest.outputs) {
            if (output.digest && recorded(table, manifest, output)) {
                return Claim{&manifest, &output};
            }
        }
    }
    return std::nullopt;
}

class Problems {
public:
    void add(std::string problem) {
        if (!line_.empty()) {
            line_ += PROBLEM_SEPARATOR;
        }
        line_ += problem;
    }
    const std::string& line() const { return line_; }

private:
    std::string line_;
};

// The plan and part count that most manifests belong to; the first given's among equals.
std::pair<std::string, std::int64_t> chosenPlan(const std::vector<ManifestRecord>& manifests) {
    std::map<std::pair<std::string, std::int64_t>, std::size_t> counts;
    for (const ManifestRecord& manifest : manifests) {
        ++counts[{manifest.planIdentity, manifest.partCount}];
    }
    std::pair<std::string, std::int64_t> chosen;
    std::size_t most = 0;
    for (const ManifestRecord& manifest : manifests) {
        const std::pair<std::string, std::int64_t> plan{manifest.planIdentity, manifest.partCount};
        if (counts[plan] > most) {
            most = counts[plan];
            chosen = plan;
        }
    }
    return chosen;
}

bool ofPlan(const ManifestRecord& manifest, const std::pair<std::string, std::int64_t>& plan) {
    return manifest.planIdentity == plan.first && manifest.partCount == plan.second;
}

// A merge takes each part of one plan once, every part's tables of each kind given.
void checkMergedSet(const std::vector<std::string>& tables,
                    const std::vector<ManifestRecord>& manifests,
                    const std::vector<std::optional<Claim>>& claims, Problems& problems) {
    const auto plan = chosenPlan(manifests);
    std::map<std::int64_t, const ManifestRecord*> parts;
    std::set<std::string> optionsGiven;
    for (std::size_t t = 0; t < tables.size(); ++t) {
        if (claims[t] && !ofPlan(*claims[t]->manifest, plan)) {
            problems.add(quotedPath(tables[t]) + " belongs to another plan (" +
                         claims[t]->manifest->partName() + ")");
        } else if (claims[t]) {
            optionsGiven.insert(claims[t]->output->option);
        }
    }
    for (const ManifestRecord& manifest : manifests) {
        if (!ofPlan(manifest, plan)) {
            // A manifest of another plan that a table belongs to is named with that table.
            const bool namedByTable =
                std::any_of(claims.begin(), claims.end(), [&](const auto& claim) {
                    return claim && claim->manifest == &manifest;
                });
            if (!namedByTable) {
                problems.add(quotedPath(manifest.path) + " belongs to another plan (" +
                             manifest.partName() + ")");
            }
            continue;
        }
        const auto [place, added] = parts.emplace(manifest.partNumber, &manifest);
        if (!added) {
            problems.add(manifest.partName() + " is given twice (" +
                         quotedPath(place->second->path) + " and " + quotedPath(manifest.path) +
                         ")");
        }
    }
    // The plan is one of the manifests', so parts holds at least one of its parts.
    for (std::int64_t number = 1; number <= plan.second; ++number) {
        if (!parts.contains(number)) {
            problems.add(partName(number, plan.second, plan.first) + " is missing");
        }
    }
    for (const auto& [number, manifest] : parts) {
        for (const RecordedFile& output : manifest->outputs) {
            if (!optionsGiven.contains(output.option)) {
                continue;
            }
            const bool given = std::any_of(claims.begin(), claims.end(), [&](const auto& claim) {
                return claim && claim->output == &output;
            });
            if (!given) {
                problems.add(quotedPath(output.path) + " of " + manifest->partName() +
                             " is not among the tables given");
            }
        }
    }
}

} // namespace

SplitOperands splitOperands(const std::vector<std::string>& operands) {
    SplitOperands split;
    for (const std::string& operand : operands) {
        (isManifestOperand(operand) ? split.manifests : split.tables).push_back(operand);
    }
    return split;
}

std::string checkAgainstManifests(const std::vector<std::string>& tables,
                                  const std::vector<std::string>& manifestPaths, bool merging) {
    std::vector<ManifestRecord> manifests;
    for (const std::string& path : manifestPaths) {
        auto read = readManifest(path);
        if (auto* refusal = std::get_if<std::string>(&read)) {
            return *refusal;
        }
        manifests.push_back(std::get<ManifestRecord>(std::move(read)));
    }
    Problems problems;
    for (const ManifestRecord& manifest : manifests) {
        if (manifest.exitStatus != 0) {
            problems.add(quotedPath(manifest.path) + " records a failed run of " +
                         manifest.partName() + " (exit status " +
                         std::to_string(manifest.exitStatus) + ": " + manifest.error + ")");
        }
    }
    std::vector<std::optional<Claim>> claims;
    for (const std::string& table : tables) {
        claims.push_back(claimOf(table, manifests));
        if (!claims.back()) {
            problems.add(quotedPath(table) + " is in none of the manifests given");
            continue;
        }
        const auto digest = output::digestOfFile(table);
        const auto* file = std::get_if<output::FileDigest>(&digest);
        if (file == nullptr || *file != *claims.back()->output->digest) {
            problems.add(quotedPath(table) + " was changed since " +
                         quotedPath(claims.back()->manifest->path) + " recorded it");
        }
    }
    if (merging) {
        checkMergedSet(tables, manifests, claims, problems);
    }
    return problems.line();
}

} // namespace kristall::report
