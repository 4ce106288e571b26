// Range checks, the processor's error texts, the modification queue,
// defaults, the rule-set conditions, predefined symbols, day stepping and
// the comparison and numeric reading of keyword values.
#include "talvane/services/BDLValueOps.h"

#include "talvane/services/BDLModel.h"
#include "talvane/services/EditState.h"

#include "common/Calendar.h"
#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "modax/KeywordTypes.h"
#include "modax/LibraryLinks.h"
#include "modax/Modax32.h"
#include "platform/andlow/Andlow.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>

namespace {

using talvane::shell::editState;
namespace model = talvane::shell::bdlmodel;

// UI string group of the range messages.
constexpr int kRangeGroup = 9;
constexpr int kRangeReservedText = 0;
constexpr int kRangeIntroText = 1;
constexpr int kRangeRuleSetText = 7;

// Modax32's range-check code of a caution (above a plain number's maximum)
// and the codes of the day checks.
constexpr int kRangeCodeAboveMaximum = 2;
constexpr int kRangeCodeCaution = 4;
constexpr int kRangeCodeDayPastMonth = 5;

// The schedule command whose DAY and MONTH arrays name days of the year.
constexpr int kScheduleCommand = 1;
// The site command re-evaluated after a predefined symbol joins the project.
constexpr int kSiteCommand = 4;

// Keywords a default is never restored for: the component's name and the
// placeholder that binds to nothing; the placeholder command likewise.
constexpr int kPlaceholder = 10000;
// Pseudo-keywords kept as they are when translating to the type's keyword.
constexpr int kUntranslatedKeywordA = 9989;
constexpr int kUntranslatedKeywordB = 9990;

// Queue and error record layouts of the component model.
constexpr int kModWords = 7;
constexpr int kModCommand = 1;
constexpr int kModKeyword = 2;
constexpr int kModElement = 3;
constexpr int kModReference = 4;
constexpr int kErrorKeyword = 0;
constexpr int kErrorElement = 1;
constexpr int kErrorComponent = 2;
constexpr int kErrorText = 3;
constexpr int kErrorTextBytes = 128;
// A component number above this names a component (not a place in the text).
constexpr int kComponentErrorThreshold = 1000;

bool ruleSetActive()
{
    const auto& rs = editState().ruleSet;
    return rs.active && rs.engine;
}

// The day of SCHEDULE's DAY value and the 0-based month of its MONTH value,
// as the schedules round them.
int dayOf(float value) { return static_cast<int>(value + 0.5f); }
int monthOf(float value) { return static_cast<int>(value - 0.5f); }

// Reads a number of the command's active component; nullopt when it cannot
// be read or holds a reserved value.
std::optional<float> activeNumber(int command, int keyword, int element)
{
    float value = 0.0f;
    if (keyword <= 0 ||
        BDLRetrieveData(command, keyword, &value, -1, element, 0, -1, -1, -1, 0, model::kReadMode) == 0 ||
        IsBDLReservedValue(value) != 0)
        return std::nullopt;
    return value;
}

// Code 2 (DAY) or 5 (MONTH) with the month's length as limit when the new
// value makes an impossible day of the schedule; 0 otherwise.
int checkScheduleDay(int keyword, float value, int element, float& limit)
{
    const int monthKeyword = model::scheduleMonthKeyword();
    const int dayKeyword = model::scheduleDayKeyword();
    int month0 = -1;
    int day = 0;
    int code = 0;
    if (keyword == dayKeyword && dayKeyword > 0) {
        const auto month = activeNumber(kScheduleCommand, monthKeyword, element);
        if (!month)
            return 0;
        month0 = monthOf(*month);
        day = dayOf(value);
        code = kRangeCodeAboveMaximum;
    } else if (keyword == monthKeyword && monthKeyword > 0) {
        const auto dayValue = activeNumber(kScheduleCommand, dayKeyword, element);
        if (!dayValue)
            return 0;
        month0 = monthOf(value);
        day = dayOf(*dayValue);
        code = kRangeCodeDayPastMonth;
    } else {
        return 0;
    }
    // A month outside the year is the month keyword's own range check's
    // business; there is no month length to hold the day to.
    if (month0 < 0 || month0 >= talvane::common::calendar::kMonthsPerYear || IsValidDayOfMonth(month0, day))
        return 0;
    limit = static_cast<float>(talvane::common::calendar::daysInMonth(month0 + 1));
    return code;
}

// The digits after the point of the shortest text that reads back as the
// limit (0.01 needs two, 0 none, whatever a field shows), at most ten.
int exactDecimals(float value)
{
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (error != std::errc())
        return 0;
    const std::string_view written(text, static_cast<std::size_t>(end - text));
    const auto point = written.find('.');
    if (point == std::string_view::npos)
        return 0;
    return std::min(10, static_cast<int>(written.size() - point - 1));
}

} // namespace

// ---- Range check ----

int CheckBDLValueRange(int command, int keyword, float value, int decimals, std::string& message, int arrayIndex)
{
    message.clear();
    if (IsBDLReservedValue(value) != 0) {
        message = model::uiText(kRangeGroup, kRangeReservedText);
        return 0;
    }
    float limit = 0.0f;
    int code = Modax_RangeCheck(keyword, value, limit);
    if (code == 0 && command == kScheduleCommand)
        code = checkScheduleDay(keyword, value, arrayIndex, limit);

    bool accepted = code <= 0;
    bool withMessage = code > 0;
    if (code == kRangeCodeCaution) {
        accepted = true;
        withMessage = GetINIInt("preferences", "DisplayRangeCautions", 1) != 0;
    }
    if (withMessage) {
        std::string limitText;
        Modax_FloatToString(limitText, limit, exactDecimals(limit), false);
        message = model::uiText(kRangeGroup, code + 1) + limitText;
        PrefixRangeMessage(nullptr, command, keyword, message);
    }
    if (!accepted)
        return 0;

    if (!ruleSetActive())
        return 1;
    std::string ruleMessage;
    const int passes = editState().ruleSet.engine->PassesRangeCheck(
        Modax_ComKeyArrToDBID(command, keyword, arrayIndex), value, ruleMessage, -1);
    if (!passes) {
        message = ruleMessage;
        PrefixRangeMessage(model::uiText(kRangeGroup, kRangeRuleSetText).c_str(), command, keyword, message);
    }
    return passes;
}

void PrefixRangeMessage(const char* prefix, int command, int keyword, std::string& message)
{
    std::string head = prefix ? prefix : "";
    head += model::uiText(kRangeGroup, kRangeIntroText);
    head += model::componentTypeName(command);
    head += " '";
    const char* name = Modax_GetComponentName(command, -1);
    head += name ? name : "";
    head += "' ";
    head += model::keywordName(keyword);
    head += ":\n";
    message.insert(0, head);
}

// ---- Errors and modifications ----

void AppendBDLErrorMessages(std::string& text)
{
    const int count = BDLExpGetNumBDLErrors();
    for (int i = 0; i < count; ++i) {
        const int* record = BDLExpGetBDLErrorStruct(i);
        if (!record)
            continue;
        const int component = record[kErrorComponent];
        const int keyword = record[kErrorKeyword];
        const int command = component > kComponentErrorThreshold ? BDLExpGetCommandFromKeyword(keyword) : 0;
        if (command > 0) {
            text += model::componentTypeName(command);
            text += " '";
            text += model::componentName(command, component);
            text += "' ";
            text += model::keywordName(keyword);
            if (record[kErrorElement] > 1)
                text += "[" + std::to_string(record[kErrorElement]) + "]";
            text += ":  ";
        }
        // The text is blank-padded and may fill its 128 bytes without a
        // terminator.
        const char* raw = reinterpret_cast<const char*>(record + kErrorText);
        std::string message(raw, strnlen(raw, kErrorTextBytes));
        message.erase(message.find_last_not_of(' ') + 1);
        text += message;
        text += '\n';
    }
}

int IsInBDLModList(int command, int keyword)
{
    const int* mods = BDLExpGetBDLMods();
    if (!mods)
        return 0;
    for (int i = 0; i < mods[0]; ++i) {
        const int* mod = mods + 1 + i * kModWords;
        if (mod[kModCommand] == command && mod[kModKeyword] == keyword)
            return 1;
    }
    return 0;
}

int IsDBIDInBDLModList(long dbid) { return IsInBDLModList(Modax_DBIDToCommand(dbid), Modax_DBIDToKeyword(dbid)); }

void CollectUndefinedModifiedRefs(std::vector<long>& refs)
{
    if (const int* mods = BDLExpGetBDLMods()) {
        for (int i = 0; i < mods[0]; ++i) {
            const int* mod = mods + 1 + i * kModWords;
            const long reference = mod[kModReference];
            if (std::find(refs.begin(), refs.end(), reference) != refs.end())
                continue;
            float value = 0.0f;
            if (BDLRetrieveData(mod[kModCommand], mod[kModKeyword], &value, mod[kModReference], mod[kModElement], 0, -1,
                    -1, -1, 0, model::kReadMode) != 0 &&
                IsBDLReservedValue(value) == model::kReservedRequired)
                refs.push_back(reference);
        }
    }
    const auto& gathering = editState().gatheringReferences;
    std::erase_if(refs, [&](long r) { return std::find(gathering.begin(), gathering.end(), r) != gathering.end(); });
}

void InstallBDLModifications(const int* mods)
{
    // The calling window shows the wait cursor around this call (this library
    // has no windows).
    const auto& rs = editState().ruleSet;
    if (mods && ruleSetActive() && editState().pendingEdit) {
        std::string message;
        if (rs.engine->PostBDLModProcessing(message, rs.postModOption) != 0)
            ShowMessageBox(message);
        return;
    }
    BDLExpInstallValues(mods);
}

int RestoreBDLDefault(long dbid, int ref)
{
    const int position = model::positionOf(Modax_DBIDToCommand(dbid), ref);
    const int result = Modax_RestoreDefault(dbid, editState().pendingEdit, position);
    if (result && ruleSetActive())
        editState().ruleSet.engine->DefaultSymbolValues(dbid, -1);
    return result;
}

int CanRestoreDefault(long dbid, int dataStatus, int ref, int object)
{
    const int command = Modax_DBIDToCommand(dbid);
    int keyword = Modax_DBIDToKeyword(dbid);
    if (keyword != kModaxNameKeyword && keyword != kUntranslatedKeywordA && keyword != kUntranslatedKeywordB &&
        GetBDLNumKeywordSets(command) >= 2 && keyword != BDLExpGetTypeCommandKeywordIdx(command)) {
        const int reference = ref < 1 ? GetActiveBDLReference(command) : ref;
        keyword = model::typeOffsetKeyword(command, keyword, reference);
    }
    if (command == kPlaceholder || keyword == kModaxNameKeyword || keyword == kPlaceholder)
        return 0;
    const int position = model::positionOf(command, ref);
    const ModaxRequiredQuery query{command, keyword, Modax_DBIDToArray(dbid, 0), position, 0, 0};
    if (!Modax_DefaultEqualsRequired(query))
        return dataStatus >= 3 && dataStatus <= 6 ? 1 : 0;
    // A required value can only go back to what the component it is LIKE holds.
    return Modax_ObjectIsLinked(command, position, object) ? 1 : 0;
}

int TestRulesetCondition(int kind)
{
    const auto& rs = editState().ruleSet;
    switch (kind) {
    case 1:
        return rs.active ? 1 : 0;
    case 2:
        return rs.active ? 0 : 1;
    case 3:
        return 1;
    case 4:
        return rs.active && rs.sbdOption ? 1 : 0;
    case 5:
        return rs.active && !rs.sbdOption ? 1 : 0;
    default:
        return 0;
    }
}

// ---- Predefined symbols ----

int LoadLibraryTablePointers() { return Modax_GetLibraryTable() ? 1 : 0; }

int ActivatePredefinedSymbol(int negativeIndex)
{
    if (-negativeIndex > 0 && LoadLibraryTablePointers()) {
        const int index = model::negatePredefinedSymbol(negativeIndex);
        int& lowest = editState().lowestPredefinedSymbol;
        if (index > 0 && (lowest <= 0 || lowest > index))
            lowest = index;
    }
    BDLExpEvaluateEntireCommand(kSiteCommand, GetActiveBDLReference(kSiteCommand), 0, 0, 1, 0);
    return 1;
}

int LowestPredefinedSymbolIndex() { return editState().lowestPredefinedSymbol; }

// ---- Calendar and comparison ----

int IsValidDayOfMonth(int month0, int day)
{
    return month0 >= 0 && month0 < talvane::common::calendar::kMonthsPerYear && day >= 1 &&
            day <= talvane::common::calendar::daysInMonth(month0 + 1)
        ? 1
        : 0;
}

int StepDayBackward(int* month0, int* day)
{
    using namespace talvane::common::calendar;
    if (*month0 < 0 || *month0 >= kMonthsPerYear || (*month0 == 0 && *day <= 1))
        return 0;
    if (*day > 1) {
        --*day;
        return 1;
    }
    --*month0;
    *day = daysInMonth(*month0 + 1);
    return 1;
}

int StepDayForward(int* month0, int* day)
{
    using namespace talvane::common::calendar;
    // A month outside the year has no next day; it starts the year again.
    if (*month0 < 0 || *month0 >= kMonthsPerYear) {
        *month0 = 0;
        *day = 1;
        return 1;
    }
    if (*day < daysInMonth(*month0 + 1)) {
        ++*day;
        return 1;
    }
    *month0 = (*month0 + 1) % kMonthsPerYear;
    *day = 1;
    return 1;
}

int CompareFloatsByOperator(int op, float a, float b)
{
    switch (op) {
    case 0:
        return !(a < b) && !(a > b) ? 1 : 0;
    case 1:
        return !(a >= b) ? 1 : 0;
    case 2:
        return a > b ? 1 : 0;
    case 3:
        return !(a > b) ? 1 : 0;
    case 4:
        return a >= b ? 1 : 0;
    case 5:
        return a < b || a > b ? 1 : 0;
    default:
        return 0;
    }
}

int GetBDLNumericValue(float* out, int command, int keyword, int arrayIndex, int keywordType, int symbolAsValue)
{
    if (keywordType == -1)
        keywordType = BDLExpGetKeywordType(keyword);
    std::int32_t word = 0;
    const int status = BDLRetrieveData(command, keyword, &word, -1, arrayIndex, 0, -1, -1, -1, 0, model::kReadMode);
    if (modax::isNumericType(keywordType)) {
        if (status == 0)
            return 0;
        *out = std::bit_cast<float>(word);
        return 1;
    }
    if (!modax::isSymbolicType(keywordType))
        return 0;
    if (status == 0) {
        *out = 0.0f;
        return 0;
    }
    const float asFloat = std::bit_cast<float>(word);
    if (const int reserved = IsBDLReservedValue(asFloat)) {
        *out = asFloat;
        return reserved;
    }
    const int number = symbolAsValue ? BDLExpSymbolIndexToValue(word) : word;
    *out = static_cast<float>(number);
    return number;
}
