#pragma once

// kristall-report, which draws kristall-run's plots: found beside kristall-run, called as a
// child process.

#include <string>
#include <vector>

namespace kristall::runner {

// The path of kristall-report in kristall-run's own folder. Fills reason and returns an empty
// text when it is not there or cannot be run.
std::string findReportProgram(std::string& reason);

// Runs program with arguments (without the program's name) and waits for it. Its standard error
// is ours, so its own message reaches the user. Returns why it failed, or an empty text.
[[nodiscard]] std::string runReportProgram(const std::string& program,
                                           const std::vector<std::string>& arguments);

} // namespace kristall::runner
