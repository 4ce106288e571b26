// The dependency statistics file: every dependency list of the engine
// dumped as plain text for the user and the maker to read.
#pragma once

#include "control/ParsekContext.h"

#include <filesystem>
#include <string>

namespace parsek::expr {

inline constexpr const char* kStatisticsFileName = "qvexpdep.tmp";

// The statistics text (empty when there is no list area).
std::string DependencyStatisticsText(ParsekContext& ctx);
// The project's folder: the one the set-up took from the pointer block, or
// before the set-up the one the block names; empty when there is none.
std::filesystem::path projectFolder(ParsekContext& ctx);
// Where the file goes: the host's path when it named one, else
// "qvexpdep.tmp" in the project's folder (the current folder without one).
std::filesystem::path statisticsPath(ParsekContext& ctx);
// Requests 11 and 20: writes the file whole (or leaves the old one as it
// was) and tells the host where it went or why it could not be written.
// Answers 0.
std::int32_t WriteDependencyStatistics(ParsekContext& ctx);

} // namespace parsek::expr
