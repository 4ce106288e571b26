// State of the defaulting side of the processor kept in the context: the
// default-function compiler's constants and the component libraries' indexes,
// line counters and fetched-entry list.
#pragma once

#include "bdlfile/Rows.h"

#include "control/OneBased.h"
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
// A row of a library index: 1-8 the entry's name, 9 the kind code of its
// command, 10 the line of its LIBRARY-ENTRY line. The fetched-entry list uses
// the same row: 9 the library (user or default), 10 the entry's symbol.
template <class W> struct LibraryRow : bdlkey::RowView<W>
{
    static constexpr int kWords = 10;
    using bdlkey::RowView<W>::RowView;

    std::span<W> name() const { return this->run(1, 8); } // 1-8
    W& kindCode() const { return this->word(9); } // 9 (index)
    W& line() const { return this->word(10); } // 10 (index)
    W& library() const { return this->word(9); } // 9 (fetched-entry list)
    W& symbol() const { return this->word(10); } // 10 (fetched-entry list)
};
inline constexpr int kLibraryRowWords = LibraryRow<Word>::kWords;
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
    // Entry e (1-based) of the index.
    LibraryRow<Word> row(std::int32_t e) { return LibraryRow<Word>(OneBased<Word>(rows).record(e, kLibraryRowWords)); }
    LibraryRow<const Word> row(std::int32_t e) const
    {
        return LibraryRow<const Word>(OneBased<const Word>(rows).record(e, kLibraryRowWords));
    }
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
