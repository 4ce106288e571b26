/*
 * Cleans, shortens and converts texts, packs small numbers into keys, and asks the system for its
 * version, settings and desktop handler. The character tests compare plain ASCII ranges, so they
 * do not vary with the locale. Each Make function writes its fields into decimal positions that
 * the matching Get functions take apart again, so the factors must change together. OpenWebPage
 * and SetWebPageOpener share one opener in the common context, guarded by its mutex.
 */
#include "common/TextFunctions.h"

#include "common/Context.h"
#include "common/ProgramSettings.h"
#include "common/StringFormat.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace talvane::common {

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    // The size test must come first: std::equal reads as many characters from b as a has.
    return a.size() == b.size() &&
        std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ToLowerChar(x) == ToLowerChar(y); });
}

std::string ToLowerCopy(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = ToLowerChar(c);
    return result;
}

std::string TrimRightCopy(std::string_view text)
{
    std::size_t end = text.size();
    while (end > 0 && IsSpaceChar(text[end - 1]))
        --end;
    return std::string(text.substr(0, end));
}

std::int32_t ParseLeadingInt(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsSpaceChar(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    std::int64_t value = 0;
    // One more than the largest 32-bit value, so that -2147483648 survives the negation below.
    // Capping at every digit keeps a long run of digits from overflowing the 64-bit value;
    // 2147483648 without a sign ends as 2147483647 in the final clamp.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    for (; i < text.size() && IsDigitChar(text[i]); ++i)
        value = std::min(value * 10 + (text[i] - '0'), kLimit);
    if (negative)
        value = -value;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

} // namespace talvane::common

// ---------------------------------------------------------------------------
// Text, key and path functions

using talvane::common::IsAlnumChar;
using talvane::common::IsDigitChar;

void RemoveInvalidFileNameChars(std::string& text)
{
    // strchr also finds the terminating NUL of its list, so without the second test NUL bytes in
    // the text would be erased too.
    std::erase_if(text, [](char c) { return std::strchr("\"*./:<>?\\|", c) != nullptr && c != '\0'; });
}

void AbbreviatePath(std::string& text, int maxLength)
{
    if (maxLength < 0 || text.size() <= static_cast<std::size_t>(maxLength))
        return;
    const auto length = static_cast<std::size_t>(maxLength);
    std::size_t head = (text.find(':') != std::string::npos && text.size() >= 16) ? 3 : 0;
    // Dropping the head also keeps the unsigned subtraction for tail from wrapping: with a limit
    // of 5, a head of 3 and the dots would already take 6.
    if (head + 3 > length)
        head = 0; // too short for the drive part
    // No room for the dots, so just the last characters are kept.
    if (length < 3) {
        text = text.substr(text.size() - length);
        return;
    }
    // For "C:\data\projects\a.txt" (22 characters) and a limit of 12, head is 3 and tail 6, which
    // gives "C:\...\a.txt".
    const std::size_t tail = length - head - 3;
    text = text.substr(0, head) + "..." + text.substr(text.size() - tail);
}

void ExpandEscapeSequences(std::string& text)
{
    static constexpr std::pair<const char*, char> kSequences[] = {
        {"\\a", '\a'},
        {"\\b", '\b'},
        {"\\f", '\f'},
        {"\\n", '\n'},
        {"\\r", '\r'},
        {"\\t", '\t'},
        {"\\v", '\v'},
        {"\\?", '?'},
        {"\\'", '\''},
        {"\\\"", '"'},
        {"\\\\", '\\'},
    };
    for (const auto& [sequence, character] : kSequences) {
        std::size_t at = 0;
        while ((at = text.find(sequence, at)) != std::string::npos) {
            text.replace(at, 2, 1, character);
            // Steps over the character just written, so a backslash produced here cannot pair with
            // the one behind it: four backslashes become two, not one.
            ++at;
        }
    }
}

void AppendLastErrorMessage(std::string& text)
{
    // Saved before anything else runs, since later library calls may change errno.
    const int error = errno;
    char buffer[256] = {};
    // Relies on the GNU strerror_r, which returns the message and may leave buffer unused; the
    // POSIX form returns an int instead.
    text += strerror_r(error, buffer, sizeof buffer);
}

std::string CopyTrimmedString(const char* source, unsigned length)
{
    if (!source)
        return {};
    // strnlen stops at length, so a field that fills its whole width needs no NUL.
    std::string text(source, ::strnlen(source, length));
    const auto last = text.find_last_not_of(' ');
    text.resize(last == std::string::npos ? 0 : last + 1);
    return text;
}

void ReplaceMarkerOrAppend(std::string& text, std::string_view marker, std::string_view replacement)
{
    const auto at = text.find(marker);
    if (at == std::string::npos) {
        text += " - ";
        text += replacement;
        return;
    }
    text.replace(at, marker.size(), replacement);
}

bool IsSingleNumericToken(const char* text)
{
    if (!text)
        return false;
    auto isNumberChar = [](char c) {
        return IsDigitChar(c) || c == '-' || c == '+' || c == '.' || c == 'E' || c == 'e' || c == 'd' || c == 'D';
    };
    enum { before, inside, after } state = before;
    for (const char* p = text; *p; ++p) {
        const bool blank = *p == ' ' || *p == '\t';
        if (blank) {
            if (state == inside)
                state = after;
            continue;
        }
        // Checks characters, not syntax: "1 2" fails at the 2 because the state is already after,
        // while "+-e" passes.
        if (!isNumberChar(*p) || state == after)
            return false;
        state = inside;
    }
    return true;
}

bool HasAlphaNumericChar(std::string_view text) { return std::any_of(text.begin(), text.end(), IsAlnumChar); }

bool StringToDouble(const char* text, double* value)
{
    if (!text)
        return false;
    const char* start = text;
    while (*start == ' ' || *start == '\t')
        ++start;
    const char* end = start;
    const double converted = talvane::common::StringToDoubleC(start, &end);
    if (value)
        *value = converted;
    if (end == start)
        return false;
    const char* rest = end;
    while (*rest == ' ' || *rest == '\t')
        ++rest;
    if (*rest != '\0')
        return false;
    // The value alone cannot settle a zero, so the first character decides: "0.0" is accepted,
    // ".0" and "-0" are not, though the zero has been stored by then.
    return converted != 0.0 || *start == '0';
}

// Source 2, command 15 and index 7 give 20150007. The parts come back unchanged only while index
// stays below 10000 and command below 1000; a larger one carries into the field above it.
std::uint32_t MakeObjectItemData(int command, int index, int source)
{
    return static_cast<std::uint32_t>(source) * 10000000u + static_cast<std::uint32_t>(command) * 10000u +
        static_cast<std::uint32_t>(index);
}
int GetItemDataSource(std::uint32_t key) { return static_cast<int>(key / 10000000u); }
int GetItemDataCommand(std::uint32_t key) { return static_cast<int>((key % 10000000u) / 10000u); }
int GetItemDataIndex(std::uint32_t key) { return static_cast<int>(static_cast<std::uint16_t>(key % 10000u)); }

// Group 3, subgroup 2 and item 14 give 3214. Item must stay below 100 and subgroup below 10, or
// the getters return other parts.
std::uint32_t MakePopupCommandID(int subgroup, int item, int group)
{
    return static_cast<std::uint32_t>(group) * 1000u + static_cast<std::uint32_t>(subgroup) * 100u +
        static_cast<std::uint32_t>(item);
}
int GetPopupCommandGroup(std::uint32_t id) { return static_cast<int>(id / 1000u); }
int GetPopupCommandSubGroup(std::uint32_t id) { return static_cast<int>((id % 1000u) / 100u); }
int GetPopupCommandItem(std::uint32_t id) { return static_cast<int>(id % 100u); }

int GetOSVersionPart(int part)
{
    if (part == 3)
        return 2;
    if (part < 0 || part > 2)
        return 0;
    utsname name{};
    if (::uname(&name) != 0)
        return 0;
    // The release reads "major.minor.build-...".
    const char* p = name.release;
    // Skips one number and its dot for each part before the wanted one. For part 1 of "5.15.0-91"
    // it passes "5." and the parse below reads 15, stopping at the next dot; a number not followed
    // by a dot ends the search with 0.
    for (int i = 0; i < part && *p; ++i) {
        while (IsDigitChar(*p))
            ++p;
        if (*p == '.')
            ++p;
        else
            return 0;
    }
    return talvane::common::ParseLeadingInt(p);
}

namespace {

// Starts xdg-open with the target as its one argument: no shell sees it. The
// child is reaped in the background so no zombie is left.
bool openWithDesktop(const std::string& target)
{
    // A relative document name starting with '-' must not read as an option.
    const std::string argument = target.starts_with('-') ? "./" + target : target;
    char program[] = "xdg-open";
    // argv takes pointers to writable characters, hence the copies with their own NUL.
    std::vector<char> argumentText(argument.begin(), argument.end());
    argumentText.push_back('\0');
    char* argv[] = {program, argumentText.data(), nullptr};
    pid_t pid = 0;
    // Success means that the process was started, not that the target was opened.
    if (::posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0)
        return false;
    // pid is captured by value because the function returns while the thread may still be waiting.
    // An interrupted wait is repeated.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    }).detach();
    return true;
}

} // namespace

long ReadSettingsDefaultValue(std::string_view section, std::string& out)
{
    // Serves as the fallback value and is compared below, which tells a missing key from one whose
    // value is empty.
    constexpr const char* kMissing = "\x01";
    constexpr std::size_t kLongest = 259; // a 260-byte buffer with its NUL
    std::string value = GetINIString(section, "Default", kMissing, false);
    if (value == kMissing)
        return 2;
    if (value.size() > kLongest)
        value.resize(kLongest);
    out = std::move(value);
    return 0;
}

bool OpenWebPage(std::string_view target)
{
    if (target.empty())
        return false;
    auto& ctx = talvane::common::detail::context();
    std::function<bool(const std::string&)> opener;
    {
        // The opener is copied under the lock and called after its release, so a slow opener
        // blocks no other user of the context and may itself call SetWebPageOpener.
        std::lock_guard lock(ctx.mutex);
        opener = ctx.urlOpener;
    }
    const std::string text(target);
    return opener ? opener(text) : openWithDesktop(text);
}

std::function<bool(const std::string&)> SetWebPageOpener(std::function<bool(const std::string&)> opener)
{
    auto& ctx = talvane::common::detail::context();
    std::lock_guard lock(ctx.mutex);
    // The swap leaves the previous opener in the parameter, which is then returned for the caller
    // to restore later.
    std::swap(ctx.urlOpener, opener);
    return opener;
}
