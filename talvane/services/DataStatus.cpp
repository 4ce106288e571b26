/*
 * Maps a data status code to the colour and the text shown for a value. Both lookups work before
 * any load, because the colours start from the defaults of kTextColorDefs and the texts from
 * built-in English; the two load functions then overwrite those tables in place. Codes select
 * entries by offset, so the code constants, the colour table and the text lists must keep the same
 * order. The wizard gets its own copy of nine colours, so SendWizardTextColors has to follow each
 * LoadTextColors for the copy to match the settings.
 */
#include "talvane/services/DataStatus.h"

#include "common/ProgramSettings.h"
#include "common/UIStringData.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

namespace {

constexpr int kUnusedColor = 0;
constexpr int kDefaultColor = 1;
constexpr int kFirstBDLColor = 2;
// The database colours start at 2 + 16 = 18, so code 20 uses entry 18 and code 28 entry 26, the
// last of the 27.
constexpr int kFirstBDBColor = kFirstBDLColor + kNumBDLDataStatuses;
// Stops the build when a status is added without its colour row; two swapped rows would still
// pass.
static_assert(kFirstBDBColor + kNumBDBDataStatuses == static_cast<int>(kTextColorDefs.size()));

std::array<RgbColor, kTextColorDefs.size()> defaultColors()
{
    std::array<RgbColor, kTextColorDefs.size()> colors{};
    std::ranges::transform(kTextColorDefs, colors.begin(), &TextColorDef::defaultColor);
    return colors;
}

std::array<RgbColor, kTextColorDefs.size()> g_textColors = defaultColors();

// The texts shown until the UI string file has given its own (the shipped
// file holds the same).
constexpr std::array<const char*, kNumBDLDataStatuses> kBuiltInBDLTexts = {"Undefined", "Default", "Default Expression",
    "Library", "Library Expression", "User Defined", "User Expression", "User Default", "User Default Expression",
    "Linked", "Linked Expression", "Computed", "Computed Expression", "Computed from Library",
    "Computed Library Expression", "Computed Default Symbol"};
constexpr std::array<const char*, kNumBDBDataStatuses> kBuiltInBDBTexts = {"Undefined", "Program Default",
    "Rule Default", "Rule Library", "Rule Defined", "User Default", "User Library", "User Defined",
    "Simulation Result"};

// Form 1 is derived from form 0: "User Default" becomes " (user default)", with a leading space so
// that it can be appended directly to other text.
template <std::size_t N> std::array<std::string, N> builtIn(const std::array<const char*, N>& texts, bool bForm1)
{
    std::array<std::string, N> result;
    for (std::size_t i = 0; i < N; ++i) {
        result[i] = texts[i];
        if (bForm1) {
            // The unsigned char parameter matters, since std::tolower is undefined for negative
            // values other than EOF.
            std::ranges::transform(result[i], result[i].begin(), [](unsigned char c) { return std::tolower(c); });
            result[i] = " (" + result[i] + ")";
        }
    }
    return result;
}

struct StatusTexts
{
    std::array<std::string, kNumBDLDataStatuses> bdl[2] = {
        builtIn(kBuiltInBDLTexts, false), builtIn(kBuiltInBDLTexts, true)};
    std::array<std::string, kNumBDBDataStatuses> bdb[2] = {
        builtIn(kBuiltInBDBTexts, false), builtIn(kBuiltInBDBTexts, true)};
};

// Built on the first call, so the texts exist even if a static initialiser elsewhere asks for one.
StatusTexts& statusTexts()
{
    static StatusTexts texts;
    return texts;
}

// Fills the list from the group; false at the first missing or empty text.
template <std::size_t N> bool loadList(std::array<std::string, N>& list, int group)
{
    for (std::size_t i = 0; i < N; ++i) {
        const char* text = GetUIString(group, static_cast<int>(i));
        if (!text || !*text)
            return false;
        // Entries before a missing text have already been replaced at that point, so a failed load
        // can leave a list partly new.
        list[i] = text;
    }
    return true;
}

std::array<RgbColor, kNumBDBDataStatuses> g_wizardColors{};
int g_wizardColorCount = 0;

} // namespace

void LoadTextColors()
{
    for (std::size_t i = 0; i < kTextColorDefs.size(); ++i) {
        const TextColorDef& def = kTextColorDefs[i];
        const std::string stem = def.name;
        // A component outside 0-255 is held to the nearest end rather than
        // wrapped into an unrelated shade.
        const auto component = [&](const char* key, int fallback) {
            // The key is stem plus letter, such as BDLLinkedR; a setting of 300 gives 255 and -5
            // gives 0.
            return std::clamp(GetINIInt("TextColors", stem + key, fallback), 0, 255);
        };
        g_textColors[i] = talvane::MakeRgb(component("R", talvane::RedOf(def.defaultColor)),
            component("G", talvane::GreenOf(def.defaultColor)), component("B", talvane::BlueOf(def.defaultColor)));
    }
}

RgbColor GetDataStatusColor(bool bUnused, int code)
{
    // Tested first, so an unused value has the Unused colour whatever its code.
    if (bUnused)
        return g_textColors[kUnusedColor];
    if (code >= 0 && code < kNumBDLDataStatuses)
        return g_textColors[kFirstBDLColor + code];
    // Code 23, for example, gives entry 18 + 23 - 20 = 21, BDBRuleLibrary.
    if (code >= kFirstBDBDataStatus && code < kFirstBDBDataStatus + kNumBDBDataStatuses)
        return g_textColors[kFirstBDBColor + code - kFirstBDBDataStatus];
    return g_textColors[kDefaultColor];
}

int LoadDataStatusTexts()
{
    StatusTexts& texts = statusTexts();
    // The && chain stops at the first list that fails, so the groups after it are not read and
    // keep their earlier texts.
    const bool loaded = loadList(texts.bdl[0], kBDLStatusTextGroup) &&
        loadList(texts.bdl[1], kBDLStatusTextGroup + 1) && loadList(texts.bdb[0], kBDBStatusTextGroup) &&
        loadList(texts.bdb[1], kBDBStatusTextGroup + 1);
    return loaded ? 1 : 0;
}

const char* GetDataStatusText(int code, bool bForm1)
{
    const StatusTexts& texts = statusTexts();
    const int form = bForm1 ? 1 : 0;
    // The returned pointer refers to the stored string, so a later LoadDataStatusTexts can
    // invalidate it.
    if (code >= 0 && code < kNumBDLDataStatuses)
        return texts.bdl[form][static_cast<std::size_t>(code)].c_str();
    // Code 16 is the one input that returns null, so callers must test for it before using the
    // result as a string.
    if (code == kNumBDLDataStatuses)
        return nullptr;
    if (code >= kFirstBDBDataStatus && code < kFirstBDBDataStatus + kNumBDBDataStatuses)
        return texts.bdb[form][static_cast<std::size_t>(code - kFirstBDBDataStatus)].c_str();
    // Room for any int: sign, ten digits and the five characters around it.
    thread_local char unknown[24];
    std::snprintf(unknown, sizeof unknown, " (%d?)", code);
    return unknown;
}

// The bounds keep out 0, which is even but means undefined, and the even database codes from 20
// up.
bool IsExpressionDataStatus(int code) { return code >= 2 && code <= 14 && code % 2 == 0; }

void SendWizardTextColors()
{
    for (int i = 0; i < kNumBDBDataStatuses; ++i)
        g_wizardColors[static_cast<std::size_t>(i)] = GetDataStatusColor(false, kFirstBDBDataStatus + i);
    g_wizardColorCount = kNumBDBDataStatuses;
}

int GetWizardTextColors(RgbColor* colors, int maxCount)
{
    if (!colors || maxCount <= 0)
        return 0;
    // The count is 0 until the first send, so nothing is copied then; a maxCount of 5 gives codes
    // 20 to 24.
    const int n = std::min(maxCount, g_wizardColorCount);
    std::copy_n(g_wizardColors.begin(), n, colors);
    return n;
}
