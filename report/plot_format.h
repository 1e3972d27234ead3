#pragma once

// The file formats of a plot, told by the file name's extension.

#include <optional>
#include <string_view>

namespace kristall::report {

enum class PlotFormat { Svg, Png };

// The format a path's extension asks for, ".svg" or ".png" in any case; nullopt for any other.
std::optional<PlotFormat> plotFormatForPath(std::string_view path);

} // namespace kristall::report
