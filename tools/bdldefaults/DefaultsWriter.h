// Writes the BDL defaults file (one line per keyword of every command and
// keyword set: label with its unit, help ID, topic help ID, spare number,
// decimals and tool tip) from the compiled keyword tables, so that the file
// always covers exactly the keywords the program's tables hold.
//
// Generated values: the label is the keyword name in words ("U-VALUE" ->
// "U Value") followed by the English unit in parentheses; help ID 100000 +
// keyword index; topic help ID 90000 + command index; decimals 2 for real
// values, else 0; the tool tip names command and keyword. Hand-written lines
// (same line format as the defaults file, ended by END) replace the
// generated line of the keyword they name (a help ID or topic help ID of 0
// keeps the generated one); a line that names no keyword of
// the tables is an error, so a renamed keyword cannot leave a stale entry.
#pragma once

#include "bdlfile/KeyTableFile.h"

#include <string>
#include <vector>

namespace bdldefaults {

struct Entry
{
    std::string command; // as the file names it (an alias keeps its own name)
    int keywordSet = 0; // 0 for a command with one keyword set
    std::string keyword;
    std::string label;
    int helpId = 0;
    int topicHelpId = 0;
    int spareNumber = 0;
    int decimals = 0;
    std::string toolTip;
};

// One entry per keyword of the tables, in command, set and keyword order.
std::vector<Entry> generateEntries(const bdlkey::KeyTableImage& english);

// Lays the hand-written lines of `overridesPath` over `entries`. Throws
// CQVFileException (file, line, column) for a malformed line and for a line
// whose command, set and keyword match no entry.
void applyOverrides(std::vector<Entry>& entries, const std::string& overridesPath);

// The file's text: a comment header, the entries and END.
std::string formatFile(const std::vector<Entry>& entries);

} // namespace bdldefaults
