#include "components/CommandReaders.h"
#include "components/TypeDispatch.h"
#include "control/ComponentReaders.h"

namespace parsek {

const ComponentReaders& componentReaders()
{
    static constexpr ComponentReaders kReaders{CMDREAD, LIBCMD, FORCMD, TYPEPROC, DFTDISP};
    return kReaders;
}

} // namespace parsek
