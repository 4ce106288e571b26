#include "components/CommandReaders.h"
#include "components/TypeDispatch.h"
#include "components/ValueList.h"
#include "control/ComponentReaders.h"

namespace parsek {

const ComponentReaders& componentReaders()
{
    static constexpr ComponentReaders kReaders{CMDREAD, LIBCMD, FORCMD, TYPEPROC, DFTDISP, VALLIST};
    return kReaders;
}

} // namespace parsek
