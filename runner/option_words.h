#pragma once

// The words kristall-run's named options take, offered to the shell's completion: the names the
// plan check accepts for the update rules, the edges and the laws of nucleation and delays.

namespace kristall::cli {
class CommandLine;
} // namespace kristall::cli

namespace kristall::runner {

void offerNamedChoices(cli::CommandLine& line);

} // namespace kristall::runner
