#pragma once

// The file formats a study's figure is drawn in, told by the file's name. kristall-run and
// kristall-report both accept exactly these.

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

namespace kristall::study {

enum class PlotFormat { Svg, Png, Pdf };

// The extensions accepted, as messages and help texts name them.
inline constexpr const char* PLOT_EXTENSIONS = ".svg, .png or .pdf";

// The format a path's extension asks for, ".svg", ".png" or ".pdf" in any case; nullopt for any
// other.
inline std::optional<PlotFormat> plotFormatForPath(std::string_view path) {
    const std::size_t folderEnd = path.find_last_of('/');
    const std::string_view name =
        folderEnd == std::string_view::npos ? path : path.substr(folderEnd + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view extension = name.substr(dot + 1);
    const auto is = [extension](std::string_view lower) {
        return std::equal(
            extension.begin(), extension.end(), lower.begin(), lower.end(),
            [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    };
    if (is("svg")) {
        return PlotFormat::Svg;
    }
    if (is("png")) {
        return PlotFormat::Png;
    }
    if (is("pdf")) {
        return PlotFormat::Pdf;
    }
    return std::nullopt;
}

// The refusal of a figure's name whose extension asks for no format the figure is drawn in, for
// the option named option; an empty text for a name that does.
[[nodiscard]] std::string plotNameRefusal(std::string_view option, const std::string& path);

} // namespace kristall::study
