// Text, key and path functions shared by many parts of the system.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Texts and paths ------------------------------------------------------------

// Deletes every " * . / : < > ? \ | from the text, leaving a bare name.
void RemoveInvalidFileNameChars(std::string& text);
// Shortens a text longer than maxLength to exactly maxLength characters: its
// first 3 characters (only when it holds a ':' and has 16 or more), "...",
// then its last characters.
void AbbreviatePath(std::string& text, int maxLength);
// Replaces \a \b \f \n \r \t \v \? \' \" and \\ by the characters they
// stand for, one kind after another in that order over the whole text.
void ExpandEscapeSequences(std::string& text);
// Appends the system's message for the calling thread's last error (errno).
void AppendLastErrorMessage(std::string& text);
// The first length characters of a blank-padded field (fewer at a NUL),
// without trailing blanks; empty for a null source.
std::string CopyTrimmedString(const char* source, unsigned length);
// Replaces the first occurrence of marker by replacement, or appends " - "
// and the replacement when the marker does not occur.
void ReplaceMarkerOrAppend(std::string& text, std::string_view marker, std::string_view replacement);

// Numbers ------------------------------------------------------------------

// True for a null-free text of blanks and tabs around at most one run of
// number characters (digits, signs, '.', 'E', 'e', 'd', 'D'); an empty or
// blank text counts. False for null.
bool IsSingleNumericToken(const char* text);
// True when the text holds an ASCII letter or digit.
bool HasAlphaNumericChar(std::string_view text);
// Converts a whole text (blanks and tabs around it allowed) to a number; the
// value is stored whatever the result. A value of 0 counts only when the
// first non-blank character is '0'.
bool StringToDouble(const char* text, double* value);

// Keys and IDs -------------------------------------------------------------

// Item data of an object: source x 10000000 + command x 10000 + index, with
// source 1 for a BDL component and 2 for a building-database object.
std::uint32_t MakeObjectItemData(int command, int index, int source);
int GetItemDataSource(std::uint32_t key);
int GetItemDataCommand(std::uint32_t key);
int GetItemDataIndex(std::uint32_t key);
// Context-menu command ID: group x 1000 + subgroup x 100 + item.
std::uint32_t MakePopupCommandID(int subgroup, int item, int group);
int GetPopupCommandGroup(std::uint32_t id);
int GetPopupCommandSubGroup(std::uint32_t id);
int GetPopupCommandItem(std::uint32_t id);

// System -------------------------------------------------------------------

// Parts of the operating system's version: 0 major, 1 minor, 2 build (the
// kernel release's numbers), 3 the platform (2, a current system); else 0.
int GetOSVersionPart(int part);
// The default value of a settings section (its Default key in the
// program's settings), read as a registry key's default value is: 0 with
// the value (at most 259 characters) in out; 2 when the section has none,
// out then unchanged.
long ReadSettingsDefaultValue(std::string_view section, std::string& out);
// Opens a web page or a document with the desktop's handler for it. True
// when the handler was started.
bool OpenWebPage(std::string_view target);
// Replaces how OpenWebPage opens its target (tests, the Qt program) and
// returns the previous opener; an empty opener restores the default, which
// starts xdg-open with the target as its one argument.
std::function<bool(const std::string&)> SetWebPageOpener(std::function<bool(const std::string&)> opener);

namespace talvane::common {

// Character classes of the C locale, for single bytes of any value.
constexpr bool IsSpaceChar(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
constexpr bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsAlphaChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsAlnumChar(char c) { return IsAlphaChar(c) || IsDigitChar(c); }
constexpr char ToLowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char ToUpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Comparison without regard to (ASCII) case.
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string ToLowerCopy(std::string_view text);
// The text without its trailing white space (IsSpaceChar).
std::string TrimRightCopy(std::string_view text);

// The leading integer of text as the C library's atol reads it (blanks, a
// sign, digits), limited to the 32-bit range.
std::int32_t ParseLeadingInt(std::string_view text);

} // namespace talvane::common
