#include "cli/text_wrap.h"

#include <algorithm>
#include <vector>

namespace kristall::cli {

namespace {

constexpr std::size_t ENTRY_INDENT = 2;
// The gap between an entry's label and its text.
constexpr std::size_t LABEL_GAP = 2;
// An entry's text needs at least this many columns beside its label; with fewer it goes below.
constexpr std::size_t NARROWEST_TEXT_COLUMN = 30;
// The indentation of an entry's text set below its label.
constexpr std::size_t TEXT_BELOW_INDENT = 6;

std::vector<std::string_view> wordsOf(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t begin = 0;
    while (begin < text.size()) {
        begin = text.find_first_not_of(' ', begin);
        if (begin == std::string_view::npos) {
            break;
        }
        const std::size_t end = std::min(text.find(' ', begin), text.size());
        words.push_back(text.substr(begin, end - begin));
        begin = end;
    }
    return words;
}

// One paragraph filled into lines: the first line starts with firstIndent spaces, the others
// with indent spaces, none wider than width.
std::string fill(std::string_view paragraph, std::size_t width, std::size_t firstIndent,
                 std::size_t indent) {
    std::string out;
    std::string line(firstIndent, ' ');
    std::size_t lineIndent = firstIndent;
    const auto endLine = [&] {
        out += line;
        out += '\n';
        line.assign(indent, ' ');
        lineIndent = indent;
    };
    for (std::string_view word : wordsOf(paragraph)) {
        const bool lineHasWords = line.size() > lineIndent;
        if (lineHasWords && line.size() + 1 + word.size() > width) {
            endLine();
        }
        if (line.size() > lineIndent) {
            line += ' ';
        }
        // A word wider than a whole line is cut where the line ends.
        while (line.size() + word.size() > width) {
            const std::size_t room = width - line.size();
            line += word.substr(0, room);
            word.remove_prefix(room);
            endLine();
        }
        line += word;
    }
    if (line.size() > lineIndent || out.empty()) {
        // An empty paragraph is one empty line, without trailing spaces.
        if (line.size() == lineIndent) {
            line.clear();
        }
        out += line;
        out += '\n';
    }
    return out;
}

} // namespace

std::string wrapText(std::string_view text, std::size_t width, std::size_t indent) {
    width = std::max(width, NARROWEST_WIDTH);
    indent = std::min(indent, width / 2);
    std::string out;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.empty()) {
            out += '\n';
            continue;
        }
        // A line set in by the text keeps its own indentation, also where it wraps.
        const std::size_t ownIndent = std::min(line.find_first_not_of(' '), width / 2);
        out += fill(line, width, indent + ownIndent, indent + ownIndent);
    }
    return out;
}

std::string wrapEntry(std::string_view label, std::string_view text, std::size_t labelWidth,
                      std::size_t width) {
    width = std::max(width, NARROWEST_WIDTH);
    const std::size_t textColumn = ENTRY_INDENT + labelWidth + LABEL_GAP;
    if (textColumn + NARROWEST_TEXT_COLUMN > width) {
        return fill(label, width, ENTRY_INDENT, ENTRY_INDENT + LABEL_GAP) +
               fill(text, width, TEXT_BELOW_INDENT, TEXT_BELOW_INDENT);
    }
    std::string out;
    if (ENTRY_INDENT + label.size() + LABEL_GAP > textColumn) {
        out = fill(label, width, ENTRY_INDENT, ENTRY_INDENT + LABEL_GAP);
        return out + fill(text, width, textColumn, textColumn);
    }
    if (text.empty()) {
        return fill(label, width, ENTRY_INDENT, ENTRY_INDENT + LABEL_GAP);
    }
    // The label's own spaces hold the text's first line in its column.
    std::string first(ENTRY_INDENT, ' ');
    first += label;
    first.resize(textColumn, ' ');
    std::string filled = fill(text, width, textColumn, textColumn);
    return first + filled.substr(textColumn);
}

} // namespace kristall::cli
