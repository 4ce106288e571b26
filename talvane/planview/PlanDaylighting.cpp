/*
 * Supplies the hooks behind defaulting a space's daylighting: a precheck that returns a message or
 * an empty string, a calculation passed on to the engine library, and a follow-up once it has
 * succeeded. The precheck reads SHAPE and HEIGHT straight from the BDL data, and the engine is
 * fetched again for each calculation.
 */
#include "talvane/planview/PlanDaylighting.h"

#include "modax/Modax32.h"
#include "platform/andlow/Andlow.h"
#include "platform/tamsel32/Tamsel32.h"

#include <cstdint>
#include <cstring>

namespace talvane::planview {

namespace {
constexpr int kCmdSpaceBDL = 8; // the SPACE command

// Fetches the keyword's value as four raw bytes, because SHAPE holds a symbol index and HEIGHT a
// float in the same slot. The bytes are viewed as a float only to test for a reserved value. Use
// word only when this returns true.
bool readWord(const char* keyword, int reference, std::int32_t& word)
{
    const int index = Modax_GetKeywordIndexByName(kCmdSpaceBDL, keyword);
    word = 0;
    if (index <= 0 || TamselRetrieveData(kCmdSpaceBDL, index, &word, reference, 0, 0, -1, -1, -1, 0, 2) == 0)
        return false;
    float f;
    std::memcpy(&f, &word, sizeof f);
    return IsBDLReservedValue(f) == 0;
}
}

PlanDaylightingHooks& PlanDaylighting()
{
    static PlanDaylightingHooks hooks;
    return hooks;
}

std::string BDLSpaceDaylightingRefusal(int reference)
{
    // SHAPE is a code-word: BOX or POLYGON, not NO-SHAPE.
    std::int32_t shape = 0;
    const char* name = readWord("SHAPE", reference, shape) ? BDLExpSymbolIndexToName(shape) : nullptr;
    if (!name || !*name || std::strncmp(name, "NO-SHAPE", 8) == 0)
        return "This Space's 'Shape' must be set to either 'Box' or 'Use a POLYGON' in order to default daylighting "
               "information.";
    std::int32_t word = 0;
    float height = 0;
    if (readWord("HEIGHT", reference, word))
        std::memcpy(&height, &word, sizeof height);
    // An unread HEIGHT leaves height at 0, so it fails here too; the negated test also turns away
    // NaN.
    if (!(height > 0.0f))
        return "This Space's 'Height' must be greater than 0 in order to default daylighting information.";
    return {};
}

PlanDaylightingHooks BDLPlanDaylighting(std::function<CZEF2BaseClass*()> engine, std::function<void()> markModified)
{
    PlanDaylightingHooks hooks;
    hooks.refusal = BDLSpaceDaylightingRefusal;
    hooks.calc = [engine](int reference, geometry::DaylitAreas& areas) -> float {
        CZEF2BaseClass* library = engine ? engine() : nullptr;
        if (!library)
            return -2.0f;
        return library->CalcDaylighting(reference, 0, 1, -1, 1, 1, 5, 1, &areas.x, &areas.y, &areas.codes);
    };
    hooks.done = [markModified](int reference) {
        if (markModified)
            markModified();
        Modax_RecalcGeometryObject(kCmdSpaceBDL, reference, 0);
    };
    return hooks;
}

}
