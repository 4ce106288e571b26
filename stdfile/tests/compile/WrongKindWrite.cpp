// Compiled with -fsyntax-only by CompileFails.cmake, once a CASE: case 0
// writes each field with its own kind and must compile; every other case is
// one write of the wrong kind and must not, for the reason the script expects.
#include "stdfile/Field.h"

#include <cstdint>

namespace {

constexpr stdfile::IntField kCount{"count", 1};
constexpr stdfile::RealField kArea{"area", 2};
constexpr stdfile::TextField kName{"name", 3, 2};
constexpr stdfile::KeywordField kHeight = stdfile::keywordField("WINDOW", "HEIGHT", 5, 14);
constexpr stdfile::CodeField kType = stdfile::codeField("WINDOW", "GLASS-TYPE", 6, 1);
constexpr stdfile::Field kPlain{"plain", 7};

} // namespace

void write(std::int32_t* words)
{
    const stdfile::RecordView r({words, 8});
#if CASE == 0
    r.setInt(kCount, 1);
    r.setReal(kArea, 1.0f);
    r.setText(kName, 0x20202020);
    r.setReal(kHeight, 2.0f);
    r.setValue(kHeight, 0);
    r.setInt(kType, 3);
    r.setValue(kType, 3);
#elif CASE == 1
    r.setReal(kCount, 1.5f); // a real into an integer field
#elif CASE == 2
    r.setInt(kArea, 1); // an integer into a real field
#elif CASE == 3
    r.setInt(kHeight, 1); // an integer into a real keyword value
#elif CASE == 4
    r.setValue(kCount, 1); // a component's value word into a count
#elif CASE == 5
    r.setText(kArea, 0x20202020); // text into a real field
#elif CASE == 6
    r.setInt(kPlain, 1); // a field whose kind is not in its type
#endif
    static_cast<void>(kPlain);
}
