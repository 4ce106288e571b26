// The systems reader's code-word tables against the keyword dictionary the
// processor writes its codes from: a keyword whose every code word has a
// meaning in the engine must find each of its list's codes in its table,
// so that a code word added to the dictionary fails here, not in a run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bdlfile/KeyTableFile.h"
#include "bdlfile/Rows.h"
#include "engine/StdCodeTables.h"

namespace zefsim::engine::hvacread {
namespace {

// The codes of a code-word list, as the dictionary's symbol rows hold them.
std::vector<int> listCodes(const bdlkey::KeyTableImage& image, int list)
{
    std::vector<int> codes;
    for (int row = 1; row <= image.lengths.symbolRows; ++row) {
        const bdlkey::SymbolRow<const std::int32_t> symbol(image.symbolRow(row));
        if (symbol.kindCode() == list)
            codes.push_back(symbol.ordinal());
    }
    return codes;
}

TEST(CodeTables, EveryCodeOfAFullyReadListMaps)
{
    const bdlkey::KeyTableImage image = bdlkey::readKeyTable(std::string(TALVANE_PROGRAM_DIR) + "/engine/BDLKEY.BIN");
    struct Case
    {
        const char* list;
        int number;
        bool (*maps)(int code);
    };
    const Case cases[] = {
        {"END-USE", bdl::List::END_USE, [](int c) { return lookupCode(kEndUseCodes, c).has_value(); }},
        {"CIRCULATION-LOOP TYPE", bdl::List::LOOP_TYPE, [](int c) { return loopWater(c).has_value(); }},
        {"DW-HEATER TYPE", bdl::List::DW_HEATER_TYPE,
            [](int c) { return lookupCode(kWaterHeaterKinds, c).has_value(); }},
        {"PUMP CAP-CTRL", bdl::List::PUMP_CAP_CTRL, [](int c) { return lookupCode(kPumpControls, c).has_value(); }},
    };
    for (const Case& c : cases) {
        const std::vector<int> codes = listCodes(image, c.number);
        EXPECT_FALSE(codes.empty()) << c.list;
        for (int code : codes)
            EXPECT_TRUE(c.maps(code)) << c.list << " code " << code;
    }
}

} // namespace
} // namespace zefsim::engine::hvacread
