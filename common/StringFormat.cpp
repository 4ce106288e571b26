/*
 * Formats and parses numbers independently of the user's locale and fills placeholders in texts
 * read from files. The printf and strtod routes hold a CLocaleScope while they call the C library;
 * FormatString only packs its arguments for FormatStringV. FormatDataText copies texts by hand, so
 * it needs neither.
 */
#include "common/StringFormat.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace talvane::common {

namespace {

// Switches the calling thread to the C locale for the lifetime of the object.
class CLocaleScope
{
public:
    CLocaleScope()
    {
        // One locale object is made on first use and kept for the life of the program. If it
        // cannot be made, m_previous stays zero and both ends of the scope leave the thread's
        // locale alone.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        if (cLocale != static_cast<locale_t>(0))
            m_previous = uselocale(cLocale);
    }
    ~CLocaleScope()
    {
        if (m_previous != static_cast<locale_t>(0))
            uselocale(m_previous);
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t m_previous = static_cast<locale_t>(0);
};

} // namespace

std::string FormatStringV(const char* format, std::va_list args)
{
    CLocaleScope cLocale;
    std::va_list measure;
    // Measuring uses up an argument list, so it works on a copy and leaves args for the writing
    // pass.
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0)
        return {};
    std::string result(static_cast<std::size_t>(length), '\0');
    std::vsnprintf(result.data(), result.size() + 1, format, args);
    return result;
}

std::string FormatString(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::string result = FormatStringV(format, args);
    va_end(args);
    return result;
}

std::string FormatDataText(std::string_view text, std::initializer_list<std::string_view> args)
{
    std::string out;
    out.reserve(text.size());
    auto next = args.begin();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        if (text[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        std::size_t length = 0; // of the specifier after the '%'
        if (text[i + 1] == 's' || text[i + 1] == 'd' || text[i + 1] == 'i')
            length = 1;
        else if (text[i + 1] == 'l' && i + 2 < text.size() && (text[i + 2] == 'd' || text[i + 2] == 'i'))
            length = 2;
        // Only the '%' goes out here and the letters behind it follow as plain text, so "%s %s"
        // with the single text "a" gives "a %s".
        if (length == 0 || next == args.end()) {
            out += text[i];
            continue;
        }
        out += *next++;
        i += length;
    }
    return out;
}

double StringToDoubleC(const char* text, const char** end)
{
    CLocaleScope cLocale;
    char* stop = nullptr;
    const double value = std::strtod(text, &stop);
    if (end)
        *end = stop;
    return value;
}

} // namespace talvane::common
