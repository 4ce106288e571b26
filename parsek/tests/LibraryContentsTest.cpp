// DIAGNOSTIC LIBRARY-CONTENTS: the index of the default library, then that
// of the user library, listed entry by entry.
#include "control/Library.h"

#include "DataFixture.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace parsek {
namespace {

TEST(LibraryContents, ListsBothIndexesInTheirLayout)
{
    test::DataProcessor p;
    std::ofstream(p.dir.path() / "user.lib") << "$LIBRARY-NAME Test Library\n$UNITS ENGLISH\n" +
            test::libraryEntry("Brick A", "MATERIAL", "") + test::libraryEntry("Roof B", "CONSTRUCTION", "");
    p.ctx.reader.streams.open(kStreamUserLibrary, p.dir / "user.lib", OpenMode::ReadExisting);
    LIBLOAD(p.ctx);
    ASSERT_EQ(p.ctx.run.libraries.user.count, 2);
    p.read("DIAGNOSTIC LIBRARY-CONTENTS ..");
    const std::string text = p.listing();
    EXPECT_EQ(p.ctx.reader.diag.abortCount, 0) << text;

    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    const std::string heading =
        "Entry   Name" + std::string(30, ' ') + "Entry Type" + std::string(8, ' ') + "Line Number";
    const auto title = [&](const std::string& t) {
        return std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(t); });
    };

    // The default library: every entry on a line of its own.
    const auto standard = title("ZEF-2 Default Library listing:  (Current Line is");
    ASSERT_NE(standard, lines.end()) << text;
    EXPECT_EQ(*(standard + 1), heading);
    const LibraryIndex& index = p.ctx.run.libraries.standard;
    const std::string first = std::string(standard[4]);
    EXPECT_EQ(first.substr(0, 8), "   1    ");
    EXPECT_EQ(first.substr(8, 32), unpackText(index.row(1).name(), 32));
    const auto user = title(" User Custom  Library listing:  (Current Line is");
    ASSERT_NE(user, lines.end()) << text;
    EXPECT_EQ(std::distance(standard, user), index.count + 6);

    // The user library, line for line.
    const std::vector<std::string> golden = {
        " User Custom  Library listing:  (Current Line is    0)",
        heading,
        "",
        "",
        "   1    Brick A                           MATERIAL               3",
        "   2    Roof B                            CONSTRUCTION           5",
    };
    ASSERT_GE(std::distance(user, lines.end()), static_cast<std::ptrdiff_t>(golden.size()));
    EXPECT_EQ(std::vector<std::string>(user, user + static_cast<std::ptrdiff_t>(golden.size())), golden);
    EXPECT_EQ(text.find("not built yet"), std::string::npos);
}

} // namespace
} // namespace parsek
