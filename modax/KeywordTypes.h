// The value types of the keyword tables: one table of what a value of each
// type holds, and the groups that the model's readers, the BDL writer and the
// program's editing code build from it.
//
// The model's readers and the editing code group the types differently: the
// readers count a default function (7) as numeric and keep the option list
// (20) apart from the symbols; the editing code offers no number control for a
// default function, treats an option list as symbols and a text list (14) as
// text. Both groupings stand over this one table (the program's tests list
// exactly where they differ).
#pragma once

#include <array>

namespace modax {

// What a value word of a keyword type holds.
enum class ValueForm : unsigned char {
    None, // no value is read (types the tables never use)
    Number,
    Symbol, // a symbol index: a component name or a code-word
    Text,
    DefaultFunction, // a formula compiled by the processor; its value word holds a number
};

struct KeywordTypeInfo
{
    ValueForm form = ValueForm::None;
    bool list = false; // the values live in the list area (types above 10)
    bool wholeNumbers = false; // numbers rounded to whole numbers when read
    bool componentReference = false; // names one component, defined before or after
    bool codeWordOnly = false; // only code-words, never a component
    bool optionList = false; // the names of child components to attach
};

inline constexpr int kLastKeywordType = 20;

// Row t describes keyword type t. Types 9, 17 and 19 are not used by the
// tables; 14 (a list of texts) is refused by the table compiler but named by
// the editing code.
inline constexpr std::array<KeywordTypeInfo, kLastKeywordType + 1> kKeywordTypes = {{
    /*  0 */ {},
    /*  1 */ {.form = ValueForm::Number},
    /*  2 */ {.form = ValueForm::Symbol},
    /*  3 */ {.form = ValueForm::Symbol},
    /*  4 */ {.form = ValueForm::Text},
    /*  5 */ {.form = ValueForm::Number},
    /*  6 */ {.form = ValueForm::Number, .wholeNumbers = true},
    /*  7 */ {.form = ValueForm::DefaultFunction},
    /*  8 */ {.form = ValueForm::Symbol, .codeWordOnly = true},
    /*  9 */ {},
    /* 10 */ {.form = ValueForm::Symbol, .componentReference = true},
    /* 11 */ {.form = ValueForm::Number, .list = true},
    /* 12 */ {.form = ValueForm::Symbol, .list = true},
    /* 13 */ {.form = ValueForm::Symbol, .list = true},
    /* 14 */ {.form = ValueForm::Text, .list = true},
    /* 15 */ {.form = ValueForm::Number, .list = true},
    /* 16 */ {.form = ValueForm::Number, .list = true, .wholeNumbers = true},
    /* 17 */ {.list = true},
    /* 18 */ {.form = ValueForm::Symbol, .list = true},
    /* 19 */ {.list = true},
    /* 20 */ {.form = ValueForm::Symbol, .list = true, .optionList = true},
}};

inline constexpr KeywordTypeInfo kUnusedKeywordType{};

// The row of a type; types outside the table read as an unused type.
constexpr const KeywordTypeInfo& keywordTypeInfo(int type)
{
    return type >= 0 && type <= kLastKeywordType ? kKeywordTypes[static_cast<unsigned>(type)] : kUnusedKeywordType;
}

// The model's groups.

// A value that names a symbol (a component, a code-word or a list of them);
// not the option list, whose values are attached children.
constexpr bool isSymbolicType(int type)
{
    const KeywordTypeInfo& t = keywordTypeInfo(type);
    return t.form == ValueForm::Symbol && !t.optionList;
}

// A number or a list of numbers; a default function's value is a number too.
constexpr bool isNumericType(int type)
{
    const ValueForm form = keywordTypeInfo(type).form;
    return form == ValueForm::Number || form == ValueForm::DefaultFunction;
}

// A single text (a list of texts is not read by the model).
constexpr bool isLiteralType(int type)
{
    const KeywordTypeInfo& t = keywordTypeInfo(type);
    return t.form == ValueForm::Text && !t.list;
}

constexpr bool isOptionListType(int type) { return keywordTypeInfo(type).optionList; }

} // namespace modax
