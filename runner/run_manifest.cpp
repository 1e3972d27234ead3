/*
 * Builds the JSON record of one command and writes it to a file. writeManifest asks manifestText
 * for the whole text and hands it to one checked write, so a failure while gathering leaves the
 * manifest's path untouched. manifestText reads each named output back from disk for its size and
 * digest, so it has to run after those files are in their final places. WrittenFiles stands apart
 * from that path: it gathers file names from several threads under a mutex and gives them back
 * sorted.
 */
#include "runner/run_manifest.h"

#include "output/checked_file.h"
#include "output/file_digest.h"
#include "output/messages.h"
#include "output/output_set.h"
#include "runner/command_line.h"
#include "runner/manifest_plan.h"
#include "runner/quoted_command.h"
#include "study/sweep.h"
#include "version/version.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>
#include <unistd.h>
#include <variant>

namespace kristall::runner {

namespace {

using Json = nlohmann::ordered_json;

constexpr int JSON_INDENT = 2;
// getcwd's first buffer; it grows for a deeper folder.
constexpr std::size_t FOLDER_BYTES = 4096;

// UTC in ISO 8601 to the second: "2026-12-18T05:40:12Z".
std::string isoTime(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    // The 8 spare bytes leave room for a year of more than four digits. If the text still did not
    // fit, strftime would return 0 and the result would be empty.
    std::array<char, sizeof "YYYY-MM-DDTHH:MM:SSZ" + 8> text{};
    const std::size_t length = std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%SZ", &utc);
    return {text.data(), length};
}

std::string workingFolder() {
    std::vector<char> path(FOLDER_BYTES);
    // ERANGE alone means that the buffer was too small, so only then is it doubled, from 4096 to
    // 8192 and on. Another failure, such as a folder that was removed, gives an empty text, and
    // the manifest is still made.
    while (::getcwd(path.data(), path.size()) == nullptr) {
        if (errno != ERANGE) {
            return {};
        }
        path.resize(2 * path.size());
    }
    return path.data();
}

} // namespace

void WrittenFiles::add(std::string option, std::string path) {
    const std::lock_guard lock(mutex_);
    files_.push_back({std::move(option), std::move(path)});
}

// Sorts a copy under the lock, so later calls to add do not change the caller's list. Ordering by
// path hides the order in which the threads happened to finish.
std::vector<RecordedOutput> WrittenFiles::sorted() const {
    const std::lock_guard lock(mutex_);
    std::vector<RecordedOutput> files = files_;
    std::sort(files.begin(), files.end(),
              [](const RecordedOutput& a, const RecordedOutput& b) { return a.path < b.path; });
    return files;
}

std::string manifestText(const study::StudyPlan& plan, const RunRecord& record,
                         std::string& reason) {
    Json manifest;
    manifest["format"] = std::string(MANIFEST_FORMAT);
    manifest["format_version"] = MANIFEST_FORMAT_VERSION;
    manifest["program"] = std::string(PROGRAM.name());
    manifest["version"] = std::string(kristall::VERSION);
    manifest["command"] = record.arguments;
    manifest["command_line"] = quotedCommand(record.arguments);
    manifest["working_directory"] = workingFolder();
    Json planJson = planRecord(plan, record.frameMs);
    // The identity is computed before it joins the plan, so it does not cover itself. The copy
    // below puts it first, because ordered_json keeps the order of insertion.
    const std::string identity = planIdentity(planJson);
    Json planWithIdentity;
    planWithIdentity["identity"] = identity;
    for (auto& [key, value] : planJson.items()) {
        planWithIdentity[key] = value;
    }
    manifest["plan"] = std::move(planWithIdentity);
    manifest["part"] = {{"number", plan.sweep.part.number},
                        {"count", plan.sweep.part.count},
                        {"fields", study::Sweep(plan.sweep).fieldCount()}};
    manifest["jobs"] = plan.jobs;
    manifest["started"] = isoTime(record.started);
    manifest["ended"] = isoTime(record.ended);
    manifest["exit_status"] = record.exitStatus;
    manifest["error"] = record.error.empty() ? Json() : Json(record.error);
    // Made an array explicitly, so that a command without outputs records [] and not null.
    Json outputs = Json::array();
    for (const RecordedOutput& output : record.outputs) {
        Json entry{{"option", output.option}, {"path", output.path}};
        // What went to standard output cannot be read back, so its entry carries a flag in place
        // of size and digest.
        if (output.path == output::STANDARD_OUTPUT_NAME) {
            entry["standard_output"] = true;
        } else {
            auto digest = output::digestOfFile(output.path);
            if (auto* error = std::get_if<std::string>(&digest)) {
                reason = output.path + " could not be read to record it: " + *error;
                return {};
            }
            const auto& file = std::get<output::FileDigest>(digest);
            entry["size"] = file.size;
            entry["sha256"] = file.sha256;
        }
        outputs.push_back(std::move(entry));
    }
    manifest["outputs"] = std::move(outputs);
    // Arguments are bytes: any that are not UTF-8 are shown with U+FFFD in "command", and exactly
    // in "command_line".
    return manifest.dump(JSON_INDENT, ' ', false, Json::error_handler_t::replace) + '\n';
}

std::string writeManifest(const std::string& path, const study::StudyPlan& plan,
                          const RunRecord& record) {
    std::string reason;
    const std::string text = manifestText(plan, record, reason);
    // A finished text ends in a newline, so an empty one can only mean a failure, with reason set.
    if (text.empty()) {
        return output::cannotWrite(path, reason);
    }
    const std::string error = output::writeWholeFile(path, text.data(), text.size());
    return error.empty() ? std::string() : output::cannotWrite(path, error);
}

} // namespace kristall::runner
