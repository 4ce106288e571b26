// Tests on keyword types that the editing code uses to choose its controls
// and formats. The flag (last argument) is 1 for a BDL keyword (a keyword type
// of the keyword tables) and 0 for a building-database property (a data type
// of the building database: 0 integer, 1 float, 2 symbol, 3 text, 4 object
// reference).
//
// These group the BDL types as the editing code needs them, which is not the
// grouping of the model's readers (modax/KeywordTypes.h): a default function
// (7) is no number here, an option list (20) is a symbol, and a text list (14)
// is text. Both stand over the one table of keyword types.
#pragma once

// BDL: types 2, 3, 8, 10, 12, 13, 18, 20. Building database: never.
bool IsSymbolKeywordType(int type, bool bBDL);
// BDL: types 1, 5, 6, 11, 15, 16. Building database: data types 0 and 1.
bool IsNumericKeywordType(int type, bool bBDL);
// BDL: the component name (keyword 0) or types 4 and 14. Building database:
// data type 3.
bool IsStringKeywordType(int type, int keyword, bool bBDL);
// Types 11 to 19.
bool IsKeywordType11To19(int type);
// False for the placeholder codes of the screen definitions: command 10000,
// keyword 0, 9990 or 10000.
bool IsRealCommandKeyword(int command, int keyword);
