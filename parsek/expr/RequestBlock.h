// The BDL request block: the words through which the host hands a request to
// the expression engine and reads back its result and error records. Its
// layout and the request codes are a format shared with the host
// (ParsekProtocol.h).
#pragma once

#include "ParsekProtocol.h"
