/*
 * Gathers the component routines into one constant table of function pointers, so that code
 * holding the table can call them without naming each one.
 */
#include "components/CommandReaders.h"
#include "components/ResetScheduleReader.h"
#include "components/Schedules.h"
#include "components/TypeDispatch.h"
#include "components/ValueList.h"
#include "control/ComponentReaders.h"
#include "data/DefaultMeters.h"
#include "data/Geometry.h"
#include "data/PlantData.h"
#include "data/ResetSchedule.h"
#include "data/StdWriter.h"
#include "data/TypeChecks.h"

#include <cstdint>

namespace parsek {

namespace {

// The table entry returns nothing, so this wrapper drops the result of geometryRequest.
void geometry(ParsekContext& ctx, int wholeModelFlag, std::int32_t kind, std::int32_t component)
{
    static_cast<void>(geometryRequest(ctx, wholeModelFlag, kind, component));
}

} // namespace

const ComponentReaders& componentReaders()
{
    // The entries are matched by position, so their order must follow the members of
    // ComponentReaders.
    static constexpr ComponentReaders kReaders{CMDREAD, LIBCMD, FORCMD, TYPEPROC, DFTDISP, SCHEDRD, namedWeekSchedule,
        namedDaySchedule, SCHTYPECHK, STDBUILD, CODEORDER, VALLIST, SYSINIT, PLTSETUP, RANGECHK, geometry, CMD74RD,
        DFTMETER};
    return kReaders;
}

} // namespace parsek
