// State of the defaulting side of the processor kept in the context: the
// default-function compiler's constants and the component libraries' indexes,
// line counters and fetched-entry list.
#pragma once

#include "control/Words.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace parsek {

inline constexpr int kDftConstants = 20;

// The constants table and counters of the compiler. The compiled code names
// constants by their place in the table, and nothing reads the code back, so
// each load of the keyword tables starts the table afresh: the twenty places
// serve one key image, not the life of the process.
struct DefaultFunctionState
{
    std::array<float, kDftConstants> constants{};
    std::int32_t constantCount = 0;
    std::int32_t functionCount = 0;
    std::int32_t highestInput = 0;
};

inline constexpr int kLibraryMaxEntries = 3000;
inline constexpr int kLibraryRowWords = 10;
inline constexpr int kLibraryUser = 1;
inline constexpr int kLibraryDefault = 0;
inline constexpr std::int32_t kLibraryLinkBase = 1048576;
inline constexpr int kMaxFetches = 300;

// One library file's index: 10-word rows (32-character name, kind code of the
// entry's command, line of its LIBRARY-ENTRY line), and the number of lines of
// the file read so far by the fetch.
struct LibraryIndex
{
    std::vector<Word> rows;
    std::int32_t count = 0;
    std::int32_t lineCounter = 0;
    bool faulty = false;
    std::string title;
};

struct LibraryState
{
    LibraryIndex user;
    LibraryIndex standard;
    bool stopRun = false; // a library fault that stops the run
};

} // namespace parsek
