// talvane_screengen KEYFILE HANDWRITTEN OUTPUT [DEFAULTS]
//
// Writes the dialog definitions of the program: the hand-written text (up to
// its END) followed by a property screen for every BDL command that has none
// there, made from the keyword tables: one page per keyword set, the
// command's keywords in two columns (numbers and texts as edits, symbols as
// combo boxes, a list of several values as one field bound to the whole
// list), more pages when a set has more keywords than fit. Each field is
// labelled with its keyword's label in the BDL defaults file (DEFAULTS; its
// unit left out, as the field shows it), or the keyword's name in words
// without that file. The columns are as wide as their longest label. The
// output is written whole to a temporary file and renamed.
#include "platform/kevrin32/Kevrin32.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int kRowsPerColumn = 13;
// Definition units: 7 across an average character.
constexpr int kUnitsPerChar = 7;
constexpr int kMargin = 12;
constexpr int kLabelGap = 6; // between a label's end and its field
constexpr int kColumnGap = 24; // between the first column's fields and the second's labels
constexpr int kComboWidth = 150;
constexpr int kEditWidth = 70;
constexpr int kListWidth = 150;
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

// Types shown without decimals: whole numbers, a list of them, texts.
bool wholeNumbers(int type) { return type == 6 || type == 16 || type == 4; }

bool isList(int type) { return (type >= 11 && type <= 18) || type == 20; }

struct Keyword
{
    std::string name;
    std::string label;
    int type = 0;
    int index = 0;
    bool wholeList = false; // a list of several values, edited as one field

    int width() const { return wholeList ? kListWidth : isSymbolic(type) ? kComboWidth : kEditWidth; }
};

// The labels of the BDL defaults file by (command, keyword set, keyword).
using Labels = std::map<std::tuple<std::string, int, std::string>, std::string>;

// Reads the label of every line of the defaults file: command, set, keyword,
// then the quoted label (a doubled quote stands for one).
bool readLabels(const std::string& path, Labels& labels)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == ';' || line == "END")
            continue;
        std::istringstream words(line);
        std::string command, keyword;
        int set = 0;
        if (!(words >> command >> set >> keyword))
            continue;
        const auto open = line.find('"');
        if (open == std::string::npos)
            continue;
        std::string label;
        for (std::size_t i = open + 1; i < line.size(); ++i) {
            if (line[i] == '"') {
                if (i + 1 < line.size() && line[i + 1] == '"') {
                    label += '"';
                    ++i;
                    continue;
                }
                break;
            }
            label += line[i];
        }
        labels[{upper(command), set, upper(keyword)}] = label;
    }
    return true;
}

// The label a field shows: the defaults file's, without the unit in
// parentheses at its end when the field shows its unit itself.
std::string fieldLabel(const Labels& labels, const std::string& command, int set, int sets, const Keyword& k)
{
    auto found = labels.find({upper(command), sets > 1 ? set : 0, upper(k.name)});
    if (found == labels.end())
        found = labels.find({upper(command), set, upper(k.name)});
    std::string label = found != labels.end() ? found->second : words(k.name);
    const bool showsUnit = !k.wholeList && !isSymbolic(k.type);
    if (showsUnit && RDKEYGetKeywordUnits(k.index) != 0 && !label.empty() && label.back() == ')') {
        const auto open = label.rfind(" (");
        if (open != std::string::npos && open > 0)
            label.erase(open);
    }
    return label;
}

int labelUnits(const std::string& label) { return static_cast<int>(label.size() + 1) * kUnitsPerChar; }

void writeScreen(std::ostream& out, int command, const std::string& name, int sets, const Labels& labels)
{
    struct Page
    {
        std::string caption;
        int set = 0;
        std::vector<Keyword> keywords;
        int firstX = 0; // the fields of the first column
        int secondX = 0; // those of the second
        int width = 0;
    };
    std::vector<Page> pages;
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
            Keyword entry{keyword, "", type, k, false};
            BDLInfoQuery info;
            entry.wholeList = isList(type) && GetBDLInfoFromKeyIdx(k, &info) && info.arraySize > 1;
            entry.label = fieldLabel(labels, name, set, sets, entry);
            keywords.push_back(std::move(entry));
        }
        const int perPage = 2 * kRowsPerColumn;
        const int count2 = std::max<int>(1, static_cast<int>((keywords.size() + perPage - 1) / perPage));
        for (int page = 0; page < count2; ++page) {
            Page p;
            p.set = set;
            p.caption = sets > 1 ? "Type " + std::to_string(set) : "Keywords";
            if (count2 > 1)
                p.caption += " (" + std::to_string(page + 1) + ")";
            const auto from = keywords.begin() + std::min<std::ptrdiff_t>(page * perPage, keywords.size());
            const auto to = keywords.begin() + std::min<std::ptrdiff_t>((page + 1) * perPage, keywords.size());
            p.keywords.assign(from, to);
            // Each column as wide as its longest label and widest field.
            int label1 = 0, field1 = 0, label2 = 0, field2 = 0;
            for (std::size_t i = 0; i < p.keywords.size(); ++i) {
                const Keyword& k = p.keywords[i];
                int& label = i < kRowsPerColumn ? label1 : label2;
                int& field = i < kRowsPerColumn ? field1 : field2;
                label = std::max(label, labelUnits(k.label));
                field = std::max(field, k.width());
            }
            p.firstX = kMargin + label1 + kLabelGap;
            p.secondX = p.firstX + field1 + kColumnGap + label2 + kLabelGap;
            p.width = (field2 > 0 ? p.secondX + field2 : p.firstX + field1) + 2 * kMargin;
            pages.push_back(std::move(p));
        }
    }
    int width = 410;
    for (const Page& p : pages)
        width = std::max(width, p.width);

    int id = kFirstId + command * 1000;
    out << "\n; " << name << ", written from the keyword tables.\n";
    out << "MODTABDLG " << id++ << ", 0, 0, -1, -1, 410, " << width << ", 0, " << name << ", \"" << words(name)
        << "\", NONE, 0, NONE, 0\n";
    for (const Page& p : pages) {
        out << "TABPAGE " << id++ << ", 0, 0, 3, " << name << ", \"" << p.caption << "\"\n";
        for (std::size_t i = 0; i < p.keywords.size(); ++i) {
            const Keyword& k = p.keywords[i];
            const int x = i < kRowsPerColumn ? p.firstX : p.secondX;
            const int y = 14 + 26 * static_cast<int>(i % kRowsPerColumn);
            const std::string label = k.label + ":";
            const std::string help =
                std::to_string(kHelpIdBase + k.index) + ", " + std::to_string(kTopicHelpIdBase + command);
            std::string tip = words(k.name) + " of the " + words(name) + " component";
            if (sets > 1)
                tip += " (type " + std::to_string(p.set) + ")";
            // A list of several values is bound as a whole (element -1).
            const int element = k.wholeList ? -1 : 0;
            if (isSymbolic(k.type) && !k.wholeList)
                out << "COMBO " << id++ << ", " << help << ", 0, " << name << ", " << p.set << ", " << k.name << ", "
                    << element << ", STD, " << x << ", " << y << ", " << kComboWidth << ", 110, 21, 3, \"" << label
                    << "\", RIGHT, -6, 3, 0, LEFT, 0, 0, \"" << tip << "\"\n";
            else
                out << "EDIT " << id++ << ", " << help << ", 0, " << name << ", " << p.set << ", " << k.name << ", "
                    << element << ", STD, " << x << ", " << y << ", 21, " << k.width() << ", "
                    << (wholeNumbers(k.type) ? 0 : 2) << ", 3, \"" << label << "\", RIGHT, -6, 3, "
                    << (k.wholeList ? 0 : 1) << ", LEFT, 6, 3, \"" << tip << "\"\n";
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5) {
        std::cerr << "usage: talvane_screengen KEYFILE HANDWRITTEN OUTPUT [DEFAULTS]\n";
        return 2;
    }
    Labels labels;
    if (argc == 5 && !readLabels(argv[4], labels)) {
        std::cerr << argv[4] << ": cannot be read\n";
        return 1;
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
        writeScreen(out, command, name, sets, labels);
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
