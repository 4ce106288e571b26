// The value types of the keyword tables, grouped as the model's readers and
// the BDL writer treat them.
#pragma once

namespace modax {

// A value that names a symbol (a component, a code-word or a list of them).
inline bool isSymbolicType(int type)
{
    switch (type) {
    case 2:
    case 3:
    case 8:
    case 10:
    case 12:
    case 13:
    case 18:
        return true;
    default:
        return false;
    }
}

// A number or a list of numbers.
inline bool isNumericType(int type)
{
    switch (type) {
    case 1:
    case 5:
    case 6:
    case 7:
    case 11:
    case 15:
    case 16:
        return true;
    default:
        return false;
    }
}

} // namespace modax
