// The definitions of the data-form view: for each component type, the
// properties its details tab lists, grouped under headings. Two sets are read
// once for the run from "Screen Data" files: one for BDL components and one
// for building-database components.
//
// A Screen Data file (";" starts a comment; tokens are separated by blanks or
// commas; tokens compare case-sensitively):
//   HDR_COMP <component name> <subtype, -1 any> <module mask>
//     HDR_GROUP "<heading, may be empty>"
//       <property name> <editable> <format code> "<label>" "<tooltip>"
//       ...
//   ...
//   HDR_END
// Any token beginning with "HDR_" ends a group; a token beginning with
// "HDR_END" ends the file. A file that does not end so stays unloaded.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One property line of a form.
struct CDFDProperty
{
    int firstControlId = 0; // set by the layout; 0 when not shown
    int rowY = 0; // pixels, set by the layout; 0 when not shown
    int dataType = -1; // building-database data type or BDL keyword type
    int symbolType = 0; // BDL only
    int itemHelpId = 0; // building database only
    int topicHelpId = 0; // building database only
    int unitsCode = 0; // BDL only
    int rightEdge = 0; // pixels, set by the layout
    int elementCount = 1;
    long databaseId = 0;
    int editable = 0;
    int formatCode = 0;
    std::string label;
    std::string tooltip;
};

// A heading and the properties under it.
struct CDFDPropertyGroup
{
    int headingY = 0; // pixels, set by the layout; 0 when the heading is not shown
    std::string heading;
    std::vector<std::unique_ptr<CDFDProperty>> properties;
};

// The form of one component type.
struct CDFDComponentType
{
    std::string displayName;
    int type = 0; // BDL command index or building-database component ID
    int subtype = -1; // the BDL component subtype it serves; -1 any
    int moduleMask = 0; // bit n: the form serves input module n
    std::vector<std::unique_ptr<CDFDPropertyGroup>> groups;
};

class CDataFormData
{
public:
    static constexpr int kBDL = 1;
    static constexpr int kBuildingDatabase = 2;

    explicit CDataFormData(int kind) : m_kind(kind) { }

    // Empties the data and reads the file; returns the loaded flag (set only
    // when the file ends with "HDR_END"). A missing file leaves the data
    // empty and returns 0. A file error is reported (caption "Screen Data
    // Error"); what was read before it stays, unloaded.
    int Read(std::string_view path);
    void Empty();

    // The first form whose module mask shares a bit with mask, whose type is
    // type and whose subtype is -1 or subtype; null when none.
    const CDFDComponentType* FindComponentType(int mask, int type, int subtype) const;

    int Loaded() const { return m_loaded; }
    int Kind() const { return m_kind; }
    const std::vector<std::unique_ptr<CDFDComponentType>>& ComponentTypes() const { return m_types; }

private:
    int m_loaded = 0;
    int m_kind;
    std::vector<std::unique_ptr<CDFDComponentType>> m_types;
};

// The two sets of the run: building database and BDL.
CDataFormData& BuildingDatabaseFormData();
CDataFormData& BDLFormData();
