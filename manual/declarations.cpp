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

#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace {

using kristall::cli::CommandLine;
using kristall::cli::ExitStatusMeaning;
using kristall::cli::ValueCompletion;

constexpr int USAGE_STATUS = 2;

// text as a JSON string.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

template <class Items, class Write> std::string list(const Items& items, Write write) {
    std::string out = "[";
    for (const auto& item : items) {
        out += (out.size() > 1 ? ", " : "") + write(item);
    }
    return out + "]";
}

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

std::string declarations(const CommandLine& line, std::span<const ExitStatusMeaning> statuses) {
    const auto text = [](const std::string& item) { return quoted(item); };
    std::string out = "{\n";
    out += "  \"program\": " + quoted(line.program()) + ",\n";
    out += "  \"version\": " + quoted(kristall::VERSION) + ",\n";
    out += "  \"usage\": " + quoted(line.usage()) + ",\n";
    out += "  \"description\": " + quoted(line.description()) + ",\n";
    out += "  \"options\": " +
           list(line.entries(),
                [&](const kristall::cli::OptionEntry& entry) {
                    return "{\"names\": " + list(entry.names, text) +
                           ", \"value\": " + quoted(entry.valueName) +
                           ", \"description\": " + quoted(entry.description) +
                           ", \"completion\": " + quoted(completionName(entry.completion)) +
                           ", \"words\": " + list(entry.words, text) + "}";
                }) +
           ",\n";
    const auto& operands = line.operandsEntry();
    out += "  \"operands\": " +
           (operands ? "{\"name\": " + quoted(operands->name) +
                           ", \"description\": " + quoted(operands->description) + "}"
                     : std::string("null")) +
           ",\n";
    out += "  \"exit_statuses\": " + list(statuses, [](const ExitStatusMeaning& meaning) {
               return "{\"status\": " + std::to_string(meaning.status) +
                      ", \"meaning\": " + quoted(meaning.meaning) + "}";
           });
    return out + "\n}\n";
}

} // namespace

int main(int argc, char* argv[]) {
    const std::string_view program = argc == 2 ? argv[1] : "";
    std::string json;
    if (program == kristall::cli::WINDOW_PROGRAM) {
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
    return std::fwrite(json.data(), 1, json.size(), stdout) == json.size() &&
                   std::fflush(stdout) == 0
               ? 0
               : 1;
}
