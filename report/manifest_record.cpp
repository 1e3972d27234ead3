/*
 * Tells manifests from tables among the operands and turns a manifest's JSON into a
 * ManifestRecord. The test by name or first byte only sorts the operands; readManifest then parses
 * the whole file and answers with either a record or one line of refusal. A missing or mistyped
 * field makes the JSON library throw, and that too ends as a refusal. Part names are built by one
 * free function, so that a part without a record is named like one that has it.
 */
#include "report/manifest_record.h"

#include "output/messages.h"
#include "runner/manifest_format.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace kristall::report {

namespace {

using Json = nlohmann::json;
using runner::MANIFEST_FORMAT;
using runner::MANIFEST_FORMAT_VERSION;

constexpr std::string_view MANIFEST_SUFFIX = ".json";
// The digits of a plan's identity that messages show: enough to tell plans apart.
constexpr std::size_t SHOWN_IDENTITY_DIGITS = 12;
constexpr char OBJECT_START = '{';

// Compares from the end backwards and lowers only the path's letters, so MANIFEST_SUFFIX itself
// must stay in lower case: "a.JSON" matches. The size test keeps the reverse walk from running
// past the start of a shorter path.
bool endsWithSuffix(const std::string& path) {
    return path.size() >= MANIFEST_SUFFIX.size() &&
           std::equal(
               MANIFEST_SUFFIX.rbegin(), MANIFEST_SUFFIX.rend(), path.rbegin(),
               [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

RecordedFile recordedFile(const Json& entry) {
    RecordedFile file{entry.at("option").get<std::string>(), entry.at("path").get<std::string>(),
                      std::nullopt};
    // An entry without "sha256" keeps an empty digest, and the check of tables against manifests
    // passes over such outputs. With "sha256" present, "size" is required as well, since at()
    // throws without it.
    if (entry.contains("sha256")) {
        file.digest = output::FileDigest{entry.at("size").get<std::uint64_t>(),
                                         entry.at("sha256").get<std::string>()};
    }
    return file;
}

} // namespace

std::string partName(std::int64_t number, std::int64_t count, const std::string& planIdentity) {
    // An identity shorter than the limit is shown whole. The shortened form is for messages only;
    // plans are compared by their full identity.
    return "part " + std::to_string(number) + "/" + std::to_string(count) + " of plan " +
           planIdentity.substr(0, SHOWN_IDENTITY_DIGITS);
}

std::string ManifestRecord::partName() const {
    return report::partName(partNumber, partCount, planIdentity);
}

bool isManifestOperand(const std::string& path) {
    if (endsWithSuffix(path)) {
        return true;
    }
    // Only a regular file is looked into: a byte read from a pipe would be lost to the table.
    struct stat status {};
    // stat follows links, so a link to a regular file is looked into as well. A path that does not
    // exist counts as a table.
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    char first = 0;
    // An empty file yields no first byte and so counts as a table.
    return file.get(first) && first == OBJECT_START;
}

std::variant<ManifestRecord, std::string> readManifest(const std::string& path) {
    const std::string none = output::quotedPath(path) + " is not a kristall-run manifest: ";
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return output::quotedPath(path) + " cannot be read";
    }
    // The last argument turns exceptions off: bad syntax, or an empty file, gives a discarded
    // value instead.
    const Json json = Json::parse(std::istreambuf_iterator<char>(file),
                                  std::istreambuf_iterator<char>(), nullptr, false);
    if (json.is_discarded()) {
        return none + "it is not JSON";
    }
    try {
        if (json.at("format").get<std::string>() != MANIFEST_FORMAT ||
            json.at("format_version").get<int>() != MANIFEST_FORMAT_VERSION) {
            return none + "its format is not \"" + std::string(MANIFEST_FORMAT) + "\" " +
                   std::to_string(MANIFEST_FORMAT_VERSION);
        }
        ManifestRecord record;
        record.path = path;
        record.planIdentity = json.at("plan").at("identity").get<std::string>();
        record.partNumber = json.at("part").at("number").get<std::int64_t>();
        record.partCount = json.at("part").at("count").get<std::int64_t>();
        record.exitStatus = json.at("exit_status").get<int>();
        // The field must be there but need not be text: with null, for example, the record's error
        // stays empty.
        if (json.at("error").is_string()) {
            record.error = json.at("error").get<std::string>();
        }
        record.workingDirectory = json.at("working_directory").get<std::string>();
        for (const Json& entry : json.at("outputs")) {
            record.outputs.push_back(recordedFile(entry));
        }
        return record;
    } catch (const Json::exception& error) {
        return none + error.what();
    }
}

} // namespace kristall::report
