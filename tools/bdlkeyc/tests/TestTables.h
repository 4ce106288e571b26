// Shared access to the generated keyword table files for the tests.
#pragma once

#include "platform/kevrin32/Dictionary.h"

#include <string>

namespace bdltest {

const kevrin::Dictionary& english();
const kevrin::Dictionary& metric();

// The 1-based value position of a keyword of a command (set 1), 0 when absent.
int position(const kevrin::Dictionary& d, int command, const std::string& keyword);
const kevrin::KeywordInfo* keyword(const kevrin::Dictionary& d, int command, const std::string& name, int set = 1);
// Word k (0..3) of the default arrays of `command` at value position p for TYPE t.
int32_t defaultArrayWord(const kevrin::Dictionary& d, int command, int t, int k, int p);

} // namespace bdltest
