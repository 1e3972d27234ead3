#pragma once

// The name and number of the manifest's format, which kristall-run writes as its first two keys
// and kristall-report checks before it reads anything else. Header only: kristall-report includes
// it without linking kristall-run's code.

#include <string_view>

namespace kristall::runner {

inline constexpr std::string_view MANIFEST_FORMAT = "kristall-run manifest";
inline constexpr int MANIFEST_FORMAT_VERSION = 1;

} // namespace kristall::runner
