// Installed locales that tests of number texts need.
#pragma once

#include <cstdlib>
#include <langinfo.h>
#include <locale.h>
#include <string>

#include "common/testing/ScopedEnv.h"

namespace talvane::testing {

// The name of an installed locale whose decimal separator is ","; empty when
// the machine has none of the usual ones.
inline std::string installedCommaLocale()
{
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "it_IT.UTF-8", "es_ES.UTF-8",
             "nl_NL.UTF-8", "pt_BR.UTF-8", "de_DE", "fr_FR"}) {
        const locale_t locale = newlocale(LC_NUMERIC_MASK, name, locale_t{});
        if (locale == locale_t{})
            continue;
        const bool comma = std::string(nl_langinfo_l(RADIXCHAR, locale)) == ",";
        freelocale(locale);
        if (comma)
            return name;
    }
    return {};
}

} // namespace talvane::testing
