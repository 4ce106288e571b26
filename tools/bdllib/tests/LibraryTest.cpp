// The default component library: both files load through the library
// header format with the right units line, hold every entry that other
// parts of the system fetch by name, check clean against the keyword
// tables, and the metric twin is the English file converted.
#include "tools/bdllib/Library.h"
#include "tools/bdllib/tests/TestDictionary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace bdllib {
namespace {

// The file is parsed on the first call and kept in a function-local static, so the tests of one
// run share a single copy and may hold pointers into it. If the read throws, the static stays
// unset and the next caller tries again.
const Library& english()
{
    static const Library lib = readLibrary(TALVANE_ZAZUVI_FILE);
    return lib;
}
// This is the metric file written by the build, not the committed copy in the source tree, so
// tests on metric() judge the generator's present output.
const Library& metric()
{
    static const Library lib = readLibrary(TALVANE_ZAZUVIM_FILE);
    return lib;
}
// The keyword tables of the metric library come from their own key file; test::dictionary() serves
// the English one.
const kevrin::Dictionary& metricDictionary()
{
    static const kevrin::Dictionary d = kevrin::Dictionary::load(TALVANE_BDLKEYM_FILE);
    return d;
}

// Binary mode keeps the line endings as they are stored, so two texts compare byte for byte. A
// file that cannot be opened comes back as an empty string, not as an error.
std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// An empty list gives an empty string, so comparing with "" asserts "no problems" and a failure
// prints the whole list at once.
std::string joined(const std::vector<std::string>& v)
{
    std::string s;
    for (const std::string& x : v)
        s += x + "\n";
    return s;
}

TEST(DefaultLibrary, BothFilesCarryTheirUnitsAndTheHeaderLayout)
{
    for (const Library* lib : {&english(), &metric()}) {
        SCOPED_TRACE(lib->fileName);
        EXPECT_EQ(lib->title, "ZEF-2 Default");
        EXPECT_EQ(lib->lines[0].substr(0, 14), "$LIBRARY-NAME ");
        EXPECT_EQ(lib->lines[1].substr(0, 7), "$UNITS ");
        EXPECT_GT(lib->entries.size(), 100u);
        EXPECT_LE(lib->entries.size(), 1500u);
        // The processor's index reads "LIBRARY-ENTR" in columns 2-13, the name
        // in 16-47 and the command in 48-63.
        for (const LibraryEntry& e : lib->entries) {
            // headerLine counts from 1 and the vector from 0, hence the subtraction.
            const std::string& h = lib->lines[static_cast<std::size_t>(e.headerLine - 1)];
            // Offset 1 skips the "$" in column 1; twelve characters end just before the final Y of
            // ENTRY.
            EXPECT_EQ(h.substr(1, 12), "LIBRARY-ENTR");
            // Offsets are one less than columns: 15 is column 16, and 47 below is column 48. Each
            // field is compared over its own length, so the blanks that pad it do not matter.
            EXPECT_EQ(h.substr(15, e.name.size()), e.name);
            EXPECT_EQ(h.substr(47, e.command.size()), e.command);
            EXPECT_LE(e.description1.size(), 75u) << e.name;
        }
    }
    EXPECT_TRUE(english().english());
    // The whole line is compared, so trailing blanks or a stray carriage return would fail here
    // even when the units were recognised.
    EXPECT_EQ(english().lines[1], "$UNITS ENGLISH");
    EXPECT_TRUE(metric().metric());
    EXPECT_EQ(metric().lines[1], "$UNITS METRIC");
}

TEST(DefaultLibrary, HoldsEveryEntryFetchedByName)
{
    struct Named
    {
        const char* name;
        const char* command;
    };
    // Each name must exist and belong to the given command, since an entry of the right name under
    // another command would be of no use to its caller. The glass codes are names too and are
    // looked up as text.
    const Named named[] = {
        {"Default MASTER-METERS", "MASTER-METERS"},
        {"EM1", "ELEC-METER"},
        {"FM1", "FUEL-METER"},
        {"US", "HOLIDAYS"},
        {"Hourly Report", "HOURLY-REPORT"},
        {"Default Air Wall Construction", "CONSTRUCTION"},
        {"Skylt Roof Construction", "CONSTRUCTION"},
        {"Skylight Shades Schedule", "SCHEDULE-QV"},
        {"Default Construction U-VALUE", "CONSTRUCTION"},
        {"Schedule FRACTION", "SCHEDULE-QV"},
        {"DEFAULT-TWR-PUMP", "PUMP"},
        {"DX CW Tower Pump", "PUMP"},
        {"WLHP Tower Pump", "PUMP"},
        {"OpenTwr-HX", "HEAT-EXCHANGER"},
        {"DX CW OpenTwr-HX", "HEAT-EXCHANGER"},
        {"WLHP OpenTwr-HX", "HEAT-EXCHANGER"},
        {"DryCooler-HX", "HEAT-EXCHANGER"},
        {"DX CW DryCooler-HX", "HEAT-EXCHANGER"},
        {"WLHP DryCooler-HX", "HEAT-EXCHANGER"},
        {"1800", "GLASS-TYPE-CODE"},
        {"1801", "GLASS-TYPE-CODE"},
        {"1802", "GLASS-TYPE-CODE"},
        {"1803", "GLASS-TYPE-CODE"},
    };
    for (const Library* lib : {&english(), &metric()}) {
        for (const Named& n : named) {
            const LibraryEntry* e = lib->find(n.name);
            // The assertion ends the test at the first missing entry, because the next line
            // dereferences the pointer.
            ASSERT_NE(e, nullptr) << lib->fileName << " lacks \"" << n.name << "\"";
            EXPECT_EQ(e->command, n.command) << n.name;
        }
        for (int base : {2800, 2820, 2840, 2860})
            for (int i = 0; i < 6; ++i) {
                // Six consecutive codes follow each base, so 2800 covers 2800 to 2805 and the next
                // group starts at 2820.
                const LibraryEntry* e = lib->find(std::to_string(base + i));
                ASSERT_NE(e, nullptr) << lib->fileName << " lacks glass record " << base + i;
                EXPECT_EQ(e->command, "GLASS-TYPE-CODE");
            }
    }
    // The default master meters name the library's own meters.
    const LibraryEntry* mm = english().find("Default MASTER-METERS");
    // The entry itself is known to exist, as the loop above has asserted it for both libraries;
    // here just the keyword may be missing. EM1 and FM1 are also in the list above, so renaming a
    // meter means changing both places.
    ASSERT_NE(mm->find("MSTR-ELEC-METER"), nullptr);
    EXPECT_EQ(mm->find("MSTR-ELEC-METER")->values[0].text, "EM1");
    EXPECT_EQ(mm->find("MSTR-FUEL-METER")->values[0].text, "FM1");
    // An air wall must be more conductive than 0.709 Btu/h-ft2-F.
    EXPECT_GT(english().find("Default Air Wall Construction")->find("U-VALUE")->values[0].number, 0.709);
}

TEST(DefaultLibrary, EveryEntryResolvesInTheKeywordTables)
{
    // The checker tests value ranges as well as names, so each library has to be paired with the
    // tables of its own units.
    EXPECT_EQ(joined(checkLibrary(english(), test::dictionary())), "");
    EXPECT_EQ(joined(checkLibrary(metric(), metricDictionary())), "");
}

// The two texts are compared inside EXPECT_TRUE, so a mismatch prints the instruction to copy the
// file and not two whole libraries. The cases further down check the conversion itself against
// factors written out here, which a comparison of two generated files could not do.
TEST(DefaultLibrary, CommittedMetricTwinIsTheConvertedEnglishLibrary)
{
    // data/lib/ZAZUVIm.DAT is generated: it must equal what the build writes.
    EXPECT_TRUE(fileText(std::string(TALVANE_LIB_SOURCE_DIR) + "/ZAZUVIm.DAT") == fileText(TALVANE_ZAZUVIM_FILE))
        << "data/lib/ZAZUVIm.DAT differs from the metric library the build writes: copy " << TALVANE_ZAZUVIM_FILE
        << " over it";
    EXPECT_EQ(english().entries.size(), metric().entries.size());

    // A missing entry, keyword or element is reported and yields NaN, which then fails EXPECT_NEAR
    // too. EXPECT is used because ASSERT cannot return from a function that gives back a value.
    auto value = [](const Library& lib, const char* entry, const char* kw, std::size_t i = 0) {
        const LibraryEntry* e = lib.find(entry);
        EXPECT_NE(e, nullptr) << entry;
        const LibraryAssignment* a = e ? e->find(kw) : nullptr;
        EXPECT_NE(a, nullptr) << entry << " " << kw;
        return a && i < a->values.size() ? a->values[i].number : std::nan("");
    };
    struct Case
    {
        const char* entry;
        const char* keyword;
        std::size_t element;
        double metricValue;
    };
    // The expected values are English inputs times a factor: 140 lb/ft3 becomes 2242.58 kg/m3. A
    // temperature also needs its offset, so 70 F becomes 38 / 1.8 = 21.11 C. The last column but
    // one counts from 0, so element 10 is the eleventh value. Two cases guard against converting
    // too much: a fraction and a glass record must come through unchanged.
    const Case cases[] = {
        {"Concrete HW 140lb 4in", "DENSITY", 0, 140 * 16.01846}, // lb/ft3 -> kg/m3
        {"Concrete HW 140lb 4in", "THICKNESS", 0, 0.3333 * 0.3048}, // ft -> m
        {"Carpet and Pad", "RESISTANCE", 0, 2.08 * 0.1761102}, // h-ft2-F/Btu -> m2-K/W
        {"Office Heat Temp WD", "VALUES", 10, (70 - 32) / 1.8}, // a temperature schedule
        {"Office Occupancy WD", "VALUES", 10, 0.95}, // a fraction stays
        {"Single Clear 1/8in", "GLASS-CONDUCT", 0, 1.04 * 5.678263}, // U-value
        {"1000", "U-CENTER", 0, 5.91}, // glass records are SI already
    };
    // The tolerance is relative, so large and small values are held to the same precision: about
    // 0.45 on the density of 2242.58, but about 0.00002 on the thickness of 0.1016.
    for (const Case& c : cases)
        EXPECT_NEAR(value(metric(), c.entry, c.keyword, c.element), c.metricValue, std::abs(c.metricValue) * 2e-4)
            << c.entry << " " << c.keyword;
}

// ----------------------------------------------------------- reader and checker

TEST(LibraryReader, MalformedFilesAreRefusedWithTheirPlace)
{
    struct Case
    {
        const char* text;
        const char* where;
    };
    // Places read file:line:column, counted from 1, and point at the spot where reading failed. In
    // "   HEAD 3" the 3 stands in column 9, where "=" was due; an unclosed string is reported at
    // its opening quote, column 11. An entry without its ".." is noticed at the end of the text or
    // at the next header.
    const Case cases[] = {
        {"$UNITS ENGLISH\n", "t.dat:1:1"},
        {"$LIBRARY-NAME x\n$LIBRARY-ENTRY a\n", "t.dat:2:1"},
        {"$LIBRARY-NAME x\n$UNITS IMPERIAL\n", "t.dat:2:8"},
        {"$LIBRARY-NAME x\n$UNITS ENGLISH\n$LIBRARY-ENTRY A                               PUMP\n   HEAD = 3\n",
            "t.dat:4"},
        {"$LIBRARY-NAME x\n$UNITS ENGLISH\n$LIBRARY-ENTRY A                               PUMP\n   HEAD 3\n   ..\n",
            "t.dat:4:9"},
        {"$LIBRARY-NAME x\n$UNITS ENGLISH\n$LIBRARY-ENTRY A                               MATERIAL\n"
         "   TYPE = \"RESISTANCE\n   ..\n",
            "t.dat:4:11"},
        {"$LIBRARY-NAME x\n$UNITS ENGLISH\n$LIBRARY-ENTRY A                               PUMP\n   HEAD = 3\n"
         "$LIBRARY-ENTRY B                               PUMP\n   ..\n",
            "t.dat:5:1"},
    };
    for (const Case& c : cases) {
        try {
            parseLibrary(c.text, "t.dat");
            // Reached when the parser returns normally. An exception of another type is not caught
            // below and fails the test as well.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const LibraryError& e) {
            EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos) << e.what();
        }
    }
}

TEST(LibraryChecker, ReportsEachFaultOfAnEntry)
{
    // The numbers in the trailing comments are line numbers within this text, and the expected
    // messages below repeat them, so inserting a line shifts those that follow. Names must start
    // in column 16 and commands in column 48. The faults are ones of meaning, not of syntax, so
    // the text still parses.
    const std::string text = "$LIBRARY-NAME faults\n"
                             "$UNITS ENGLISH\n"
                             "$LIBRARY-ENTRY Good                            MATERIAL        Materials\n"
                             "$A description line, ignored by the reader\n"
                             "   THICKNESS = 0.5  CONDUCTIVITY = 1 $ a comment $ DENSITY = 100\n"
                             "   ..\n"
                             "$LIBRARY-ENTRY No Type                         CONSTRUCTION\n" // 7: TYPE is required
                             "   U-VALUE = 0.5\n"
                             "   ..\n"
                             "$LIBRARY-ENTRY Bad Word                        CONSTRUCTION\n"
                             "   TYPE = BRICKS\n" // 11
                             "   ..\n"
                             "$LIBRARY-ENTRY Bad Ref                         CONSTRUCTION\n"
                             "   TYPE = LAYERS  LAYERS = \"Missing Layers\"\n" // 14
                             "   ..\n"
                             "$LIBRARY-ENTRY Bad Keyword                     PUMP\n"
                             "   HEAD = 50  SPEED = 3\n" // 17
                             "   ..\n"
                             "$LIBRARY-ENTRY Out Of Range                    MATERIAL\n"
                             "   THICKNESS = 20\n" // 20
                             "   ..\n"
                             "$LIBRARY-ENTRY Not A Number                    PUMP\n"
                             "   HEAD = HIGH\n" // 23
                             "   ..\n"
                             "$LIBRARY-ENTRY Good                            MATERIAL\n" // 25: same name, same kind
                             "   ..\n"
                             "$LIBRARY-ENTRY Wrong Kind                      LAYERS\n"
                             "   MATERIAL = ( \"Good\", \"EM1\" )\n" // 28: EM1 is no MATERIAL
                             "   ..\n"
                             "$LIBRARY-ENTRY No Command                      NO-SUCH-COMMAND\n" // 30
                             "   ..\n"
                             "$LIBRARY-ENTRY Type Late                       CONSTRUCTION\n"
                             "   U-VALUE = 0.5\n"
                             "   TYPE = U-VALUE\n" // 34
                             "   ..\n";
    const Library lib = parseLibrary(text, "f.dat");
    ASSERT_EQ(lib.entries.size(), 11u);
    EXPECT_EQ(lib.entries[0].description1, "A description line, ignored by the reader");
    // A second "$" on the same line ends the comment, so DENSITY counts along with THICKNESS and
    // CONDUCTIVITY.
    EXPECT_EQ(lib.entries[0].assignments.size(), 3u); // the comment hides nothing after it
    const std::string problems = joined(checkLibrary(lib, test::dictionary()));
    // The checker goes on after a fault, so one run must yield a message for each bad entry. The
    // place and the wording are searched separately where the text between them is not fixed here.
    for (const char* expected : {"f.dat:7: entry \"No Type\": required keyword TYPE", "f.dat:11: ", "BRICKS",
             "f.dat:14: ", "Missing Layers", "f.dat:17: ", "no keyword SPEED", "f.dat:20: ", "20 outside",
             "f.dat:23: ", "'HIGH' is not a number", "f.dat:25: ", "appears twice", "f.dat:28: ", "\"EM1\"",
             "f.dat:30: ", "unknown command", "f.dat:34: entry \"Type Late\": TYPE must come first"})
        EXPECT_NE(problems.find(expected), std::string::npos) << "missing \"" << expected << "\" in:\n" << problems;
    EXPECT_EQ(problems.find("f.dat:3:"), std::string::npos) << problems; // the sound entry passes
    EXPECT_EQ(problems.find("\"Good\" names"), std::string::npos) << problems;
}

TEST(LibraryChecker, MetricConversionRefusesAMetricLibrary)
{
    // Converting twice would scale values a second time: a density of 140 would become 2242.58 and
    // then about 35923. The units line is what tells the two libraries apart.
    EXPECT_THROW(metricLibrary(metric(), test::dictionary()), LibraryError);
}

} // namespace
} // namespace bdllib
