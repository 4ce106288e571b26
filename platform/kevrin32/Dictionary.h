// The keyword tables as lookups: the inner working of the Kevrin32 stand-in.
#pragma once

#include "bdlfile/KeyTableFile.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kevrin {

struct CommandInfo
{
    int number = 0;
    std::string name;
    std::string abbrev;
    std::vector<int32_t> words; // the 24 words of the command row
    int target = 0; // the command an alias stands for (itself otherwise)
    int keywordSets = 0;
};

struct KeywordInfo
{
    int index = 0; // global keyword index (1-based)
    int command = 0; // owning command
    int set = 0; // keyword set (1-based)
    std::string name;
    std::string abbrev;
    std::vector<int32_t> words; // the 16 words of the keyword record
    int type() const { return words[7]; }
    int units() const { return words[6]; }
    int len() const { return words[8]; }
    int position() const { return words[11]; }
    int symbolType() const;
};

class Dictionary
{
public:
    // Throws bdlkey::KeyTableError for an unreadable or inconsistent file.
    static Dictionary load(const std::filesystem::path& path);
    Dictionary(bdlkey::KeyTableImage image, const std::string& name);

    const bdlkey::KeyTableImage& image() const { return image_; }
    int numCommands() const { return static_cast<int>(commands_.size()); }
    int numKeywords() const { return static_cast<int>(keywords_.size()); }
    const CommandInfo* command(int number) const;
    const KeywordInfo* keyword(int index) const;

    int commandIndex(std::string_view name) const; // 0 when unknown
    int firstKeyword(int command, int set) const; // 0 when none
    int keywordIndex(int command, std::string_view name, int set) const; // 0 when unknown
    std::vector<int> parents(int command) const;
    std::vector<int> children(int command) const;
    int symbolIndex(int kind, std::string_view name) const; // 0 when unknown
    std::string symbolName(int row) const;
    int symbolKind(int row) const;
    int symbolCode(int row) const;
    std::string unitLabel(int unitClass, bool metric) const;
    float unitFactor(int unitClass) const;

private:
    bdlkey::KeyTableImage image_;
    std::vector<CommandInfo> commands_;
    std::vector<KeywordInfo> keywords_;
    int base_ = 0; // keyword row of keyword index 1

    std::vector<int> linked(int number, int codeWord, int matchWord) const;
};

// Case-insensitive comparison of BDL names, trailing blanks ignored.
bool sameName(std::string_view a, std::string_view b);

} // namespace kevrin
