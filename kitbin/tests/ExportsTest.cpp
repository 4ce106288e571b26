// Kitbin32 through its shared library, as the component model starts it: the
// readiness test on the model's table block, then the default library named
// by the settings file beside the library.
#include "Kitbin32.h"

#include "common/MessageBox.h"
#include "parsek/Parsek32.h"
#include "platform/kevrin32/Kevrin32.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using talvane::common::ScopedMessageBoxHandler;

class KitbinExports : public ::testing::Test
{
protected:
    std::vector<MessageBoxRequest> shown;
    ScopedMessageBoxHandler handler{[this](const MessageBoxRequest& request) {
        shown.push_back(request);
        return reply::kOk;
    }};
};

// Runs first when the whole program runs; alone under CTest.
TEST_F(KitbinExports, WithoutTheComponentModelInitReportsAndFails)
{
    ASSERT_EQ(GetBDLStruct(), nullptr) << "the component model was started before this test";
    EXPECT_EQ(Kitbin32_Init(nullptr), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Kitbin32_Init(): Error initializing BDLStruct pointers.");
    EXPECT_EQ(shown[0].caption, "Kitbin32 Error");
    EXPECT_EQ(shown[0].flags & mbox::kIconMask, mbox::kIconError);
    EXPECT_EQ(Kitbin_GetNumberOfLibraries(), 0);
}

TEST_F(KitbinExports, WithTheComponentModelInitLoadsTheDefaultLibrary)
{
    ASSERT_EQ(RDKEY_LoadKeywordFile(TALVANE_BDLKEY_FILE), 1) << RDKEY_GetLastError();
    ASSERT_NE(INIT_BDL(), nullptr);
    ASSERT_EQ(Kitbin32_Init(nullptr), 1);
    EXPECT_TRUE(shown.empty());
    // The default library and the user library shipped empty.
    ASSERT_EQ(Kitbin_GetNumberOfLibraries(), 2);
    CZAZUvirary* user = nullptr;
    ASSERT_EQ(Kitbin_GetLibrary(user, 1, 0), 1);
    EXPECT_EQ(user->m_fileName, "Tlv_Lib.dat");
    EXPECT_EQ(user->m_entries.GetSize(), 0);

    CZAZUvirary* library = nullptr;
    ASSERT_EQ(Kitbin_GetLibrary(library, 0, 0), 1);
    EXPECT_EQ(library->m_fileName, "ZAZUVI.DAT");
    EXPECT_EQ(library->m_english, 1);
    ASSERT_GT(library->m_entries.GetSize(), 0);
    const CZAZUviEntry& first = *library->m_entries.GetAt(0);
    EXPECT_EQ(Kitbin_GetLibraryEntryIndex(first.m_name.c_str(), first.m_command, 0), 1);
    EXPECT_EQ(Kitbin_UNameInLibrary(first.m_name.c_str(), first.m_command, 0), 1);
    EXPECT_GE(Kitbin_GetNumLibCategories(first.m_command), 1);
    CBDLComLibCatArray* categories = nullptr;
    ASSERT_EQ(Kitbin_GetLibCategoryArray(categories, first.m_command), 1);
    EXPECT_EQ(categories->GetAt(0)->m_name, "(uncategorized)");
    EXPECT_EQ(Kitbin_LibCategoryHasEntries(first.m_command, first.m_category), 1);

    // A second start with nothing changed comes from the cache.
    ASSERT_EQ(Kitbin_InitLibraryData(0, 1, nullptr), 1);
    EXPECT_EQ(Kitbin_GetNumberOfLibraries(), 2);
    EXPECT_TRUE(shown.empty());
}

} // namespace
