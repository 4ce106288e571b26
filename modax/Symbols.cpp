// Symbol lists.
#include "modax/Symbols.h"

// Builds keyed lists that own their symbols, so the raw pointers AddSymbol and Find return last
// only until the owning list is cleared or destroyed.
int CBDLSymTypeArray::Add(CBDLSymbol* symbol)
{
    symbols_.emplace_back(symbol);
    return GetSize() - 1;
}

CBDLSymbol* CBDLSymTypeArray::AddSymbol(const std::string& name, long value)
{
    auto* symbol = new CBDLSymbol(name, value);
    Add(symbol);
    return symbol;
}

void CBDLSymTypeArray::DeleteContents() { symbols_.clear(); }

CBDLSymTypeArray* CBDLSymArray::Find(int key) const
{
    for (const auto& a : arrays_)
        if (a->GetKey() == key)
            return a.get();
    return nullptr;
}

CBDLSymbol* CBDLSymArray::AddSymbol(int key, const std::string& name, long value)
{
    CBDLSymTypeArray* array = Find(key);
    // Adding under keys 3, 7 and 3 leaves two lists, the first with two symbols.
    if (!array) {
        arrays_.push_back(std::make_unique<CBDLSymTypeArray>(key));
        array = arrays_.back().get();
    }
    return array->AddSymbol(name, value);
}
