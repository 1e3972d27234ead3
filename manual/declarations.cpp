// kristall-declarations: the command-line declarations of kristall, kristall-run and
// kristall-report as JSON, for make_manual.py, which writes the manual pages and the shell
// completion from them. Run at build time, never installed: what --help shows, the manual pages
// and the completion are made from the same declarations and cannot drift apart.

#include "cli/command_line.h"
#include "cli/program.h"
#include "cli/window_command_line.h"
#include "report/options.h"
#include "runner/command_line.h"
#include "version/version.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace {

using kristall::cli::CommandLine;
using kristall::cli::ExitStatusMeaning;
using kristall::cli::ValueCompletion;
using Json = nlohmann::ordered_json;

// Exit status for a call that does not name exactly one known program. A failed write ends in 1
// instead, so a build can tell the two apart.
constexpr int USAGE_STATUS = 2;

// There is no default case, so a compiler that checks switches over enums can point out an
// enumerator added later. None leaves the switch and shares the final return.
std::string_view completionName(ValueCompletion completion) {
    switch (completion) {
    case ValueCompletion::File:
        return "file";
    case ValueCompletion::Folder:
        return "folder";
    case ValueCompletion::Words:
        return "words";
    case ValueCompletion::None:
        break;
    }
    return "none";
}

// Json is nlohmann's ordered_json, so the keys come out in the order written here rather than
// sorted.
Json declarations(const CommandLine& line, std::span<const ExitStatusMeaning> statuses) {
    Json options = Json::array();
    for (const kristall::cli::OptionEntry& entry : line.entries()) {
        // Each inner pair starts with a string, which is why nlohmann::json builds an object from
        // this list and not an array of arrays.
        options.push_back({{"names", entry.names},
                           {"value", entry.valueName},
                           {"description", entry.description},
                           {"completion", completionName(entry.completion)},
                           {"words", entry.words}});
    }
    // Stays null for a program without operands, so the "operands" key is present either way.
    Json operands = nullptr;
    if (const auto& entry = line.operandsEntry()) {
        operands = {{"name", entry->name}, {"description", entry->description}};
    }
    Json exitStatuses = Json::array();
    for (const ExitStatusMeaning& meaning : statuses) {
        exitStatuses.push_back({{"status", meaning.status}, {"meaning", meaning.meaning}});
    }
    return {{"program", line.program()},
            {"version", kristall::VERSION},
            {"usage", line.usage()},
            {"description", line.description()},
            {"options", std::move(options)},
            {"operands", std::move(operands)},
            {"exit_statuses", std::move(exitStatuses)}};
}

} // namespace

int main(int argc, char* argv[]) {
    const std::string_view program = argc == 2 ? argv[1] : "";
    Json json;
    if (program == kristall::cli::WINDOW_PROGRAM) {
        // The command line is a temporary that lives until the end of this statement. The Json
        // keeps its own copies of the texts, so it outlives it.
        json = declarations(*kristall::cli::makeWindowCommandLine(),
                            kristall::cli::WINDOW_EXIT_STATUS_MEANINGS);
    } else if (program == kristall::runner::PROGRAM.name()) {
        json =
            declarations(*kristall::runner::makeCommandLine(), kristall::cli::EXIT_STATUS_MEANINGS);
    } else if (program == kristall::report::PROGRAM.name()) {
        json =
            declarations(*kristall::report::makeCommandLine(), kristall::cli::EXIT_STATUS_MEANINGS);
    } else {
        std::fputs("usage: kristall-declarations kristall|kristall-run|kristall-report\n", stderr);
        return USAGE_STATUS;
    }
    // dump throws on text that is not valid UTF-8, before any output is written.
    const std::string text = json.dump(2) + "\n";
    // fwrite may only fill stdout's buffer. The flush brings out a late error, such as a full
    // disk, while it can still change the exit status.
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
                   std::fflush(stdout) == 0
               ? 0
               : 1;
}
