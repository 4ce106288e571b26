// The crash report, written in a child process that faults on purpose.
#include "common/crash/CrashHandler.h"

#include "common/testing/Sanitizers.h"
#include "common/testing/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

using talvane::testing::TempDir;

// A file that cannot be opened gives an empty string, so a missing report shows up as failed
// searches in the tests.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The search resumes one character after each match, so overlapping matches count too. The part
// must not be empty.
int count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Faults through pointers the compiler cannot see are null.
int* volatile gNull = nullptr;
void (*volatile gNullFunction)() = nullptr;
// Both operands are volatile, so the compiler cannot fold the division or assume its outcome, and
// it runs in the child.
volatile int gZero = 0;
volatile int gSeven = 7;

void readNull() { [[maybe_unused]] volatile int v = *gNull; }

void divideByZero() { [[maybe_unused]] volatile int v = gSeven / gZero; }

// Each test arms the handler and faults inside EXPECT_EXIT, that is, in the child, so the test
// runner keeps its own signal handling. The report outlives the child in the scratch folder, where
// the parent reads it.
class CrashHandlerTest : public ::testing::Test
{
protected:
    // The child is a fork of the test (it shares the scratch folder).
    static void SetUpTestSuite() { GTEST_FLAG_SET(death_test_style, "fast"); }
    void arm() const
    {
        // The statement runs in the child, where a failed assertion would not reach the parent.
        // Exit status 3 does not match the expected death by signal, so a failure to arm fails the
        // test.
        if (!talvane::InstallCrashHandler(dir.folder() + "reports", "the test"))
            _exit(3);
    }

    TempDir dir{"crash"};
};

TEST_F(CrashHandlerTest, AReadOfAddressZeroIsReportedAsAnAccessViolation)
{
    if (talvane::testing::kUnderAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer handles these signals itself";
    // Death by SIGSEGV also shows that the handler passed the fault on to the system instead of
    // swallowing it.
    EXPECT_EXIT(
        {
            arm();
            readNull();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    const std::string text = readFile(dir.file("reports/ERRORLOG.TXT"));
    EXPECT_NE(text.find(" caused an Access Violation (SIGSEGV"), std::string::npos) << text;
    EXPECT_NE(text.find("Exception handler called in the test.\n"), std::string::npos);
    // The fault address is printed as 16 digits, so address zero appears as 16 zeros.
    EXPECT_NE(text.find("Read from location 0000000000000000 caused an access violation.\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\nContext:\n"), std::string::npos);
    EXPECT_NE(text.find("\nBacktrace:\n#0 0x"), std::string::npos);
    EXPECT_NE(text.find("===== [end of ERRORLOG.TXT] =====\n"), std::string::npos);
    // Nothing of the user: no name, no home folder.
    if (const char* user = std::getenv("USER"); user && std::string(user).size() > 3) {
        EXPECT_EQ(text.find(std::string(" run by ") + user), std::string::npos);
    }
}

// Calling a null function puts the instruction pointer at address zero, where nothing is mapped.
// The handler must print a placeholder for each of the 16 bytes and not fault while reading them.
TEST_F(CrashHandlerTest, UnreadableInstructionBytesShowAsQuestionMarks)
{
    if (talvane::testing::kUnderAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer handles these signals itself";
    EXPECT_EXIT(
        {
            arm();
            gNullFunction();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    const std::string text = readFile(dir.file("reports/ERRORLOG.TXT"));
    std::string unreadable;
    for (int i = 0; i < 16; ++i)
        unreadable += "?? ";
    EXPECT_NE(text.find("Bytes at the instruction pointer:\n" + unreadable + "\n"), std::string::npos) << text;
}

// Raises a signal other than the first one, so the child's final signal tells which of the two
// faults ended it.
void faultAgain() { divideByZero(); }

TEST_F(CrashHandlerTest, ASecondFaultWhileReportingIsLeftToTheSystem)
{
    if (talvane::testing::kUnderAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer handles these signals itself";
    // The first fault is SIGSEGV, and the handler resets the other signals before it writes. The
    // SIGFPE from the hook therefore meets the default action and kills the child.
    EXPECT_EXIT(
        {
            arm();
            talvane::SetCrashReportTestHook(faultAgain);
            readNull();
        },
        ::testing::KilledBySignal(SIGFPE), "");
    const std::string text = readFile(dir.file("reports/ERRORLOG.TXT"));
    // The hook runs just after the first section is flushed, so the file holds one header and
    // stops before the end marker.
    EXPECT_EQ(count(text, " caused "), 1) << text;
    EXPECT_NE(text.find("an Access Violation"), std::string::npos) << text;
    EXPECT_EQ(text.find("end of ERRORLOG.TXT"), std::string::npos) << text;
}

TEST_F(CrashHandlerTest, EachModuleIsListedOnce)
{
    if (talvane::testing::kUnderAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer handles these signals itself";
    EXPECT_EXIT(
        {
            arm();
            divideByZero();
        },
        ::testing::KilledBySignal(SIGFPE), "");
    const std::string text = readFile(dir.file("reports/ERRORLOG.TXT"));
    EXPECT_NE(text.find("caused an Integer Divide by Zero (SIGFPE"), std::string::npos) << text;
    const size_t start = text.find("\nModules:\n");
    ASSERT_NE(start, std::string::npos);
    std::istringstream lines(text.substr(start));
    std::string line;
    std::set<std::string> modules;
    int listed = 0;
    // A module entry is a "Module N" line followed by its path. The numbers must run from 1
    // without gaps, and a path that the set already holds fails the insert check.
    while (std::getline(lines, line)) {
        if (line.rfind("Module ", 0) != 0)
            continue;
        ASSERT_EQ(line, "Module " + std::to_string(listed + 1));
        ASSERT_TRUE(std::getline(lines, line));
        ++listed;
        EXPECT_TRUE(modules.insert(line).second) << line << " listed twice";
    }
    // A dynamically linked test maps at least its own executable and the C library.
    EXPECT_GE(listed, 2);
    bool libc = false;
    // The C library's file name may take either form, depending on the system.
    for (const std::string& m : modules)
        libc = libc || m.find("libc.so") != std::string::npos || m.find("libc-") != std::string::npos;
    EXPECT_TRUE(libc);
}

// Both calls run in the test process itself, but they return before any signal is touched. The
// empty folder is refused at once; the other cannot be created under /proc, so the access test
// fails.
TEST_F(CrashHandlerTest, AFolderThatCannotBeWrittenIsRefused)
{
    EXPECT_FALSE(talvane::InstallCrashHandler("", "x"));
    EXPECT_FALSE(talvane::InstallCrashHandler("/proc/no-such-folder", "x"));
}

} // namespace

// The cases cover the choices the header makes: `where` with a different window, the two being
// equal and named once, an outer scope restored after an inner one ends, and the base location
// when no scope is alive.
TEST_F(CrashHandlerTest, TheHeaderNamesThePlaceOfTheFault)
{
    if (talvane::testing::kUnderAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer handles these signals itself";
    struct Case
    {
        const char* what;
        // Lambdas without captures convert to this plain function pointer, so each case can carry
        // its own fault.
        void (*fault)();
        const char* expected;
    };
    const Case cases[] = {
        {"inside an event of a window's control",
            [] {
                talvane::CrashLocationScope scope("QComboBox", "CDlgParametricRuns");
                readNull();
            },
            "Exception handler called in QComboBox of CDlgParametricRuns.\n"},
        {"a window's own event",
            [] {
                talvane::CrashLocationScope scope("CMainFrame", "CMainFrame");
                readNull();
            },
            "Exception handler called in CMainFrame.\n"},
        {"after the event: the place before it",
            [] {
                talvane::CrashLocationScope outer("CMainFrame", nullptr);
                {
                    talvane::CrashLocationScope inner("QMenu", "CMainFrame");
                }
                // The inner scope has ended here, so its destructor has brought back the outer
                // place with its null window.
                readNull();
            },
            "Exception handler called in CMainFrame.\n"},
        {"start-up over, outside any event",
            [] {
                // Replaces the text given at arming; no scope is alive, so the handler falls back
                // on it.
                talvane::SetCrashBaseLocation("the main window's event loop");
                readNull();
            },
            "Exception handler called in the main window's event loop.\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                arm();
                c.fault();
            },
            ::testing::KilledBySignal(SIGSEGV), "")
            << c.what;
        // The cases share one report file. Each child truncates it on opening, so the text read
        // here belongs to the current case.
        const std::string text = readFile(dir.file("reports/ERRORLOG.TXT"));
        EXPECT_NE(text.find(c.expected), std::string::npos) << c.what << "\n" << text;
    }
}
