#pragma once

// kristall-report's checks of its tables against the manifests given beside them: every table is
// one that a manifest recorded, unchanged since; and a merge is of exactly the parts of one plan,
// each once, with the same tables of every part.

#include "report/manifest_record.h"

#include <string>
#include <vector>

namespace kristall::report {

// The operands split into tables and manifests, in the order given.
struct SplitOperands {
    std::vector<std::string> tables;
    std::vector<std::string> manifests;
};
SplitOperands splitOperands(const std::vector<std::string>& operands);

// Reads the manifests and checks the tables against them; for a merge, also that they are the
// parts of one plan. Returns one line naming every problem found ("part 2/4 of plan X is
// missing; runs-1.csv belongs to another plan (...)"), or an empty text.
std::string checkAgainstManifests(const std::vector<std::string>& tables,
                                  const std::vector<std::string>& manifests, bool merging);

} // namespace kristall::report
