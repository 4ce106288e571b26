// The library listing of DIAGNOSTIC LIBRARY-CONTENTS.
#pragma once

#include "control/ParsekContext.h"

namespace parsek {

// Lists the index of the default library, then that of the user library:
// every entry's number, name, command and line in its file, under a title
// that gives the line the library reader has reached.
void LIBCONTENTS(ParsekContext& ctx);

} // namespace parsek
