// Symbol lists: a named value (a symbol index, an ordinal or a table value),
// the symbols of one symbol or report type, and an array of such lists
// looked up by their key.
#pragma once

#include "modax/Modax32.h"

#include <memory>
#include <string>
#include <vector>

class MODAX32_API CBDLSymbol
{
public:
    CBDLSymbol() = default;
    CBDLSymbol(std::string name, long value) : name_(std::move(name)), value_(value) { }

    const std::string& GetName() const { return name_; }
    long GetValue() const { return value_; }
    void SetName(std::string name) { name_ = std::move(name); }
    void SetValue(long value) { value_ = value; }

private:
    std::string name_;
    long value_ = 0;
};

class MODAX32_API CBDLSymTypeArray
{
public:
    explicit CBDLSymTypeArray(int key = 0) : key_(key) { }
    CBDLSymTypeArray(const CBDLSymTypeArray&) = delete;
    CBDLSymTypeArray& operator=(const CBDLSymTypeArray&) = delete;
    ~CBDLSymTypeArray() { DeleteContents(); }

    int GetKey() const { return key_; }
    void SetKey(int key) { key_ = key; }
    int GetSize() const { return static_cast<int>(symbols_.size()); }
    CBDLSymbol* GetAt(int i) const { return i >= 0 && i < GetSize() ? symbols_[i].get() : nullptr; }
    CBDLSymbol* ElementAt(int i) const { return GetAt(i); }
    // Appends a symbol the array owns from then on; its position.
    int Add(CBDLSymbol* symbol);
    CBDLSymbol* AddSymbol(const std::string& name, long value);
    void RemoveAll() { DeleteContents(); }
    void DeleteContents();

private:
    int key_ = 0;
    std::vector<std::unique_ptr<CBDLSymbol>> symbols_;
};

class MODAX32_API CBDLSymArray
{
public:
    CBDLSymArray() = default;
    CBDLSymArray(const CBDLSymArray&) = delete;
    CBDLSymArray& operator=(const CBDLSymArray&) = delete;

    int GetSize() const { return static_cast<int>(arrays_.size()); }
    CBDLSymTypeArray* GetAt(int i) const { return i >= 0 && i < GetSize() ? arrays_[i].get() : nullptr; }
    // The first array with the key, null when none.
    CBDLSymTypeArray* Find(int key) const;
    // Adds the symbol under its key; a new key's array goes at the end.
    CBDLSymbol* AddSymbol(int key, const std::string& name, long value);
    // Appends an array the list owns from then on.
    void Add(std::unique_ptr<CBDLSymTypeArray> array) { arrays_.push_back(std::move(array)); }
    void RemoveAll() { arrays_.clear(); }

private:
    std::vector<std::unique_ptr<CBDLSymTypeArray>> arrays_;
};

// The option-list values of a command's keywords while a component is saved
// to a library: a value (-1 when unset) and a text for each.
class MODAX32_API CBDLOptionList
{
public:
    explicit CBDLOptionList(int count);

    int GetCount() const { return static_cast<int>(values_.size()); }
    int& Value(int i) { return values_.at(static_cast<std::size_t>(i)); }
    std::string& Text(int i) { return texts_.at(static_cast<std::size_t>(i)); }

private:
    std::vector<int> values_;
    std::vector<std::string> texts_;
};

// Symbol lists of the processor's symbols (name and symbol index); each
// returns the number of symbols added.
MODAX32_API int BDLLoadSymbolList(CBDLSymTypeArray* list, int symbolType, bool empty, int keyword, int command,
    int reference, int selector, int subtypeValue, bool includeSelf, bool onlyUnassigned);
MODAX32_API int BDLLoadSymbolListFromRef(CBDLSymTypeArray* list, int symbolType, int command, int reference);
MODAX32_API int BDLLoadCommandSymbolList(CBDLSymTypeArray* list, int command, bool empty, int keyword, int subtypeValue,
    int contextCommand, int reference, int selector);

// The Symbols table (display names of symbolic values by symbol type) and
// the HourlySeries table (hourly report variables by report type), read from
// the text files named in the INI file's [files] section and cached beside
// them; a cache is rebuilt when either text file or the keyword file changes.
extern "C" {
// folder: the engine folder; null for [paths] ZEF2Path. 1 when both loaded.
MODAX32_API int Modax32_LoadSymbolData(int showErrors, const char* folder);
MODAX32_API int Modax32_GetSymbolString(int value, int symbolType, char* text);
}
MODAX32_API int Modax32_GetSymbolTypeArray(CBDLSymTypeArray*& out, int symbolType);
MODAX32_API int Modax32_GetHourlyResultSeriesArray(CBDLSymTypeArray*& out, int reportType);
// Appends the processor's symbols of a type (value: ordinal or symbol index).
MODAX32_API int Modax32_LoadBDLSymbolTypeArray(CBDLSymTypeArray& array, int symbolType, bool byOrdinal);
