/*
 * Holds the one editing state, created at first use; a reset assigns over it, so references stay
 * valid.
 */
#include "talvane/services/EditState.h"

namespace talvane::shell {

EditState& editState()
{
    static EditState state;
    return state;
}

void resetEditState() { editState() = EditState{}; }

} // namespace talvane::shell
