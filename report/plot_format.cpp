/*
 * Tells a plot's format from what follows the last dot of the path's last component.
 */
#include "report/plot_format.h"

#include <algorithm>
#include <cctype>

namespace kristall::report {

std::optional<PlotFormat> plotFormatForPath(std::string_view path) {
    // Cutting at the last slash first keeps a folder's dot out: "plots.svg/figure" has no
    // extension.
    const std::size_t folderEnd = path.find_last_of('/');
    const std::string_view name =
        folderEnd == std::string_view::npos ? path : path.substr(folderEnd + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view extension = name.substr(dot + 1);
    const auto is = [extension](std::string_view lower) {
        // Unequal lengths compare unequal, so "svgz" is not "svg". The cast is needed because
        // std::tolower is undefined for negative chars.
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
    return std::nullopt;
}

} // namespace kristall::report
