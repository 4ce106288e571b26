// The English keyword tables of the build, loaded once for all tests.
#pragma once

#include "platform/kevrin32/Dictionary.h"

#include <string_view>

namespace bdllib::test {

inline const kevrin::Dictionary& dictionary()
{
    static const kevrin::Dictionary d = kevrin::Dictionary::load(TALVANE_BDLKEY_FILE);
    return d;
}

// The keyword record of `name` in `command`'s keyword set (nullptr when
// either is unknown).
inline const kevrin::KeywordInfo* keyword(std::string_view command, std::string_view name, int set = 1)
{
    const kevrin::Dictionary& d = dictionary();
    const int c = d.commandIndex(command);
    return c ? d.keyword(d.keywordIndex(c, name, set)) : nullptr;
}

// Symbol kind (command word 11) of a command's components.
inline int kindOf(std::string_view command)
{
    const kevrin::Dictionary& d = dictionary();
    const kevrin::CommandInfo* c = d.command(d.commandIndex(command));
    return c ? d.command(c->target)->row().kindCode() : -1;
}

} // namespace bdllib::test
