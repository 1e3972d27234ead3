/*
 * Resolves each output path to a file identity and stops at the first clash, which it words as a
 * one-line refusal. Settlement does the work in four passes over one RunnerCommand: tables that
 * lead to standard output are renamed first, then the fixed outputs are registered, then the
 * per-field ones, and last the frame names are held against both lists. Later passes rely on what
 * earlier ones left in the command and in the two lists, so their order matters. A path that
 * yields no place, or a character device, drops out of the comparison instead of being refused.
 */
#include "runner/output_names.h"

#include "output/file_identity.h"
#include "output/messages.h"
#include "runner/frame_names.h"
#include "study/sweep.h"

#include <array>
#include <dirent.h>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <vector>

namespace kristall::runner {

namespace {

using output::FileIdentity;
using output::FilePlace;

constexpr const char* STANDARD_OUTPUT_NAME = "-";
constexpr int STANDARD_OUTPUT = 1;

// An output as the user named it, and the file that is.
struct NamedOutput {
    std::string option; // "--runs-csv"
    std::string path;
    FilePlace place;
};

// Words the clash by spelling: the same text twice is quoted once, while two spellings of one
// file, such as a.csv and ./a.csv, are both quoted so that the user can see which names meet.
std::string oneFile(const NamedOutput& first, const NamedOutput& second) {
    if (first.path == second.path) {
        return first.option + " and " + second.option + " both write " +
               output::quotedPath(second.path) + "; give each output its own file";
    }
    return first.option + " " + output::quotedPath(first.path) + " and " + second.option + " " +
           output::quotedPath(second.path) + " are one file; give each output its own file";
}

// Builds the refusal text; despite the name it tests nothing, and add() calls it once the match is
// known.
std::string isStandardOutput(const NamedOutput& output) {
    return output.option + " " + output::quotedPath(output.path) +
           " is the standard output, where the run lines or a table go; give each output its "
           "own file";
}

class Settlement {
public:
    // Standard output is identified once, so every pass compares against the same answer.
    explicit Settlement(RunnerCommand& command)
        : command_(command)
        , standardOutput_(output::identityOf(STANDARD_OUTPUT)) {}

    // An empty text means that a pass found no clash. A table renamed to "-" keeps that name in
    // the command even when a later pass refuses.
    std::string settle() {
        if (std::string refusal = tablesOnStandardOutput(); !refusal.empty()) {
            return refusal;
        }
        if (std::string refusal = fixedOutputs(); !refusal.empty()) {
            return refusal;
        }
        if (std::string refusal = fieldOutputs(); !refusal.empty()) {
            return refusal;
        }
        return frames();
    }

private:
    // Points at the path inside the command, so a rename reaches the caller's options.
    struct Table {
        const char* option;
        std::string* path;
    };

    std::array<Table, 3> tables() {
        return {{{"--runs-csv", &command_.runsCsvPath},
                 {"--steps-csv", &command_.stepsCsvPath},
                 {"--crystals-csv", &command_.crystalsCsvPath}}};
    }

    // Without an identity for standard output nothing matches it, and the comparison is skipped.
    bool isTheStandardOutput(const FilePlace& place) const {
        return standardOutput_ && place.file == *standardOutput_;
    }

    // Tables named by the file standard output is go to the standard output itself.
    std::string tablesOnStandardOutput() {
        // Points into the array that tables() returned, which lives only as long as the loop; it
        // must not be used after it.
        const Table* taken = nullptr;
        for (const Table& table : tables()) {
            if (table.path->empty()) {
                continue;
            }
            if (*table.path != STANDARD_OUTPUT_NAME) {
                const std::optional<FilePlace> place = output::placeOf(*table.path);
                // A character device keeps the name the user gave, even if standard output is that
                // device.
                if (!place || place->characterDevice || !isTheStandardOutput(*place)) {
                    continue;
                }
                *table.path = STANDARD_OUTPUT_NAME;
            }
            // Reached by a literal "-" and by a renamed path alike: with standard output sent to
            // out.txt, "--runs-csv - --steps-csv out.txt" is refused here.
            if (taken != nullptr) {
                return std::string(taken->option) + " and " + table.option +
                       " both ask for the standard output (-); at most one output may be -";
            }
            taken = &table;
        }
        return {};
    }

    // An output for which a file is named; returns the refusal when it is one with an earlier
    // one or with the standard output.
    std::string add(const std::string& option, const std::string& path) {
        const std::optional<FilePlace> place = output::placeOf(path);
        // Several outputs may therefore share a device such as /dev/null.
        if (!place || place->characterDevice) {
            return {};
        }
        NamedOutput named{option, path, *place};
        if (isTheStandardOutput(*place)) {
            return isStandardOutput(named);
        }
        for (const NamedOutput& earlier : named_) {
            if (earlier.place.file == place->file) {
                return oneFile(earlier, named);
            }
        }
        // Only an output that passed every comparison is recorded, so the files in named_ are all
        // different.
        named_.push_back(std::move(named));
        return {};
    }

    std::string fixedOutputs() {
        for (const Table& table : tables()) {
            // "-" is left out because tablesOnStandardOutput() has already made sure that at most
            // one table has it.
            if (!table.path->empty() && *table.path != STANDARD_OUTPUT_NAME) {
                if (std::string refusal = add(table.option, *table.path); !refusal.empty()) {
                    return refusal;
                }
            }
        }
        if (!command_.plotPath.empty()) {
            if (std::string refusal = add("--plot", command_.plotPath); !refusal.empty()) {
                return refusal;
            }
        }
        // When fields are named, these paths are only bases for the real file names, which
        // fieldOutputs() checks instead.
        if (!command_.plan.sweep.namesFields) {
            for (const auto& [option, path] : fieldPaths()) {
                if (!path->empty()) {
                    if (std::string refusal = add(option, *path); !refusal.empty()) {
                        return refusal;
                    }
                }
            }
        }
        return {};
    }

    std::array<std::pair<std::string, const std::string*>, 2> fieldPaths() const {
        return {{{"--png", &command_.pngPath}, {"--gif", &command_.gifPath}}};
    }

    // In a sweep, each field's picture and movie have names of their own.
    std::string fieldOutputs() {
        if (!command_.plan.sweep.namesFields ||
            (command_.pngPath.empty() && command_.gifPath.empty())) {
            return {};
        }
        // Sets keep each lookup short, since a sweep may have many fields; add() would walk the
        // whole list for each one.
        std::set<FileIdentity> fixed;
        for (const NamedOutput& output : named_) {
            fixed.insert(output.place.file);
        }
        if (standardOutput_) {
            fixed.insert(*standardOutput_);
        }
        std::set<FileIdentity> perField;
        const study::Sweep sweep(command_.plan.sweep);
        for (std::int64_t index = 0; index < sweep.fieldCount(); ++index) {
            const study::Field field = sweep.fieldAt(index);
            for (const auto& [option, base] : fieldPaths()) {
                if (base->empty()) {
                    continue;
                }
                const std::string path = study::fieldFilePath(command_.plan.sweep, *base, field);
                const std::optional<FilePlace> place = output::placeOf(path);
                if (!place || place->characterDevice) {
                    continue;
                }
                // insert() reports false when an earlier field or the other option already has
                // this file. Three fields with both --png and --gif must give six different files.
                if (fixed.count(place->file) > 0 || !perField.insert(place->file).second) {
                    return option + " " + output::quotedPath(path) +
                           " is also another output's file; give each output its own file";
                }
                // Kept for frames(), which must also know the per-field files.
                fieldPlaces_.push_back({option, path, *place});
            }
        }
        return {};
    }

    // The frames a run writes must not land on another output, by name or through a link.
    std::string frames() {
        if (command_.framesFolder.empty()) {
            return {};
        }
        struct stat folderStatus {};
        // A folder that can't be examined, for instance because it doesn't exist yet, ends the
        // check without a refusal.
        if (::stat(command_.framesFolder.c_str(), &folderStatus) != 0) {
            return {};
        }
        // Device and inode identify the folder however its path is spelled, and stat() has
        // followed any link to it.
        const FileIdentity folder{folderStatus.st_dev, folderStatus.st_ino, {}};
        std::set<FileIdentity> outputs;
        for (const std::vector<NamedOutput>* list : {&named_, &fieldPlaces_}) {
            for (const NamedOutput& output : *list) {
                // Comparing folder and name catches a clash even before the frame file exists,
                // which the listing below could not show.
                if (output.place.folder == folder && isFrameName(command_, output.place.name)) {
                    return "--frames writes " +
                           output::quotedPath(command_.framesFolder + "/" + output.place.name) +
                           ", which is " + output.option + "'s file; give each output its own file";
                }
                outputs.insert(output.place.file);
            }
        }
        if (standardOutput_) {
            outputs.insert(*standardOutput_);
        }
        // An old frame may be a link to another output's file.
        DIR* listing = ::opendir(command_.framesFolder.c_str());
        if (listing == nullptr) {
            return {};
        }
        std::string refusal;
        while (const dirent* entry = ::readdir(listing)) {
            // Copied because the next readdir() may overwrite the entry.
            const std::string name = entry->d_name;
            if (!isFrameName(command_, name)) {
                continue;
            }
            const std::string path = command_.framesFolder + "/" + name;
            const std::optional<FilePlace> place = output::placeOf(path);
            if (place && !place->characterDevice && outputs.count(place->file) > 0) {
                refusal = "--frames writes " + output::quotedPath(path) +
                          ", which is another output's file; give each output its own file";
                // Leaves the loop instead of returning, so that the listing is still closed.
                break;
            }
        }
        ::closedir(listing);
        return refusal;
    }

    // The caller's own command, which must outlive this object.
    RunnerCommand& command_;
    std::optional<FileIdentity> standardOutput_;
    std::vector<NamedOutput> named_;
    // Filled only when fields are named; kept apart from named_, which holds the outputs that
    // exist once per command.
    std::vector<NamedOutput> fieldPlaces_;
};

} // namespace

std::string settleOutputNames(RunnerCommand& command) { return Settlement(command).settle(); }

} // namespace kristall::runner
