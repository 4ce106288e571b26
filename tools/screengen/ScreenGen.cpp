// talvane_screengen KEYFILE HANDWRITTEN OUTPUT
//
// Writes the dialog definitions of the program: the hand-written text (up to
// its END) followed by a property screen for every BDL command that has none
// there, made from the keyword tables: one page per keyword set, the
// command's keywords listed by name in two columns (numbers and texts as
// edits, symbols as combo boxes), more pages when a set has more keywords
// than fit. The output is written whole to a temporary file and renamed.
#include "platform/kevrin32/Kevrin32.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kRowsPerColumn = 13;
constexpr int kFirstId = 100000; // IDs of the written screens: 100000 + command × 1000 + n
// The help numbering of the BDL defaults file: a keyword's help ID and its
// command's topic, which the fields of the written screens carry.
constexpr int kHelpIdBase = 100000;
constexpr int kTopicHelpIdBase = 90000;

std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The commands whose screens are hand-written (the command of each MODTABDLG
// or MODDLG record).
std::set<std::string> handWritten(const std::string& text)
{
    std::set<std::string> commands;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("MODTABDLG", 0) != 0 && line.rfind("MODDLG", 0) != 0)
            continue;
        // The ninth field is the command.
        std::vector<std::string> fields;
        std::string field;
        std::istringstream words(line.substr(line.find(' ') + 1));
        while (std::getline(words, field, ',')) {
            const auto b = field.find_first_not_of(' ');
            const auto e = field.find_last_not_of(' ');
            fields.push_back(b == std::string::npos ? "" : field.substr(b, e - b + 1));
        }
        if (fields.size() > 8)
            commands.insert(upper(fields[8]));
    }
    return commands;
}

// A keyword or command name in words, as the defaults file writes them
// ("INT-WALL-TYPE" -> "Int Wall Type").
std::string words(const std::string& name)
{
    std::string out;
    bool startOfWord = true;
    for (char c : name) {
        if (c == '-' || c == '_') {
            out += ' ';
            startOfWord = true;
            continue;
        }
        const unsigned char u = static_cast<unsigned char>(c);
        out += static_cast<char>(startOfWord ? std::toupper(u) : std::tolower(u));
        startOfWord = !std::isalnum(u);
    }
    return out;
}

bool isNumeric(int type) { return type == 1 || type == 5 || type == 6 || type == 11 || type == 15 || type == 16; }
bool isSymbolic(int type)
{
    return type == 2 || type == 3 || type == 8 || type == 10 || type == 12 || type == 13 || type == 18 || type == 20;
}

// A keyword name the definition reader takes as one word.
bool plainName(const std::string& name)
{
    if (name.empty() || name[0] == '*' || name[0] == '-' || std::isdigit(static_cast<unsigned char>(name[0])))
        return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '/' || c == '_'))
            return false;
    return true;
}

struct Keyword
{
    std::string name;
    int type = 0;
    int index = 0;
};

void writeScreen(std::ostream& out, int command, const std::string& name, int sets)
{
    int id = kFirstId + command * 1000;
    out << "\n; " << name << ", written from the keyword tables.\n";
    out << "MODTABDLG " << id++ << ", 0, 0, -1, -1, 410, 540, 0, " << name << ", \"" << name
        << "\", NONE, 0, NONE, 0\n";
    for (int set = 1; set <= sets; ++set) {
        std::vector<Keyword> keywords;
        const int first = RDKEYGetFirstKeywordIdx(command - 1, set);
        const int count = RDKEYGetNumKeywords(command - 1, 0);
        for (int k = first; first > 0 && k < first + count; ++k) {
            char text[kRDKEYNameBufferSize + 1] = {};
            if (RDKEYGetKeywordName(k - 1, text, 1) <= 0)
                continue;
            const std::string keyword = text;
            const int type = RDKEYGetKeywordType(k);
            if (!plainName(keyword) || !(isNumeric(type) || isSymbolic(type) || type == 4))
                continue;
            // The reader must find it again under this name in this set.
            if (RDKEYGetBDLKeywordIndex(keyword.c_str(), command, set) != k)
                continue;
            keywords.push_back({keyword, type, k});
        }
        const int perPage = 2 * kRowsPerColumn;
        const int pages = std::max<int>(1, static_cast<int>((keywords.size() + perPage - 1) / perPage));
        for (int page = 0; page < pages; ++page) {
            std::string caption = sets > 1 ? "Type " + std::to_string(set) : "Keywords";
            if (pages > 1)
                caption += " (" + std::to_string(page + 1) + ")";
            out << "TABPAGE " << id++ << ", 0, 0, 3, " << name << ", \"" << caption << "\"\n";
            for (int i = page * perPage; i < std::min<int>(static_cast<int>(keywords.size()), (page + 1) * perPage);
                 ++i) {
                const Keyword& k = keywords[static_cast<std::size_t>(i)];
                const int slot = i - page * perPage;
                const int x = slot < kRowsPerColumn ? 150 : 410;
                const int y = 14 + 26 * (slot % kRowsPerColumn);
                const std::string label = k.name + ":";
                const std::string help =
                    std::to_string(kHelpIdBase + k.index) + ", " + std::to_string(kTopicHelpIdBase + command);
                std::string tip = words(k.name) + " of the " + words(name) + " component";
                if (sets > 1)
                    tip += " (type " + std::to_string(set) + ")";
                if (isSymbolic(k.type))
                    out << "COMBO " << id++ << ", " << help << ", 0, " << name << ", " << set << ", " << k.name
                        << ", 0, STD, " << x << ", " << y << ", 150, 110, 21, 3, \"" << label
                        << "\", RIGHT, -6, 3, 0, LEFT, 0, 0, \"" << tip << "\"\n";
                else
                    out << "EDIT " << id++ << ", " << help << ", 0, " << name << ", " << set << ", " << k.name
                        << ", 0, STD, " << x << ", " << y << ", 21, 70, "
                        << (k.type == 6          ? 0
                                   : k.type == 4 ? 0
                                                 : 2)
                        << ", 3, \"" << label << "\", RIGHT, -6, 3, 1, LEFT, 6, 3, \"" << tip << "\"\n";
            }
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: talvane_screengen KEYFILE HANDWRITTEN OUTPUT\n";
        return 2;
    }
    if (RDKEY_LoadKeywordFile(argv[1]) != 1) {
        std::cerr << argv[1] << ": " << RDKEY_GetLastError() << "\n";
        return 1;
    }
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::cerr << argv[2] << ": cannot be read\n";
        return 1;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The text up to its last END record.
    const auto end = text.rfind("\nEND");
    if (end == std::string::npos) {
        std::cerr << argv[2] << ": no END record\n";
        return 1;
    }
    std::ostringstream out;
    out << text.substr(0, end + 1);
    out << "\n; ---- Screens written from the keyword tables ----------------------------\n";
    const std::set<std::string> written = handWritten(text);
    for (int command = 1; command <= RDKEYGetNumCommands(); ++command) {
        char name[kRDKEYNameBufferSize + 1] = {};
        if (RDKEYGetCommandName(command - 1, name, 1) <= 0 || !plainName(name) || written.count(upper(name)))
            continue;
        // Aliases stand for another command, whose screen they share.
        if (RDKEYGetBDLCommandIndex(name, 0) != command)
            continue;
        BDLInfoQuery query;
        query.commandName = name;
        if (!GetBDLInfo(&query, 1) || query.commandIndex != command)
            continue;
        const int sets = GetBDLNumKeywordSets(command);
        if (sets <= 0 || RDKEYGetFirstKeywordIdx(command - 1, 1) <= 0)
            continue;
        writeScreen(out, command, name, sets);
    }
    out << "\nEND\n";
    const std::filesystem::path target(argv[3]);
    const std::filesystem::path temp = target.string() + ".tmp";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        file << out.str();
        if (!file.flush()) {
            std::cerr << temp.string() << ": cannot be written\n";
            return 1;
        }
    }
    std::error_code error;
    std::filesystem::rename(temp, target, error);
    if (error) {
        std::cerr << target.string() << ": " << error.message() << "\n";
        return 1;
    }
    return 0;
}
