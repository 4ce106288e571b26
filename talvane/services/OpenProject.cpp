/*
 * Keeps the one pointer through which the windows find the open project, and copies a processor
 * error record into a stored error with trimmed texts.
 */
#include "talvane/services/OpenProject.h"

#include "platform/tamsel32/Tamsel32.h"

#include <cstring>

namespace {
talvane::shell::OpenProject* g_project = nullptr;
}

talvane::shell::OpenProject* talvane::shell::CurrentProject() { return g_project; }

void talvane::shell::SetCurrentProject(OpenProject* project) { g_project = project; }

talvane::shell::BDLErrorStore talvane::shell::ErrorStoreFrom(const BDLExpErrorStruct& record)
{
    const auto trimmed = [](const char* text, std::size_t limit) {
        std::string t(text, strnlen(text, limit));
        // A text of blanks only ends up empty: this erase removes it all, and in the next one npos
        // + 1 wraps to 0, a valid position in an empty string.
        t.erase(0, t.find_first_not_of(' '));
        t.erase(t.find_last_not_of(" \r\n") + 1);
        return t;
    };
    BDLErrorStore e;
    e.type = 4;
    e.line = record.line;
    e.value1 = record.command;
    e.value2 = record.symbol;
    e.message = trimmed(record.message, sizeof record.message);
    e.text1 = trimmed(record.inputLine, sizeof record.inputLine);
    e.text2 = trimmed(record.underline, sizeof record.underline);
    return e;
}
