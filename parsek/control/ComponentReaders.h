// The command readers and type modules of the component layer, as the
// reader's core reaches them: through this one table, so that nothing in
// control/ includes the component layer. components/ReaderTable.cpp fills it.
#pragma once

#include "control/ParsekContext.h"

namespace parsek {

// What a type module does with a component: default and check it (as the
// command loop asks once the component is read), default it only, or check
// it only.
enum class TypeMode : std::int32_t { DefaultAndCheck = 0, DefaultOnly = 1, CheckOnly = 2 };

// What REFLOCATE hands a type module.
struct RefArrays
{
    std::int32_t position = 0; // P: P + 1 is the first word of the last copied array
    std::int32_t hasReference = 0;
    std::int32_t mode = 3; // 1 with a reference component, else 3
    std::int32_t symbol = 0;
};

// A type module: defaults and checks one component of its kind, seeing the
// reference arrays REFLOCATE copied.
using TypeModule = void (*)(
    ParsekContext&, std::int32_t component, std::int32_t kind, const RefArrays& ref, TypeMode mode);

// The scratch limit: the scratch area (the reference arrays' copies) grows
// down from it.
inline std::int32_t scratchLimit(const ParsekContext& ctx)
{
    const std::int32_t limit = ctx.ia.capacityInForce();
    return limit > 0 && limit <= ctx.ia.size() ? limit : ctx.ia.size();
}

struct ComponentReaders
{
    using Reader = void (*)(ParsekContext&, std::int32_t component, std::int32_t kind);
    using Module = void (*)(
        ParsekContext&, std::int32_t component, std::int32_t kind, std::int32_t variant, TypeMode mode);

    void (*read)(ParsekContext&, std::int32_t component, std::int32_t kind, int nameRequired); // CMDREAD
    Reader readLibraryEntry; // LIBCMD
    Reader readFor; // FORCMD
    Module typeModule; // TYPEPROC
    Module defaultModule; // DFTDISP
    Reader readSchedule; // SCHEDRD
    Reader readWeekSchedule; // WEEKSCHRD of a named command
    Reader readDaySchedule; // DAYSCHRD of a named command
    void (*checkScheduleTypes)(ParsekContext&); // SCHTYPECHK
    void (*buildData)(ParsekContext&); // the data-building step: the simulation data file
    void (*codeOrder)(ParsekContext&, WordsIn name, std::int32_t expected); // CODEORDER
    void (*listValues)(ParsekContext&, std::int32_t kind, std::int32_t component); // VALLIST
    void (*systemsSetup)(ParsekContext&); // SYSINIT
    void (*plantSetup)(ParsekContext&); // PLTSETUP
    void (*rangeCheck)(ParsekContext&, std::int32_t kind, std::int32_t component); // CMPFETCH
    // The geometry update: the whole model when the flag is 0, else the
    // component of the kind (a kind without geometry does nothing).
    void (*geometry)(ParsekContext&, int wholeModelFlag, std::int32_t kind, std::int32_t component);
    Reader readResetSchedule; // CMD74RD
    void (*defaultMeters)(ParsekContext&); // DFTMETER
};

const ComponentReaders& componentReaders();

} // namespace parsek
