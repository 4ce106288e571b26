// The tree definition: for each module of the input mode, which BDL
// component types the project tree shows, under which captions, how deeply
// nested, how the components below an item are found from the item's
// component (BDL parent, or keyword references either way), and the value
// conditions a component must meet to be listed at a place.
//
// The file ("Screens/TreeData.txt" unless [files] TreeDataFile names
// another) is read with CQVTextFile, whose lexical rules are the file's:
//
//   MODULE                                  starts the next module
//   LEVEL n "caption" <node>                n from 1 to 9, below the node
//                                           read last at level n - 1
//   END...                                  any header word beginning "END"
//
//   <node>:  BDL command ALL|CHILD          conditions
//            BDL command PARENTKEY|CHILDKEY count keyword... conditions
//            BDB 0
//            FOLDER
//            NONE
//   conditions: count [AND|OR when count >= 2] (keyword operator value)...
//
// PARENTKEY keywords belong to the command of the node above, CHILDKEY and
// condition keywords to the node's own command.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CQVTextFile;

// Node kinds and selection modes.
inline constexpr int kTreeNodeFolder = 0; // folder or caption only
inline constexpr int kTreeNodeBDL = 1;
inline constexpr int kTreeNodeBDB = 2;

inline constexpr int kTreeSelectAll = 0;
inline constexpr int kTreeSelectChild = 1;
inline constexpr int kTreeSelectParentKey = 2;
inline constexpr int kTreeSelectChildKey = 3;
inline constexpr int kTreeSelectFolder = 4;
inline constexpr int kTreeSelectNotSet = 5;

// The deepest LEVEL a file may use.
inline constexpr int kTreeMaxLevel = 9;

// Operators of a condition.
inline constexpr int kTreeOpEqual = 0;
inline constexpr int kTreeOpLess = 1;
inline constexpr int kTreeOpGreater = 2;
inline constexpr int kTreeOpLessEqual = 3;
inline constexpr int kTreeOpGreaterEqual = 4;
inline constexpr int kTreeOpNotEqual = 5;

// One value condition: the keyword of the node's command compared with a
// threshold.
class CQVCondition
{
public:
    // Reads keyword, operator and threshold; kind is the node's kind (only
    // BDL conditions are read). Throws the reader's errors.
    void Read(CQVTextFile& reader, int kind, int command);
    // Whether the component (absolute reference) meets the condition. A
    // value that is not set (a reserved marker) meets no condition; a value
    // that cannot be read shows a message and meets none either.
    bool ConditionTrue(int reference) const;
    // Compares a set value with the threshold by the operator.
    bool Compare(float value) const;

    int source = 0;
    long databaseID = 0; // the whole keyword
    int keywordType = 0;
    int op = kTreeOpEqual;
    float threshold = 0.0f;
};

class CQVConditionArray
{
public:
    // Reads count conditions (and the AND/OR word when count is 2 or more).
    void Read(int count, CQVTextFile& reader, int kind, int command);
    // True for an empty list; otherwise by the join (AND: all, OR: any).
    bool AllTrue(int reference) const;
    bool IsEmpty() const;

    int join = 0; // 0 AND, 1 OR
    std::vector<std::unique_ptr<CQVCondition>> conditions; // empty entries are skipped
};

class CQVTreeNode
{
public:
    // Reads one node description (after its LEVEL number). parentCommand is
    // the command of the node above (for PARENTKEY keywords); folderCounter
    // numbers FOLDER nodes across the whole file.
    int Read(int level, CQVTextFile& reader, int parentCommand, int& folderCounter);
    void Reset();
    // The child at index, or null outside the list.
    CQVTreeNode* GetChild(int index) const;
    int GetChildCount() const { return static_cast<int>(children.size()); }

    std::string caption;
    int kind = kTreeNodeFolder;
    int command = 0; // BDL command; folder number of a FOLDER node
    int selectionMode = kTreeSelectNotSet;
    std::vector<long> keywords; // whole-keyword database IDs
    std::vector<int> keywordSizes; // the value count of each keyword (a list names several)
    CQVConditionArray conditions;
    std::vector<std::unique_ptr<CQVTreeNode>> children;
};

class CQVTreeData
{
public:
    // Reads the file; 1 when it was read to its end marker, else 0. A
    // missing file or one that ends before its end marker fails silently; a
    // syntax error is shown ("Tree Data Error", file, line, column) and kept
    // in LastError(). Nodes read before an error stay but the tree is not
    // loaded.
    int Read(const char* path);
    // The root of module index, or null.
    CQVTreeNode* GetModule(int index) const;
    int GetModuleCount() const { return static_cast<int>(modules.size()); }
    void Clear();
    bool IsLoaded() const { return loaded != 0; }
    // The report of the last read's failure (empty after a success or a
    // silent failure).
    const std::string& LastError() const { return lastError; }

    std::vector<std::unique_ptr<CQVTreeNode>> modules;
    int loaded = 0;
    std::string lastError;
};
