// Expressions in the office test building: read by READ_BDL, compiled by the
// engine as the reader meets them and evaluated once each component is read.
#include "control/RunSetup.h"
#include "expr/ErrorReport.h"
#include "expr/TableView.h"
#include "expr/ValueAccess.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace parsek::expr {
namespace {

namespace fs = std::filesystem;

// Reads a scratch copy of the office input in which a window width and a schedule entry have been
// turned into expressions, and checks the values they leave behind. The fixture's constructor
// makes the edits with replaceOnce and then runs the reader, so the test starts from a finished
// read held in ctx, with the reader's result in errors. valueOf then looks values up by name.
// Status 6 comes with the two values given by expressions and 5 with a plain entry.
void replaceOnce(std::string& text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    // A text that is not found ends this function alone, before replace could throw on npos; the
    // constructor goes on with the failure recorded.
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

class OfficeExpressions : public ::testing::Test
{
protected:
    OfficeExpressions() : ctx(std::make_unique<ParsekContext>())
    {
        const fs::path data = fs::path(PARSEK_TEST_DATA) / "office";
        for (const char* f : {"office-materials.inc", "user.lib"})
            fs::copy_file(data / f, dir.path() / f);
        std::string input = test::readFile(data / "office.inp");
        // A parameter, a window as wide as its wall less twice its X, and a
        // Saturday schedule chosen by the parameter.
        replaceOnce(input, "RUN-PERIOD JAN 1 2025 THRU DEC 31 2025 ..\n",
            "RUN-PERIOD JAN 1 2025 THRU DEC 31 2025 ..\nPARAMETER OCC-CASE = 2 ..\n");
        replaceOnce(input, "   LIKE \"Office 1 S Win\"\n   WIDTH        = 20 ..",
            "   LIKE \"Office 1 S Win\"\n   WIDTH        = {Parent(\"WIDTH\") - 2 * Local(\"X\")} ..");
        replaceOnce(input, "                     \"Occ WE\", \"Occ WE\", \"Occ WE\", \"Occ WD\", \"Occ WD\" ) ..",
            "     {switch Parameter(\"OCC-CASE\")\n"
            "        case 1: #CI(\"Occ WE\", \"DAY-SCHEDULE-QV\")\n"
            "        default: #CI(\"Occ WD\", \"DAY-SCHEDULE-QV\") endswitch},\n"
            "                     \"Occ WE\", \"Occ WE\", \"Occ WD\", \"Occ WD\" ) ..");
        // The stream is a temporary, so the file is flushed and closed before the reader opens it.
        std::ofstream(dir.path() / "office-expr.inp") << input;
        ctx->setHost(&host);
        initBdl(*ctx);
        ctx->block.words[0] = 1;
        test::setRunNames(ctx->block, fs::path(TALVANE_BDLKEY_FILE).parent_path().string() + "/",
            dir.path().string() + "/", "office-expr.inp", (dir.path() / "user.lib").string());
        const fs::path cwd = fs::current_path();
        // Include files are found from the current folder, which belongs to the whole process and
        // so is put back after the read.
        fs::current_path(dir.path());
        errors = readBdl(*ctx);
        fs::current_path(cwd);
    }

    // The value in force of a keyword of a named component, and its status.
    Word valueOf(const std::string& name, const std::string& keyword, std::int32_t e, std::int32_t* status = nullptr)
    {
        const std::int32_t s = SymbolIndexByName(*ctx, name, 0);
        const std::int32_t a = CommandOfSymbol(*ctx, s);
        const std::int32_t r = ComponentOfSymbol(*ctx, a, s);
        const std::int32_t k = KeywordIndexByName(*ctx, a, r, keyword);
        // EXPECT and not ASSERT, which cannot be used in a function that returns a value.
        EXPECT_NE(r, 0) << name;
        EXPECT_NE(k, 0) << keyword;
        ValueBuffer out;
        const std::int32_t st = RetrieveValue(*ctx, a, k, out, r, e, 2);
        if (status != nullptr)
            *status = st;
        return out.word(0);
    }

    test::ScratchDir dir;
    test::RecordingHost host;
    // Destroyed before host, whose address it was given, as members go in reverse order.
    std::unique_ptr<ParsekContext> ctx;
    int errors = -1;
};

TEST_F(OfficeExpressions, EvaluateToTheirValuesAfterReading)
{
    ASSERT_EQ(errors, 0) << test::readFile(dir.path() / "office-expr.BDL");
    std::int32_t status = 0;
    EXPECT_FLOAT_EQ(REALVIEW(valueOf("Office 1 N Win", "WIDTH", 0, &status)), 40.0f - 2 * 4.0f);
    EXPECT_EQ(status, 6);
    // OCC-CASE is 2, which no case names, so default gives "Occ WD". The entry was "Occ WE" before
    // the edit, so the old value would fail here.
    const Word saturday = valueOf("Occ Week", "DAY-SCHEDULES", 5, &status);
    EXPECT_EQ(saturday, SymbolIndexByName(*ctx, "Occ WD", 0));
    EXPECT_EQ(status, 6);
    EXPECT_EQ(valueOf("Occ Week", "DAY-SCHEDULES", 6, &status), SymbolIndexByName(*ctx, "Occ WE", 0));
    EXPECT_EQ(status, 5);
}

} // namespace
} // namespace parsek::expr
