// #eval: the operator and function tables, the guards of the evaluation and
// the number formats of its results.
#include "control/Diagnostics.h"
#include "control/MacroText.h"
#include "control/Macros.h"
#include "control/Tokenizer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace parsek {

using macrotext::padded;
using macrotext::upperText;

namespace {

// An operand is false when it is empty or exactly 0.
bool evalFalse(const std::string& s) { return s.empty() || s == "0"; }

// Keeps later steps free of values that cannot be written as numbers: not-a-number becomes 0, and
// an overflow becomes the largest float of its sign. evalNumber applies it to operands,
// evalNumberText to results.
float finiteOrLimit(float v)
{
    if (std::isnan(v))
        return 0.0f;
    if (std::isinf(v))
        return v > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
    return v;
}

} // namespace

// Chooses the shortest suitable form and returns at most 16 characters without leading blanks.
std::string evalNumberText(float r)
{
    r = finiteOrLimit(r);
    std::string s;
    const float a = std::fabs(r);
    // Whole numbers are written without a point, so a false result is exactly "0", the text
    // evalFalse looks for. The limit of 1e15 keeps the conversion to long long within range.
    if (r == std::trunc(r) && a < 1e15f)
        s = std::to_string(static_cast<long long>(r));
    else if (a < 0.01f || a >= 1e8f)
        s = formatE(r, 15, 8);
    else if (a < 9999.0f)
        s = formatF(r, 15, 9);
    else
        s = formatF(r, 15, 5);
    s.erase(0, s.find_first_not_of(' '));
    return s.substr(0, 16);
}

// ---------------------------------------------------------------- #eval

float MacroLayer::evalNumber(const std::string& text)
{
    float value = 0.0f;
    if (!parseBdlNumber(text, value))
        host_.message(Msg1::BadNumberCharacter);
    return finiteOrLimit(value);
}

void MacroLayer::valueLine(float v)
{
    host_.listing(" ********* value of argument=" + formatE(v, 15, 8) + " *********");
}

// Overwrites the card text of the finished #eval with the result and points the scanner at it, so
// the result is read like any other input. With cfirst = 41 and the result "12", the text with its
// blank fills columns 41 to 43 and column 44 is blanked as well.
void MacroLayer::putResult(const std::string& text)
{
    auto& c = card_;
    const std::string card = text + " ";
    // The test leaves room for the extra blank behind the text. KARDFULL does not return, so the
    // copy below runs only when the result fits.
    if (c.cfirst < 1 || c.cfirst + static_cast<std::int32_t>(card.size()) > kCardColumns)
        KARDFULL();
    std::copy(card.begin(), card.end(), c.kard.begin() + c.cfirst);
    c.last = c.cfirst + static_cast<std::int32_t>(card.size()) - 1;
    c.kard[static_cast<std::size_t>(c.last + 1)] = ' ';
    c.pos = c.cfirst;
}

// Runs once NEXTCARD finds the text of an #eval used up. By then nextToken has put the left
// operand, the operator and the right operand into the frame's three slots. The frame stays on the
// stack and is popped after its result has been read.
void MacroLayer::MACEVAL()
{
    const Frame& f = frames_[static_cast<std::size_t>(evalPend_.frame)];
    const std::string x = f.slots[0], op = f.slots[1], y = f.slots[2];
    // Four characters in upper case decide, so "mod" is accepted, while "equal" becomes "EQUA" and
    // is not.
    const std::string key = padded(upperText(op.substr(0, 4)), 4);
    // An operator needs an entry here and a branch below. One that is only listed here would end
    // up in the last branch, which treats it as OF.
    static const std::array<const char*, 22> kOperators = {"+   ", "-   ", "*   ", "/   ", "EQ  ", "NE  ", "GT  ",
        "GE  ", "LT  ", "LE  ", "OF  ", "//  ", "/// ", "EQS ", "NES ", "AND ", "OR  ", "NOT ", "**  ", "MIN ", "MAX ",
        "MOD "};
    const auto found = std::find(kOperators.begin(), kOperators.end(), key);
    std::string result;
    const auto number = [&](float r) { result = evalNumberText(r); };
    if (found == kOperators.end()) {
        host_.message(Msg1::EvalBadOperator);
        host_.listing(" ********* operator = " + key + " **********");
        number(0.0f);
    } else {
        const std::string_view o = *found;
        // Operands become numbers only where the operator calculates with them; otherwise plain
        // text would raise a bad-number message. With OF the left operand is a function name and
        // only the right one is a number.
        const bool numericX = !(o == "OF  " || o == "//  " || o == "/// " || o == "EQS " || o == "NES " ||
            o == "AND " || o == "OR  " || o == "NOT ");
        const bool numericY = numericX || o == "OF  ";
        const float a = numericX ? evalNumber(x) : 0.0f;
        float b = numericY ? evalNumber(y) : 0.0f;
        if (o == "+   ") {
            number(a + b);
        } else if (o == "-   ") {
            number(a - b);
        } else if (o == "*   ") {
            number(a * b);
        } else if (o == "/   " || o == "MOD ") {
            if (b == 0.0f) {
                host_.message(Msg1::EvalDivisorZero);
                number(0.0f);
            } else {
                number(o == "/   " ? a / b : std::fmod(a, b));
            }
        } else if (o == "EQ  ") {
            number(a == b ? 1.0f : 0.0f);
        } else if (o == "NE  ") {
            number(a != b ? 1.0f : 0.0f);
        } else if (o == "GT  ") {
            number(a > b ? 1.0f : 0.0f);
        } else if (o == "GE  ") {
            number(a >= b ? 1.0f : 0.0f);
        } else if (o == "LT  ") {
            number(a < b ? 1.0f : 0.0f);
        } else if (o == "LE  ") {
            number(a <= b ? 1.0f : 0.0f);
        } else if (o == "//  ") {
            // The quotes make the joined text one token when it is read back, even if it contains
            // blanks.
            result = "\"" + x + y + "\"";
        } else if (o == "/// ") {
            result = "\"" + x + " " + y + "\"";
        } else if (o == "EQS ") {
            // Compares the texts exactly, so "1" and "1.0" differ here although EQ finds them
            // equal.
            number(x == y ? 1.0f : 0.0f);
        } else if (o == "NES ") {
            number(x == y ? 0.0f : 1.0f);
        } else if (o == "AND ") {
            // Truth is judged by the text, not by its value: "0" and an empty operand are false,
            // but "0.0" is true.
            number(evalFalse(x) || evalFalse(y) ? 0.0f : 1.0f);
        } else if (o == "OR  ") {
            number(evalFalse(x) && evalFalse(y) ? 0.0f : 1.0f);
        } else if (o == "NOT ") {
            number(evalFalse(y) ? 1.0f : 0.0f);
        } else if (o == "**  ") {
            float base = a;
            // A negative base has no real power for a fractional exponent, so its sign is dropped
            // after the message: -8 ** 0.5 is calculated as 8 ** 0.5. With a whole exponent the
            // sign stays, and -8 ** 3 gives -512.
            if (b != std::trunc(b) && base < 0.0f) {
                host_.message(Msg1::EvalNegativeBase);
                valueLine(base);
                base = -base;
            }
            number(std::pow(base, b));
        } else if (o == "MIN ") {
            number(std::min(a, b));
        } else if (o == "MAX ") {
            number(std::max(a, b));
        } else { // OF
            const std::string fn = padded(upperText(x.substr(0, 4)), 4);
            // Angles are in degrees on both sides: SIN, COS and TAN convert their argument, ASIN,
            // ACOS and ATAN their result.
            constexpr float kRadians = 0.017453292f;
            constexpr float kDegrees = 57.29578f;
            const auto ranged = [&](float v) {
                if (v > 1.0f || v < -1.0f) {
                    host_.message(Msg1::EvalAsinAcosArgument);
                    valueLine(v);
                    return v > 1.0f ? 1.0f : -1.0f;
                }
                return v;
            };
            // A negative argument is replaced by its magnitude, so -10 is taken as 10. Zero stays
            // zero and is dealt with by the caller.
            const auto logArg = [&](float v) {
                if (v <= 0.0f) {
                    host_.message(Msg1::EvalLogLog10ArgumentNegative);
                    valueLine(v);
                    v = std::fabs(v);
                }
                return v;
            };
            if (fn == "SIN ") {
                number(std::sin(b * kRadians));
            } else if (fn == "COS ") {
                number(std::cos(b * kRadians));
            } else if (fn == "TAN ") {
                number(std::tan(b * kRadians));
            } else if (fn == "SQRT") {
                if (b < 0.0f) {
                    host_.message(Msg1::EvalSqrtArgNegative);
                    valueLine(b);
                    number(1.0f);
                } else {
                    number(std::sqrt(b));
                }
            } else if (fn == "ABS ") {
                number(std::fabs(b));
            } else if (fn == "ASIN") {
                number(std::asin(ranged(b)) * kDegrees);
            } else if (fn == "ACOS") {
                number(std::acos(ranged(b)) * kDegrees);
            } else if (fn == "ATAN") {
                number(std::atan(b) * kDegrees);
            } else if (fn == "INT ") {
                // LOG10 arrives here as "LOG1" because the name was cut to four characters; LOG is
                // the natural logarithm.
                number(std::trunc(b));
            } else if (fn == "LOG " || fn == "LOG1") {
                b = logArg(b);
                // The logarithm of 0 has no value: the message above and 0.
                number(b == 0.0f ? 0.0f : (fn == "LOG " ? std::log(b) : std::log10(b)));
            } else {
                host_.message(Msg1::EvalBadFunctionName);
                host_.listing(" ********* name =" + fn + " *********");
                number(0.0f);
            }
        }
    }
    const std::string call = f.callText;
    putResult(result);
    if (showDetail_)
        detailLine("'" + call + "' ==> '" + result + " '");
}

} // namespace parsek
