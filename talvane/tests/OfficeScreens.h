// The office test building read through the component model in a fresh
// project folder, with the keyword tables, the UI strings and the shipped
// screen definitions loaded, for the tests of the property screens. Message
// boxes are answered by the test (OK, or the answer set) and kept.
#pragma once

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "common/testing/TempDir.h"
#include "formbook/Formbook.h"
#include "kitbin/Kitbin32.h"
#include "modax/Modax32.h"
#include "parsek/Parsek32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/propscreens/BoundValues.h"

#include <filesystem>
#include <string>
#include <vector>

namespace propscreens_test {

namespace fs = std::filesystem;

constexpr int kSpace = 8;

// The global index of a command's keyword by name (0 for none).
inline int keywordNamed(int command, const std::string& name)
{
    return Modax_GetKeywordIndexByName(command, name.c_str());
}

inline long dbid(int command, const std::string& keyword, int element = 0)
{
    return Modax_ComKeyArrToDBID(command, keywordNamed(command, keyword), element);
}

// The position of a component among its command's.
inline int positionNamed(int command, const std::string& name)
{
    for (int i = 0; i < BDLExpGetCommandNumOccurences(command); ++i)
        if (const char* n = Modax_GetComponentName(command, i); n && name == n)
            return i;
    return -1;
}

struct OfficeScreens
{
    talvane::testing::TempDir dir{"propscreens"};
    std::vector<std::string> boxes;
    int answer = reply::kOk;

    OfficeScreens()
    {
        SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return answer;
        });
    }
    ~OfficeScreens() { SetMessageBoxHandler({}); }

    // Everything loaded: true when it all worked.
    bool load()
    {
        for (const char* f : {"office.inp", "office-materials.inc", "user.lib"})
            fs::copy_file(fs::path(OFFICE_DATA) / f, dir.path() / f, fs::copy_options::overwrite_existing);
        fs::create_directories(dir.path() / "program" / "Screens");
        fs::copy(
            fs::path(TALVANE_SOURCE_DIR "/data/Screens/Pictures"), dir.path() / "program" / "Screens" / "Pictures");
        talvane::common::OverrideProgramPath(dir.path() / "program" / "talvane");
        if (RDKEY_LoadKeywordFile(TALVANE_ENGINE_DIR "/BDLKEY.BIN") != 1)
            return false;
        Kitbin_InitLibraryData(1, 0, TALVANE_ENGINE_DIR "/");
        if (!read("office.inp"))
            return false;
        if (LoadUIStrings(TALVANE_SOURCE_DIR "/data/Screens/UIStrings.txt") != 1)
            return false;
        const std::string cache = (dir.path() / "BDLDialogs.bin").string();
        if (Formbook_ReadDialogDefinitions(nullptr, TALVANE_ENGINE_DIR "/BDLKEY.BIN",
                TALVANE_SOURCE_DIR "/data/Screens/BDLDialogs.txt", cache.c_str(), 1, 1) != 1)
            return false;
        const std::string pictures = (dir.path() / "PictureIDs.bin").string();
        Formbook_ReadPictureIDDefinitions(nullptr, TALVANE_ENGINE_DIR "/BDLKEY.BIN",
            TALVANE_SOURCE_DIR "/data/Screens/PictureIDs.txt", pictures.c_str(), 1);
        boxes.clear();
        return true;
    }
    bool read(const char* input)
    {
        TamselInitFileDirInfo(dir.path().c_str(), TALVANE_ENGINE_DIR, input, 0);
        if (ReadParsekInputFile(0, 0, 12, 1, 0, nullptr) != 0)
            return false;
        Modax_SetBlockSource(&GetBDLStruct);
        BDLExpResetModStruct();
        return Modax32_Init("") == 1;
    }
    // Makes the named space the active one.
    bool activate(int command, const char* name)
    {
        const int position = positionNamed(command, name);
        return position >= 0 && SetActiveBDLReference(Modax_GetReferenceIndex(command, position), 0) != 0;
    }
};

// A host that answers as the program would, with detailed edits allowed,
// and records the order of what the commit asked of it.
struct RecordingHost : talvane::propscreens::PropertyEditHost
{
    std::vector<std::string> calls;
    bool allowEdits = true;
    bool userComponent = true;
    bool confirmLink = true;
    int mayCommitSelector = 1;
    float valueSeenByProcessing = 0;
    long watchedId = 0;

    bool DetailedEditsAllowed() override
    {
        calls.push_back("allowed");
        return allowEdits;
    }
    bool IsUserComponent(int, int) override
    {
        calls.push_back("user");
        return userComponent;
    }
    bool ConfirmComponentEdit(int, int) override
    {
        calls.push_back("confirm");
        return confirmLink;
    }
    void BeforeCommit(int, int, int, int) override { calls.push_back("journal"); }
    bool ProcessBDLModifications() override
    {
        calls.push_back("process:" + std::to_string(BDLExpGetNumBDLMods()));
        if (watchedId) {
            int reserved = 0;
            Modax_RetrieveFloat(watchedId, valueSeenByProcessing, reserved, -1, 1);
        }
        return PropertyEditHost::ProcessBDLModifications();
    }
    void NotifyFrameAfterCommit(long) override { calls.push_back("frame"); }
    void RefreshAfterBDLModifications() override { calls.push_back("refresh"); }
    void RefreshParent(long) override { calls.push_back("dialog"); }
    int MayCommitSelector() override { return mayCommitSelector; }
    // Creates the component it is asked for under this name (none when empty).
    std::string createdName;
    int CreateComponent(int command, int parentRef, bool fromLibrary) override
    {
        calls.push_back(std::string(fromLibrary ? "library:" : "create:") + std::to_string(command));
        if (createdName.empty())
            return 0;
        const int created = TamselCreateObject(command, parentRef, createdName.c_str());
        return created > 0 ? Modax_GetReferenceIndex(command, positionNamed(command, createdName)) : 0;
    }
};

} // namespace propscreens_test
