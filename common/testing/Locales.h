// Installed locales that tests of number texts need.
#pragma once

#include <cstdlib>
#include <langinfo.h>
#include <locale.h>
#include <string>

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

// Sets an environment variable for the life of the object, then puts back
// what was there.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name)) {
            m_had = true;
            m_old = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_had)
            ::setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::string m_old;
    bool m_had = false;
};

} // namespace talvane::testing
