#pragma once

// The window's program by name, as its help, its version line and its saved pictures give it.
// Without Qt: the command line reads it too.

#include <string_view>

inline constexpr std::string_view WINDOW_PROGRAM = "kristall";
