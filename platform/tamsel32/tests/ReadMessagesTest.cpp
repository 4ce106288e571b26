// What a read tells its callbacks: each component with its input line, each
// error and warning with its line and text, the start and the final
// processing; and a read the callback stops is never taken for a whole one.
#include "OfficeFixture.h"

#include "platform/tamsel32/Tamsel32.h"

#include "common/testing/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace tamsel::testing;
using talvane::testing::readFile;
using talvane::testing::writeFile;

struct Message
{
    int type, line, value1, value2;
    std::string text; // errors and warnings: the record's input line and message;
                      // components: the name as the callback heard it
};

std::vector<Message> gMessages;
int gStopAt = -1; // the message (index) whose answer is "stop"; -1 never

int record(int type, int line, int value1, int value2)
{
    std::string text;
    if (const BDLExpErrorStruct* e = BDLExpGetErrorStruct(); e && (type == 4 || type == 5))
        text = std::string(e->inputLine) + "|" + e->underline + "|" + e->message;
    else if (type == 2 && value2 > 0)
        text = BDLExpSymbolIndexToName(value2);
    gMessages.push_back({type, line, value1, value2, text});
    return static_cast<int>(gMessages.size()) - 1 == gStopAt ? 1 : 0;
}

std::vector<int> gSeverities;
int gErrorAnswer = 0;
int recordError(int severity)
{
    gSeverities.push_back(severity);
    return gErrorAnswer;
}

// The 1-based number of the first line holding text.
int lineOf(const std::string& file, const std::string& text)
{
    const auto at = file.find(text);
    return at == std::string::npos ? 0 : 1 + static_cast<int>(std::count(file.begin(), file.begin() + at, '\n'));
}

class ReadMessages : public OfficeModel
{
protected:
    void SetUp() override
    {
        OfficeModel::SetUp();
        gMessages.clear();
        gSeverities.clear();
        gStopAt = -1;
        gErrorAnswer = 0;
        BDLExpSetErrorStructInfo(nullptr, 2);
    }
    void TearDown() override { BDLExpSetErrorStructInfo(nullptr, 2); }
    // The office with one keyword misspelt in the first wall.
    std::string putErrorIn()
    {
        std::string text = readFile(dir.path() / "office.inp");
        const auto wall = text.find("\"Office 1 South\" = EXTERIOR-WALL");
        const auto at = text.find("AZIMUTH", wall);
        EXPECT_NE(at, std::string::npos);
        text.replace(at, 7, "AZIMUTHH");
        writeFile(dir.path() / "office.inp", text);
        return text;
    }
    int readWith(TamselMessageCallback callback)
    {
        TamselInitFileDirInfo(dir.path().c_str(), TALVANE_ENGINE_DIR, "office.inp", 0);
        return ReadParsekInputFile(0, 0, 12, 1, 0, callback);
    }
    int countOf(int type) const
    {
        return static_cast<int>(
            std::count_if(gMessages.begin(), gMessages.end(), [type](const Message& m) { return m.type == type; }));
    }
};

TEST_F(ReadMessages, ComponentsErrorsAndStagesReachTheReadCallback)
{
    const std::string text = putErrorIn();
    const int errors = readWith(&record);
    EXPECT_EQ(errors, 1);
    ASSERT_NE(BDLDataValid(), 0);
    ASSERT_FALSE(gMessages.empty());
    EXPECT_EQ(gMessages.front().type, 1);
    EXPECT_EQ(countOf(1), 1);
    EXPECT_EQ(countOf(3), 1);

    // The one error, with the line it is on, the line's text, the marker
    // under the misspelt word and the processor's message.
    ASSERT_EQ(countOf(4), 1);
    const auto error = std::find_if(gMessages.begin(), gMessages.end(), [](const Message& m) { return m.type == 4; });
    const int badLine = lineOf(text, "AZIMUTHH");
    EXPECT_EQ(error->line, badLine);
    EXPECT_STREQ(BDLExpSymbolIndexToName(error->value2), "Office 1 South");
    const auto wall = std::find_if(
        gMessages.begin(), gMessages.end(), [&](const Message& m) { return m.type == 2 && m.value2 == error->value2; });
    ASSERT_NE(wall, gMessages.end());
    EXPECT_EQ(error->value1, wall->value1);
    EXPECT_STREQ(TamselGetCommandName(error->value1), "EXTERIOR-WALL");
    EXPECT_STREQ(TamselGetCommandName(0), "");
    EXPECT_LT(wall - gMessages.begin(), error - gMessages.begin());
    EXPECT_NE(error->text.find("AZIMUTHH"), std::string::npos) << error->text;
    const auto bar = error->text.find('|');
    const std::string inputLine = error->text.substr(0, bar);
    const std::string underline = error->text.substr(bar + 1, error->text.find('|', bar + 1) - bar - 1);
    EXPECT_EQ(inputLine.find("AZIMUTHH"), underline.find('=')) << inputLine << "\n" << underline;
    EXPECT_GT(error->text.size(), inputLine.size() + underline.size() + 2) << "the message is there";

    // Every component with its own line (the include file's lines counted
    // on their own); the named ones with their names.
    const std::string materials = readFile(dir.path() / "office-materials.inc");
    std::vector<std::string> names;
    for (const Message& m : gMessages) {
        if (m.type != 2)
            continue;
        EXPECT_GT(m.value1, 0);
        const std::string name = m.value2 > 0 ? BDLExpSymbolIndexToName(m.value2) : "";
        // The read window names each component while the read is under way.
        EXPECT_EQ(m.text, name);
        const int inMain = lineOf(text, "\"" + name + "\" ="), inMaterials = lineOf(materials, "\"" + name + "\" =");
        if (inMain > 0 || inMaterials > 0) {
            EXPECT_TRUE(m.line == inMain || m.line == inMaterials) << name << " " << m.line;
            names.push_back(name);
        }
    }
    // Each component named in the input, once.
    int given = 0;
    for (std::size_t at = text.find("\" = "); at != std::string::npos; at = text.find("\" = ", at + 1))
        ++given;
    for (std::size_t at = materials.find("\" = "); at != std::string::npos; at = materials.find("\" = ", at + 1))
        ++given;
    EXPECT_EQ(static_cast<int>(names.size()), given);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    // The final processing comes after the last component.
    EXPECT_EQ(gMessages.back().type, 3);
}

// A project folder longer than the processor's file-name words hold: the
// read does not start and says which path is too long, at line 0.
TEST_F(ReadMessages, AFolderTooLongForTheProcessorIsNamed)
{
    const std::filesystem::path deep = dir.path() / std::string(150, 'd');
    std::filesystem::create_directory(deep);
    for (const char* file : {"office.inp", "office-materials.inc"})
        std::filesystem::copy_file(dir.path() / file, deep / file);
    TamselInitFileDirInfo(deep.c_str(), TALVANE_ENGINE_DIR, "office.inp", 0);
    EXPECT_EQ(ReadParsekInputFile(0, 0, 12, 1, 0, &record), -1);
    ASSERT_EQ(countOf(4), 1);
    const BDLExpErrorStruct* error = BDLExpGetErrorStruct();
    ASSERT_NE(error, nullptr);
    EXPECT_NE(std::string(error->message).find("longer than the processor takes"), std::string::npos) << error->message;
    EXPECT_NE(std::string(error->message).find(std::string(150, 'd')), std::string::npos) << error->message;
}

TEST_F(ReadMessages, AnInstalledErrorCallbackHearsErrorsInsteadOfTheReadCallback)
{
    putErrorIn();
    BDLExpSetErrorStructInfo(&recordError, 2);
    EXPECT_EQ(readWith(&record), 1);
    EXPECT_EQ(countOf(4), 0);
    ASSERT_EQ(gSeverities, std::vector<int>{1});
    const BDLExpErrorStruct* e = BDLExpGetErrorStruct();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->severity, 1);
    EXPECT_STREQ(BDLExpSymbolIndexToName(e->symbol), "Office 1 South");
    EXPECT_STRNE(e->message, "");

    // The highest status reported: 0 leaves the errors to the count alone.
    gSeverities.clear();
    BDLExpSetErrorStructInfo(&recordError, 0);
    EXPECT_EQ(readWith(&record), 1);
    EXPECT_TRUE(gSeverities.empty());
    EXPECT_EQ(countOf(4), 0);
}

TEST_F(ReadMessages, AnAbortedReadIsNeverAWholeOne)
{
    // Stopped at its first message the read changes nothing: the model read
    // before stays.
    ASSERT_EQ(readWith(nullptr), 0);
    const int spaces = BDLExpGetCommandNumOccurences(kSpace);
    gStopAt = 0;
    EXPECT_EQ(readWith(&record), kTamselReadAborted);
    EXPECT_NE(BDLDataValid(), 0);
    EXPECT_EQ(BDLExpGetCommandNumOccurences(kSpace), spaces);
    EXPECT_GT(BDLExpGetNumBDLErrors(), 0);

    // Stopped in the middle: no half-read model is taken for the input.
    gMessages.clear();
    gStopAt = 5;
    EXPECT_EQ(readWith(&record), kTamselReadAborted);
    EXPECT_EQ(BDLDataValid(), 0);
    ASSERT_GT(BDLExpGetNumBDLErrors(), 0);
    const std::string message(reinterpret_cast<const char*>(BDLExpGetBDLErrorStruct(0) + 3), 128);
    EXPECT_NE(message.find("aborted"), std::string::npos) << message;
    // Nothing was read after the stop.
    EXPECT_LT(countOf(2), 8);

    // The error callback can stop the read too.
    putErrorIn();
    gStopAt = -1;
    gErrorAnswer = 1;
    BDLExpSetErrorStructInfo(&recordError, 2);
    EXPECT_EQ(readWith(&record), kTamselReadAborted);
    EXPECT_EQ(BDLDataValid(), 0);

    // And the next read is whole again: every space is read.
    BDLExpSetErrorStructInfo(nullptr, 2);
    EXPECT_EQ(readWith(nullptr), 1);
    EXPECT_NE(BDLDataValid(), 0);
    EXPECT_EQ(BDLExpGetCommandNumOccurences(kSpace), spaces);
    EXPECT_STRNE(BDLExpGetErrorStruct()->message, "");
    EXPECT_NE(std::string(BDLExpGetErrorStruct()->inputLine).find("AZIMUTHH"), std::string::npos);
}

// An import tells its callback the same way; stopped, it is never taken for
// a whole one, and the model it was adding to stays loaded.
TEST_F(ReadMessages, AnImportReportsItsComponentsAndCanBeStopped)
{
    ASSERT_EQ(readWith(nullptr), 0);
    writeFile(dir.path() / "extra.inp",
        "\"Extra A\" = MATERIAL THICKNESS = 0.1 CONDUCTIVITY = 0.5 DENSITY = 100\n   SPECIFIC-HEAT = 0.2 ..\n"
        "\"Extra B\" = MATERIAL THICKNESS = 0.2 CONDUCTIVITY = 0.5 DENSITY = 100\n   SPECIFIC-HEAT = 0.2 ..\n"
        "\"Extra C\" = MATERIAL THICKNESS = 0.3 CONDUCTIVITY = 0.5 DENSITY = 100\n   SPECIFIC-HEAT = 0.2 ..\n");
    EXPECT_EQ(ImportParsekInputFile("extra.inp", 1, &record), 0);
    ASSERT_GE(gMessages.size(), 5u);
    EXPECT_EQ(gMessages.front().type, 1);
    EXPECT_EQ(gMessages.back().type, 3);
    std::vector<std::pair<int, std::string>> components;
    for (const Message& m : gMessages)
        if (m.type == 2 && m.value2 > 0)
            components.emplace_back(m.line, BDLExpSymbolIndexToName(m.value2));
    EXPECT_EQ(components, (std::vector<std::pair<int, std::string>>{{1, "Extra A"}, {3, "Extra B"}, {5, "Extra C"}}));

    gMessages.clear();
    gStopAt = 1; // the first component
    EXPECT_EQ(ImportParsekInputFile("extra.inp", 1, &record), kTamselReadAborted);
    EXPECT_NE(BDLDataValid(), 0);
    EXPECT_GT(BDLExpGetNumBDLErrors(), 0);
}

} // namespace
