#include "common/NumberText.h"

#include <climits>
#include <langinfo.h>
#include <locale.h>

namespace talvane::common {

namespace {

// The first n characters of a UTF-8 (or single-byte) text.
std::string firstCharacters(const char* text, int n)
{
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        const bool continuation = (static_cast<unsigned char>(*p) & 0xC0) == 0x80;
        if (!continuation && n-- == 0)
            break;
        out += *p;
    }
    return out;
}

} // namespace

NumberTextSettings ReadNumberTextSettings(const char* localeName)
{
    NumberTextSettings settings;
    // A locale object of its own: the process's locale and every thread's
    // stay as they are.
    const locale_t locale = newlocale(LC_NUMERIC_MASK, localeName != nullptr ? localeName : "", locale_t{});
    if (locale == locale_t{})
        return settings;
    if (const std::string decimal = firstCharacters(nl_langinfo_l(RADIXCHAR, locale), 3); !decimal.empty())
        settings.decimalSeparator = decimal;
    if (const std::string thousands = firstCharacters(nl_langinfo_l(THOUSEP, locale), 3); !thousands.empty())
        settings.thousandsSeparator = thousands;
#ifdef GROUPING
    // One byte a group; 0, CHAR_MAX or the end stop the list and the last
    // size read fills the remaining slots.
    const char* grouping = nl_langinfo_l(GROUPING, locale);
    int read = 0;
    for (; read < static_cast<int>(settings.groupSizes.size()); ++read) {
        const int size = grouping[read];
        if (size < 1 || size == CHAR_MAX)
            break;
        settings.groupSizes[static_cast<std::size_t>(read)] = size;
    }
    for (int slot = read; read > 0 && slot < static_cast<int>(settings.groupSizes.size()); ++slot)
        settings.groupSizes[static_cast<std::size_t>(slot)] = settings.groupSizes[static_cast<std::size_t>(read - 1)];
#endif
    freelocale(locale);
    if (settings.thousandsSeparator == settings.decimalSeparator)
        settings.thousandsSeparator.clear();
    return settings;
}

} // namespace talvane::common
