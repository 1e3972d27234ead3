/*
 * Leaves the verdict to plotFormatForPath and only words the message, so "fig.SVG" passes and
 * "fig.svg.txt" is refused.
 */
#include "study/plot_format.h"

#include "output/messages.h"

namespace kristall::study {

std::string plotNameRefusal(std::string_view option, const std::string& path) {
    if (plotFormatForPath(path)) {
        return {};
    }
    return std::string(option) + " accepts a file name ending in " + PLOT_EXTENSIONS + ", not " +
           output::quotedPath(path);
}

} // namespace kristall::study
