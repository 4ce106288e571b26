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
    bdlkey::CommandRow<const int32_t> row() const { return bdlkey::CommandRow<const int32_t>(std::span(words)); }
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
    bdlkey::KeywordRow<const int32_t> row() const { return bdlkey::KeywordRow<const int32_t>(std::span(words)); }
    int type() const { return row().valueType(); }
    int units() const { return row().unitClass(); }
    int len() const { return row().valueCount(); }
    int position() const { return row().position(); }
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
    // Each command's name and abbreviation trimmed and folded to upper case
    // once, so that a look-up by name folds only the name it is given.
    std::vector<std::string> foldedNames_;
    std::vector<std::string> foldedAbbrevs_;
    int base_ = 0; // keyword row of keyword index 1

    using CommandRec = bdlkey::CommandRow<const int32_t>;
    using UnitRec = bdlkey::UnitRow<const int32_t>;
    using LinkWord = const int32_t& (CommandRec::*)() const;
    std::vector<int> linked(int number, LinkWord code, LinkWord match) const;
    UnitRec unitRow(int unitClass) const
    {
        return UnitRec(std::span<const int32_t>(image_.units)
                           .subspan(static_cast<std::size_t>(unitClass - 1) * bdlkey::kUnitWordsPerClass,
                               bdlkey::kUnitWordsPerClass));
    }
};

// Case-insensitive comparison of BDL names, trailing blanks ignored.
bool sameName(std::string_view a, std::string_view b);

} // namespace kevrin
