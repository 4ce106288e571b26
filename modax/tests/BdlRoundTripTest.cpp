// The office test building read, written back as BDL and read again: the
// second model must hold the same components with the same values and data
// statuses. The real processor, keyword tables and default library.
#include "kitbin/Kitbin32.h"
#include "modax/BdlWriter.h"
#include "modax/Modax32.h"
#include "parsek/Parsek32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/ModelTables.h"
#include "platform/tamsel32/Tamsel32.h"

#include "common/IniFile.h"
#include "common/MessageBox.h"
#include "common/testing/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using talvane::testing::readFile;

// One component as text lines: its links and every keyword element's status
// and value (symbols by name, so that renumbered symbols compare equal).
using Snapshot = std::map<std::string, std::vector<std::string>>;
using tamsel::Word;

bool symbolic(int type)
{
    return type == 2 || type == 3 || type == 8 || type == 10 || type == 12 || type == 13 || type == 18;
}

std::string valueText(const tamsel::Tables& t, int type, Word w)
{
    if (t.isMarker(w))
        return "marker " + std::to_string(w);
    if (symbolic(type))
        return w > 0 && w <= t.symbolCount() ? "'" + t.symbolName(w) + "'" : "#" + std::to_string(w);
    if (type != 4)
        return std::to_string(tamsel::asFloat(w));
    return "word " + std::to_string(w);
}

// The keyword set of a component (the set of its TYPE when the rows repeat).
std::vector<int> keywordSet(const tamsel::Tables& t, int c, int ref)
{
    const auto rec = t.command(c);
    const int set = rec.rowsRepeatPerType() ? std::min(t.typeOrdinal(c, ref), rec.keywordSets() - 1) : 0;
    std::vector<int> keys;
    for (int i = 0; t.firstKeywordIndex(c) > 0 && i < rec.keywordsPerSet(); ++i)
        keys.push_back(t.firstKeywordIndex(c) + set * rec.keywordsPerSet() + i);
    return keys;
}

Snapshot snapshot()
{
    const tamsel::Tables t(GetBDLStruct());
    Snapshot out;
    for (int c = 1; c <= t.commandCount(); ++c) {
        if (t.storageCommand(c) != c)
            continue;
        const auto rec = t.command(c);
        for (int position = 0; position < rec.componentCount(); ++position) {
            const int ref = rec.firstComponent() + position;
            std::string name = t.componentName(c, ref);
            const std::string key =
                tamsel::unpackName(rec.name()) + ":" + (name.empty() ? "#" + std::to_string(position) : name);
            std::vector<std::string>& lines = out[key];
            const auto comp = t.component(ref);
            lines.push_back("parent " + (comp.parent() > 0 ? t.componentName(0, comp.parent()) : std::string("-")));
            lines.push_back("like " + (comp.liked() > 0 ? t.componentName(c, comp.liked()) : std::string("-")));
            for (const int k : keywordSet(t, c, ref)) {
                const auto kw = t.keyword(k);
                const int type = kw.valueType();
                const std::string kname = tamsel::unpackName(kw.name());
                const int n = type > 10 ? 1 : std::max(1, static_cast<int>(kw.valueCount()));
                for (int e = 0; e < n; ++e) {
                    Word w = 0;
                    const int status = t.read(c, k, ref, e, w);
                    std::string v;
                    if (type > 10 && status != 0 && w > 0 && !t.isMarker(w)) {
                        const auto count = t.word(w);
                        for (int i = 0; count && i < *count; ++i)
                            v += valueText(t, type == 20 ? 2 : type, t.word(std::int64_t{w} + 2 + i).value_or(0)) + " ";
                    } else if (type == 4) {
                        const std::int64_t pos = t.statusPosition(c, k, ref, e) + t.valueDistance(c);
                        for (int i = 0; i < std::max(1, static_cast<int>(kw.textWords())); ++i)
                            v += std::to_string(t.word(pos + i).value_or(0)) + " ";
                    } else {
                        v = valueText(t, type, w);
                    }
                    lines.push_back(kname + "[" + std::to_string(e) + "] " + std::to_string(status) + " " + v);
                }
            }
        }
    }
    return out;
}

class OfficeRoundTrip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return reply::kOk;
        });
        for (const char* d : {"a", "b"}) {
            fs::create_directories(dir.path() / d);
            for (const char* f : {"office.inp", "office-materials.inc", "user.lib"})
                fs::copy_file(fs::path(OFFICE_DATA) / f, dir.path() / d / f);
        }
        ASSERT_NE(RDKEY_LoadKeywordFile(TALVANE_ENGINE_DIR "/BDLKEY.BIN"), 0);
        ASSERT_NE(Kitbin_InitLibraryData(1, 0, TALVANE_ENGINE_DIR "/"), 0);
    }
    void TearDown() override { SetMessageBoxHandler({}); }
    int read(const fs::path& folder, const char* input)
    {
        TamselInitFileDirInfo(folder.c_str(), TALVANE_ENGINE_DIR, input, 0);
        const int errors = ReadParsekInputFile(0, 0, 12, 1, 0, nullptr);
        Modax_SetBlockSource(&GetBDLStruct);
        EXPECT_EQ(Modax32_Init(""), 1);
        return errors;
    }
    talvane::testing::TempDir dir{"modax-roundtrip"};
    std::vector<std::string> boxes;
};

// The components of the first model compared with those read back from the
// written file, except those named.
void compareRoundTrip(const Snapshot& before, const Snapshot& after, const std::set<std::string>& notHeld)
{
    for (const auto& [name, lines] : before) {
        if (notHeld.contains(name))
            continue;
        const auto it = after.find(name);
        if (it == after.end()) {
            ADD_FAILURE() << name << " is missing after the round trip";
            continue;
        }
        EXPECT_EQ(lines, it->second) << name;
    }
    for (const auto& [name, lines] : after)
        EXPECT_TRUE(before.contains(name)) << name << " appeared in the round trip";
}

// The whole office comes back: the TITLE lines and the values of
// SPACE-CONDITIONS (which the processor puts in force only in the spaces that
// name it) included, so the write is whole and shows no box.
TEST_F(OfficeRoundTrip, WrittenFileReadsBackToTheSameComponents)
{
    ASSERT_EQ(read(dir.path() / "a", "office.inp"), 0);
    const Snapshot before = snapshot();
    const std::string written = (dir.path() / "b" / "written.inp").string();
    EXPECT_EQ(WriteBDLToFile(written.c_str(), 0, 0), kModaxWriteDone);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    const std::string text = readFile(written);
    EXPECT_EQ(text.find("LOADS-REPORT"), std::string::npos) << text;
    EXPECT_NE(text.find("*SMALL OFFICE - TWO FLOORS*"), std::string::npos) << text;
    const auto conditions = text.find("\"Office Loads\" = SPACE-CONDITIONS");
    ASSERT_NE(conditions, std::string::npos) << text;
    const std::string block = text.substr(conditions, text.find("..", conditions) - conditions);
    EXPECT_NE(block.find("TEMPERATURE"), std::string::npos) << block;
    EXPECT_NE(block.find("74"), std::string::npos) << block;
    EXPECT_NE(block.find("230"), std::string::npos) << block;
    ASSERT_EQ(read(dir.path() / "b", "written.inp"), 0) << text << readFile(dir.path() / "b" / "written.BDL");
    const Snapshot after = snapshot();
    compareRoundTrip(before, after, {});
    ASSERT_TRUE(after.contains("TITLE:#0"));
    EXPECT_EQ(after.at("TITLE:#0"), before.at("TITLE:#0"));
    // The office with the library components it names, the LOADS-REPORT the
    // processor made from its defaults and the weighting-factor component the
    // spaces' check made (neither written, and not missed: the read makes them
    // again).
    EXPECT_EQ(before.size(), 48u);
}

// The reference building (every kind of component the office has, and
// more) comes back whole too.
TEST_F(OfficeRoundTrip, TheReferenceBuildingReadsBackWhole)
{
    for (const char* d : {"a", "b"})
        for (const char* f : {"reference.inp", "office-materials.inc"})
            fs::copy_file(fs::path(REFERENCE_DATA) / f, dir.path() / d / f, fs::copy_options::overwrite_existing);
    ASSERT_EQ(read(dir.path() / "a", "reference.inp"), 0) << readFile(dir.path() / "a" / "reference.BDL");
    const Snapshot before = snapshot();
    const std::string written = (dir.path() / "b" / "written.inp").string();
    EXPECT_EQ(WriteBDLToFile(written.c_str(), 0, 0), kModaxWriteDone) << Modax_GetBDLWriteProblems();
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(read(dir.path() / "b", "written.inp"), 0)
        << readFile(written) << readFile(dir.path() / "b" / "written.BDL");
    compareRoundTrip(before, snapshot(), {});
    EXPECT_GT(before.size(), 48u);
}

// The references of a BDL text by component: each "KEYWORD = "Name"" line of
// a single name (one element in parentheses counts as one name).
std::map<std::string, std::set<std::string>> referenceLines(const std::string& text)
{
    std::map<std::string, std::set<std::string>> out;
    std::istringstream lines(text);
    std::string component;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("\"") && line.find("\" = ") != std::string::npos) {
            component = line.substr(1, line.find("\" = ") - 1);
            continue;
        }
        const auto equals = line.find(" = ");
        if (line.empty() || line[0] != ' ' || equals == std::string::npos || component.empty())
            continue;
        std::string value = line.substr(equals + 3);
        if (value.ends_with(".."))
            value.resize(value.size() - 2);
        std::erase_if(value, [](char c) { return c == ' ' || c == '(' || c == ')'; });
        if (value.size() < 2 || value.front() != '"' || value.back() != '"' || value.find(',') != std::string::npos)
            continue;
        std::istringstream key(line.substr(0, equals));
        std::string keyword;
        key >> keyword;
        out[component].insert(keyword + " = " + value);
    }
    return out;
}

// Every reference of the office and the reference building is written as
// the reference it was given as, also those whose component the processor
// fills from the component named (Conference's SPACE-CONDITIONS): the
// component names it and does not copy its values, so that an edit of the
// component named reaches it in the file written next. A value given to it
// over a copied one is its own and written.
TEST_F(OfficeRoundTrip, EveryReferenceIsWrittenAsAReference)
{
    // The model's tables as they are now (each read makes them anew).
    const auto tables = [] { return tamsel::Tables(GetBDLStruct()); };
    const auto refOf = [&](int c, const std::string& name) {
        const tamsel::Tables t = tables();
        for (int i = 0; i < t.command(c).componentCount(); ++i)
            if (t.componentName(c, t.command(c).firstComponent() + i) == name)
                return t.command(c).firstComponent() + i;
        return 0;
    };
    const auto keywordOf = [&](int c, int ref, const char* name) {
        const tamsel::Tables t = tables();
        for (const int k : keywordSet(t, c, ref))
            if (tamsel::unpackName(t.keyword(k).name()) == name)
                return k;
        return 0;
    };
    const auto valueOf = [&](int c, const std::string& component, const char* keyword) {
        const int ref = refOf(c, component);
        Word w = 0;
        tables().read(c, keywordOf(c, ref, keyword), ref, 0, w);
        return tamsel::asFloat(w);
    };
    for (const auto& [folder, input] :
        {std::pair{OFFICE_DATA, "office.inp"}, std::pair{REFERENCE_DATA, "reference.inp"}}) {
        SCOPED_TRACE(input);
        for (const char* d : {"a", "b", "c"}) {
            fs::create_directories(dir.path() / d);
            for (const char* f : {input, "office-materials.inc"})
                fs::copy_file(fs::path(folder) / f, dir.path() / d / f, fs::copy_options::overwrite_existing);
            fs::copy_file(
                fs::path(OFFICE_DATA) / "user.lib", dir.path() / d / "user.lib", fs::copy_options::overwrite_existing);
        }
        ASSERT_EQ(read(dir.path() / "a", input), 0);
        const std::string written = (dir.path() / "b" / "written.inp").string();
        EXPECT_EQ(WriteBDLToFile(written.c_str(), 0, 0), kModaxWriteDone) << Modax_GetBDLWriteProblems();
        const auto given = referenceLines(readFile(fs::path(folder) / input));
        const auto kept = referenceLines(readFile(written));
        ASSERT_TRUE(given.contains("Conference"));
        for (const auto& [component, lines] : given)
            for (const std::string& line : lines)
                EXPECT_TRUE(kept.contains(component) && kept.at(component).contains(line))
                    << component << ": " << line << " not written\n"
                    << readFile(written);

        ASSERT_EQ(read(dir.path() / "b", "written.inp"), 0);
        constexpr int kSpace = 8, kConditions = 9;
        const int loads = refOf(kConditions, "Office Loads");
        ASSERT_GT(loads, 0);
        const int conference = refOf(kSpace, "Conference");
        Word named = 0;
        EXPECT_EQ(tables().read(kSpace, keywordOf(kSpace, conference, "SPACE-CONDITIONS"), conference, 0, named), 5);
        EXPECT_EQ(tables().symbolName(named), "Office Loads");
        EXPECT_FLOAT_EQ(valueOf(kSpace, "Conference", "TEMPERATURE"), 74.f);
        const float cooler = 70.f, warmer = 240.f;
        ASSERT_NE(TamselSetData(kConditions, keywordOf(kConditions, loads, "TEMPERATURE"), &cooler, loads, 0, 0, -1, 5,
                      0, 0, 0, 0, 0, 0, 0),
            0);
        ASSERT_NE(TamselSetData(kSpace, keywordOf(kSpace, conference, "PEOPLE-HG-SENS"), &warmer, conference, 0, 0, -1,
                      5, 0, 0, 0, 0, 0, 0, 0),
            0);
        const std::string again = (dir.path() / "c" / "written.inp").string();
        EXPECT_EQ(WriteBDLToFile(again.c_str(), 0, 0), kModaxWriteDone) << Modax_GetBDLWriteProblems();
        ASSERT_EQ(read(dir.path() / "c", "written.inp"), 0) << readFile(again);
        EXPECT_FLOAT_EQ(valueOf(kSpace, "Conference", "TEMPERATURE"), 70.f) << readFile(again);
        EXPECT_FLOAT_EQ(valueOf(kSpace, "Conference", "PEOPLE-HG-SENS"), 240.f) << readFile(again);
        EXPECT_FLOAT_EQ(valueOf(kSpace, "Office 1", "TEMPERATURE"), 72.f);
    }
}

// One value changed through the component model before the write: the file
// read back holds that change, and every other value as it was. (The window
// changed is one no other component is LIKE: a LIKE copy would follow the
// change when read back, while the model in memory keeps its old value until
// expressions and LIKE chains are evaluated again.)
TEST_F(OfficeRoundTrip, AnEditShowsInTheRoundTripAndNothingElseChanges)
{
    ASSERT_EQ(read(dir.path() / "a", "office.inp"), 0);
    const Snapshot unedited = snapshot();
    constexpr int kWindow = 12;
    const tamsel::Tables t(GetBDLStruct());
    int ref = 0;
    for (int i = 0; i < t.command(kWindow).componentCount() && ref == 0; ++i)
        if (t.componentName(kWindow, t.command(kWindow).firstComponent() + i) == "Office 1 N Win")
            ref = t.command(kWindow).firstComponent() + i;
    ASSERT_GT(ref, 0);
    int width = 0;
    for (const int k : keywordSet(t, kWindow, ref))
        if (tamsel::unpackName(t.keyword(k).name()) == "WIDTH")
            width = k;
    ASSERT_GT(width, 0);
    const float wider = 22.f;
    ASSERT_NE(TamselSetData(kWindow, width, &wider, ref, 0, 0, -1, 5, 0, 0, 0, 0, 0, 0, 0), 0);
    const Snapshot edited = snapshot();

    // Exactly one line differs between the model as read and as edited.
    int differing = 0;
    for (const auto& [name, lines] : unedited) {
        const auto& now = edited.at(name);
        ASSERT_EQ(lines.size(), now.size()) << name;
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i] != now[i]) {
                ++differing;
                EXPECT_EQ(name, "WINDOW:Office 1 N Win");
                EXPECT_EQ(now[i], "WIDTH[0] 5 22.000000");
            }
    }
    EXPECT_EQ(differing, 1);

    const std::string written = (dir.path() / "b" / "written.inp").string();
    EXPECT_EQ(WriteBDLToFile(written.c_str(), 0, 0), kModaxWriteDone);
    ASSERT_EQ(read(dir.path() / "b", "written.inp"), 0);
    compareRoundTrip(edited, snapshot(), {});
}

// A value given as an expression is written back as that expression: the
// text comes from the expression record the model holds, and the file read
// back computes the same value.
TEST_F(OfficeRoundTrip, AnExpressionIsWrittenAsItsText)
{
    const fs::path input = dir.path() / "a" / "office.inp";
    std::string text = readFile(input);
    const std::string given = "   WIDTH        = 20 ..";
    const auto at = text.find(given, text.find("\"Office 1 N Win\" = WINDOW"));
    ASSERT_NE(at, std::string::npos);
    text.replace(at, given.size(), "   WIDTH        = {Local(\"HEIGHT\") * 4} ..");
    talvane::testing::writeFile(input, text);
    ASSERT_EQ(read(dir.path() / "a", "office.inp"), 0);
    const Snapshot before = snapshot();

    constexpr int kWindow = 12;
    const tamsel::Tables t(GetBDLStruct());
    int ref = 0, width = 0;
    for (int i = 0; i < t.command(kWindow).componentCount() && ref == 0; ++i)
        if (t.componentName(kWindow, t.command(kWindow).firstComponent() + i) == "Office 1 N Win")
            ref = t.command(kWindow).firstComponent() + i;
    ASSERT_GT(ref, 0);
    for (const int k : keywordSet(t, kWindow, ref))
        if (tamsel::unpackName(t.keyword(k).name()) == "WIDTH")
            width = k;
    char buffer[4096];
    ASSERT_GT(TamselGetExpressionText(kWindow, width, 0, ref, buffer), 0);
    EXPECT_STREQ(buffer, "Local(\"HEIGHT\") * 4");
    // A value given as a number has no expression.
    EXPECT_EQ(TamselGetExpressionText(kWindow, width, 0, t.command(kWindow).firstComponent(), buffer), 0);
    EXPECT_STREQ(buffer, "");

    const std::string written = (dir.path() / "b" / "written.inp").string();
    EXPECT_EQ(WriteBDLToFile(written.c_str(), 0, 0), kModaxWriteDone);
    EXPECT_NE(readFile(written).find("{Local(\"HEIGHT\") * 4}"), std::string::npos) << readFile(written);
    ASSERT_EQ(read(dir.path() / "b", "written.inp"), 0);
    compareRoundTrip(before, snapshot(), {});
}

} // namespace

namespace {

// The facts the writer's settings file pins, checked against the keyword
// tables: every section names a known command, every component of the model
// has a place in the file, parent-child lists follow the tables' links, and a
// command comes after every command whose components it names.
TEST_F(OfficeRoundTrip, WriterSettingsFitTheKeywordTables)
{
    ASSERT_EQ(read(dir.path() / "a", "office.inp"), 0);
    const tamsel::Tables t(GetBDLStruct());
    talvane::common::IniFile ini;
    ASSERT_TRUE(ini.Load(TALVANE_DATA_DIR "/Modax32.INI"));
    const auto value = [&](const char* section, const std::string& key) {
        return ini.GetValue(section, key).value_or("");
    };
    const auto commandOf = [&](const std::string& name) {
        for (int c = 1; c <= t.commandCount(); ++c)
            if (tamsel::unpackName(t.command(c).name()) == name)
                return c;
        return 0;
    };

    // Where each command's components are written: its entry, or its root's.
    std::map<int, int> place;
    const int count = std::stoi(value("CommandOrder", "MaxCommand"));
    for (int n = 1; n <= count; ++n) {
        const std::string entry = value("CommandOrder", "Command" + std::to_string(n));
        if (entry.empty() || entry == "linefeed" || entry.starts_with("write:") || entry == "PARAMETER")
            continue;
        const int c = commandOf(entry);
        ASSERT_GT(c, 0) << entry;
        EXPECT_FALSE(place.contains(c)) << entry << " listed twice";
        place.emplace(c, n);
        // The refrigeration commands come with their systems.
        if (entry == "REFG-SYSTEM")
            for (const char* related : {"CIRCULATION-LOOP", "CONDENSER", "SUBCOOLER", "REFG-CIRCUIT", "SUCTION-GROUP",
                     "DESUPERHEATER", "COMPRESSOR"})
                place.emplace(commandOf(related), n);
    }
    std::set<int> children;
    for (int n = 1; n <= std::stoi(value("Children", "MaxChild")); ++n) {
        const int c = commandOf(value("Children", "Child" + std::to_string(n)));
        ASSERT_GT(c, 0) << n;
        children.insert(c);
    }
    for (bool grew = true; grew;) {
        grew = false;
        for (int p = 1; p <= t.commandCount(); ++p) {
            std::stringstream list(value("Parent-Child", tamsel::unpackName(t.command(p).name())));
            for (std::string name; std::getline(list, name, ',');) {
                if (name == "NONE")
                    continue;
                const int c = commandOf(name);
                ASSERT_GT(c, 0) << name;
                EXPECT_EQ(t.command(c).parentLink(), t.command(p).ownLink()) << name << " under " << p;
                EXPECT_TRUE(children.contains(c)) << name;
                if (place.contains(p) && !place.contains(c)) {
                    place[c] = place[p];
                    grew = true;
                }
            }
        }
    }
    for (const int c : children)
        EXPECT_TRUE(place.contains(c)) << c << " is written under no parent";

    for (int c = 1; c <= t.commandCount(); ++c) {
        const auto rec = t.command(c);
        const std::string name = tamsel::unpackName(rec.name());
        // Components of their own, readable from a file (the processor's own
        // commands, the title and the parameters aside).
        if (rec.aliasOf() > 0 || rec.capacity() <= 0 || rec.keywordsPerSet() <= 0 || name == "TITLE" ||
            name == "PARAMETER" || name.starts_with("*"))
            continue;
        if (!place.contains(c)) {
            ADD_FAILURE() << name << " has no place in a written file";
            continue;
        }
        const int first = t.firstKeywordIndex(c);
        for (int k = first; k < first + rec.keywordsPerSet() * rec.keywordSets(); ++k) {
            const auto key = t.keyword(k);
            if (key.valueType() != 2 || key.referenceKind() <= 0 || key.referenceKind() >= 100)
                continue;
            for (int r = 1; r <= t.commandCount(); ++r)
                if (r != c && t.command(r).kindCode() == key.referenceKind() && t.command(r).aliasOf() == 0 &&
                    place.contains(r)) {
                    EXPECT_LT(place[r], place[c] + (place[r] == place[c] ? 1 : 0))
                        << name << ":" << tamsel::unpackName(key.name()) << " names "
                        << tamsel::unpackName(t.command(r).name()) << ", written later";
                }
        }
    }
}

} // namespace
