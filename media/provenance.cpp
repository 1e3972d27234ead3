/*
 * Turns a Provenance into text in two shapes: keyword and text pairs for PNG chunks, or
 * newline-joined lines for formats with a single text field. Both shapes drop empty members, so a
 * record with nothing set gives an empty result.
 */
#include "media/provenance.h"

namespace kristall::media {

namespace {

// Lines of text label the command with this word, not with its PNG keyword, "Comment".
constexpr const char* COMMAND_LINE_KEY = "Command";

// The newline goes before a line, not after it, so a skipped member leaves no blank line.
void addLine(std::string& lines, const char* key, const std::string& text) {
    if (text.empty()) {
        return;
    }
    if (!lines.empty()) {
        lines += '\n';
    }
    if (key != nullptr) {
        lines += key;
        lines += ": ";
    }
    lines += text;
}

} // namespace

std::vector<ProvenanceEntry> provenanceEntries(const Provenance& provenance) {
    std::vector<ProvenanceEntry> entries;
    const auto add = [&entries](const char* keyword, const std::string& text) {
        if (!text.empty()) {
            entries.push_back({keyword, text});
        }
    };
    add(PNG_SOFTWARE_KEY, provenance.software);
    add(PNG_DESCRIPTION_KEY, provenance.description);
    add(PNG_COMMAND_KEY, provenance.command);
    return entries;
}

std::string provenanceLines(const Provenance& provenance) {
    std::string lines;
    addLine(lines, PNG_SOFTWARE_KEY, provenance.software);
    addLine(lines, PNG_DESCRIPTION_KEY, provenance.description);
    addLine(lines, COMMAND_LINE_KEY, provenance.command);
    return lines;
}

std::string provenanceDescription(const Provenance& provenance) {
    std::string lines;
    addLine(lines, nullptr, provenance.description);
    addLine(lines, COMMAND_LINE_KEY, provenance.command);
    return lines;
}

} // namespace kristall::media
