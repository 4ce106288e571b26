// The building database's schema: components, their typed properties, the
// named symbol lists and the objects every database starts with.
//
// The readable source (data/corvane/*.schema, see FORMAT.md there) is
// compiled at build time by tools/corvanec into the database file; the
// library reads only the compiled file. Both directions live here so that
// the compiler and the library agree on one layout.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// Data types of a property.
enum DataType : int { kInteger = 0, kFloat = 1, kSymbol = 2, kText = 3, kObjectRef = 4 };

struct SymbolEntry
{
    long value = 0;
    std::string text;
};

struct SymbolListDef
{
    std::string name;
    std::vector<SymbolEntry> entries;
};

struct PropertyDef
{
    std::string name;
    int type = kInteger;
    int count = 1; // elements, 1 to 999
    int helpID = 0;
    bool readOnly = false;
    bool secret = false; // never written to a project file
    bool file = false; // names a file the project needs (reported when missing)
    std::optional<double> minimum, maximum;
    std::string defaultText; // empty: no default (the value starts undefined)
    std::string symbolList; // name of a SymbolListDef (symbol properties)
    std::string refComponent; // referenced component (object references)
};

struct ComponentDef
{
    short id = 0;
    std::string name;
    int topicHelpID = 0;
    bool provisional = false; // types chosen ahead of the screens that use them
    std::string parent; // component of the parent object, empty for none
    std::vector<PropertyDef> properties;
};

// One value of an initial object: property, element and the value as text.
struct InitialValue
{
    std::string property;
    int element = 0;
    std::string value;
};

struct InitialObject
{
    std::string component;
    std::string name;
    std::vector<InitialValue> values;
};

struct Schema
{
    std::vector<SymbolListDef> symbolLists;
    std::vector<ComponentDef> components;
    std::vector<InitialObject> initialObjects;
};

// A fault in a schema source or a compiled file, with its place (line and
// column 0 when not known).
class SchemaError : public std::runtime_error
{
public:
    SchemaError(std::string file, int line, int column, const std::string& message);
    const std::string& File() const { return m_file; }
    int Line() const { return m_line; }
    int Column() const { return m_column; }
    const std::string& Message() const { return m_message; }

private:
    std::string m_file;
    int m_line;
    int m_column;
    std::string m_message;
};

// The component ID of the n-th component (from 1): IDs run over 1-8, 11-18,
// 21-28, ... so that no component ID ends in 0 or 9 (see the README, "ID
// number spaces"). 0 for n outside 1 to the most a 16-bit ID allows.
short ComponentIDForOrdinal(int n);

// Reads a schema source; throws SchemaError at the first fault.
Schema ParseSchemaSource(std::string_view text, const std::string& fileName);
Schema ParseSchemaFile(const std::filesystem::path& path);

// The compiled form, and back. ReadCompiledSchema throws SchemaError for a
// file that is not a schema file, is damaged or truncated.
std::string CompileSchema(const Schema& schema);
Schema ReadCompiledSchema(std::string_view bytes, const std::string& fileName);

// Checks a value text against a property type: an integer for integer and
// symbol properties, a number for floats; text is any text. Object
// references take no default.
bool ParseIntegerText(std::string_view text, long& value);
bool ParseFloatText(std::string_view text, float& value);

} // namespace corvane
