// The runs-with-results list: its file layout, the replace rule, entries
// whose results are gone, and a list cut short.
#include "talvane/runs/ResultsList.h"
#include "common/MessageBox.h"
#include "common/testing/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using talvane::testing::readFile;
using talvane::testing::TempDir;

// Each test gets its own project folder in a TempDir, and the message box handler collects the box
// texts in shown instead of opening a window, so a test can also prove that nothing was said.
class ResultsListTest : public ::testing::Test
{
protected:
    std::string projectPath() const { return dir.folder() + "Office.qv2"; }
    // Writes the .SIM listing by which an entry counts as having results; without it the list
    // drops the entry on reading.
    void results(const std::string& base) const { dir.write(base + ".SIM", "listing"); }

    TempDir dir{"results-list"};
    talvane::common::ScopedMessageBoxHandler boxes{[this](const MessageBoxRequest& r) {
        shown.push_back(r.text);
        return reply::kOk;
    }};
    std::vector<std::string> shown;
};

TEST_F(ResultsListTest, FileLayout)
{
    results("Office - Baseline Design");
    ASSERT_TRUE(AddRunToResultsList(projectPath(), "Abc", "Baseline Design", "Office - Baseline Design", 1234567890));
    // Compared byte for byte: a quoted name is padded with blanks to 11 characters ("Abc" takes 5
    // plus 6 blanks), a longer one gets a single blank, and the -1 end marker has no newline.
    EXPECT_EQ(readFile(dir.file("Office.qvh")),
        "       1,\"Abc\"      ,\n"
        "       1,\"Baseline Design\" ,\"Office - Baseline Design\" ,1234567890,\n"
        "      -1,");
    EXPECT_EQ(GetNumRunsWithResults(projectPath(), ""), 1);
    EXPECT_EQ(ResultsListPath("/p/Office.qv2"), "/p/Office.qvh");
    EXPECT_EQ(ResultsListPath("Office"), ".qvh");
}

TEST_F(ResultsListTest, RunAgainMovesToTheFrontAndGoneResultsDrop)
{
    for (const char* base : {"Office - A", "Office - B", "office - a"})
        results(base);
    ASSERT_TRUE(AddRunToResultsList(projectPath(), "Office", "A", "Office - A", 1));
    ASSERT_TRUE(AddRunToResultsList(projectPath(), "Office", "B", "Office - B", 2));
    ASSERT_TRUE(AddRunToResultsList(projectPath(), "Office", "a", "office - a", 3));
    // The exact name replaces the entry made with time 1 and goes to the front, so the order
    // becomes A (4), a (3), B (2).
    ASSERT_TRUE(AddRunToResultsList(projectPath(), "Office", "A", "Office - A", 4));
    CQVResultsArray list(dir.file("Office.qvh"));
    ASSERT_TRUE(list.Read());
    ASSERT_EQ(list.m_entries.size(), 3u);
    EXPECT_EQ(list.m_entries[0]->m_runName, "A");
    EXPECT_EQ(list.m_entries[0]->m_runTime, 4);
    EXPECT_EQ(list.m_entries[1]->m_runName, "a");
    EXPECT_EQ(list.m_entries[2]->m_runName, "B");
    EXPECT_EQ(list.m_projectName, "Office");
    // Names that differ only in case are both kept; the search ignores case.
    EXPECT_EQ(list.FindByFileName("OFFICE - A"), list.m_entries[0].get());

    std::filesystem::remove(dir.file("Office - B.SIM"));
    // Reading again into the same object replaces the entries, leaving 2 rather than appending to
    // the first 3.
    ASSERT_TRUE(list.Read());
    EXPECT_EQ(list.m_entries.size(), 2u);
    EXPECT_EQ(list.FindByFileName("Office - B"), nullptr);
    EXPECT_TRUE(shown.empty());
}

TEST_F(ResultsListTest, ListWithoutEndMarkerIsReadButNotRewritten)
{
    results("Office - A");
    // Complete but for the -1 line: Read reports failure yet keeps the entry it got.
    const std::string cut = "       1,\"Office\"   ,\n       1,\"A\"        ,\"Office - A\" ,5,\n";
    dir.write("Office.qvh", cut);
    CQVResultsArray list(dir.file("Office.qvh"));
    EXPECT_FALSE(list.Read());
    EXPECT_EQ(list.m_entries.size(), 1u);
    results("Office - B");
    EXPECT_FALSE(AddRunToResultsList(projectPath(), "Office", "B", "Office - B", 6));
    EXPECT_EQ(readFile(dir.file("Office.qvh")), cut);
    EXPECT_TRUE(shown.empty());
}

} // namespace
