#include "components/CommandReaders.h"
#include "components/TypeDispatch.h"
#include "components/ValueList.h"
#include "control/ComponentReaders.h"
#include "data/PlantData.h"
#include "data/ResetSchedule.h"
#include "data/Schedules.h"
#include "data/StdWriter.h"
#include "data/TypeChecks.h"

namespace parsek {

const ComponentReaders& componentReaders()
{
    static constexpr ComponentReaders kReaders{CMDREAD, LIBCMD, FORCMD, TYPEPROC, DFTDISP, SCHEDRD, namedWeekSchedule,
        namedDaySchedule, SCHTYPECHK, STDBUILD, CODEORDER, VALLIST, SYSINIT, PLTSETUP};
    return kReaders;
}

} // namespace parsek
