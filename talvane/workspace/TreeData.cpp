/*
 * Reads the text definition of the project tree into nodes and evaluates the conditions attached
 * to them. CQVTreeData::Read walks the line headers, creates a node for each and hangs it under
 * the latest node one level up; the node reads its own caption, kind, selection and conditions.
 * Keyword names are resolved to database IDs during reading, so a wrong name stops the load
 * instead of surfacing later. Errors travel as exceptions to CQVTreeData::Read, which turns them
 * into a result of 0. Once loaded, a condition array is asked with an object's reference whether
 * it holds, and fetches the values at that moment.
 */
#include "talvane/workspace/TreeData.h"

#include "common/MessageBox.h"
#include "common/QVTextFile.h"
#include "modax/Modax32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/services/GlobalIDs.h"

#include <array>
#include <cstdio>
#include <filesystem>

namespace {

// The whole-keyword database ID of a keyword of a command.
long wholeKeywordID(int command, int keyword) { return talvane::shell::BDLDatabaseID(command, keyword, -1); }

// Looks a keyword of command up in the keyword tables; error 42 with its
// name when the command has no such keyword.
BDLInfoQuery lookUpKeyword(CQVTextFile& reader, const std::string& name, int command)
{
    // The query keeps a pointer into the caller's string, so the returned copy's keywordName is
    // usable only while that string lives; the callers here use just the index, type and size.
    BDLInfoQuery query;
    query.commandName = nullptr;
    query.keywordName = name.c_str();
    query.commandIndex = command;
    // A command of 0 is refused before any table is searched. That is how a PARENTKEY keyword with
    // no BDL node above it ends up as an error.
    if (command <= 0 || GetBDLInfo(&query, 1) == 0 || query.keywordIndex <= 0 || query.keywordIndex == kRDKEYNotFound)
        reader.ThrowError(TextFileError::kInvalidKey, name);
    return query;
}

} // namespace

// ---- Conditions ----

void CQVCondition::Read(CQVTextFile& reader, int kind, int command)
{
    // The keyword is consumed for every kind, but only a BDL condition goes on to read an operator
    // and a number; other kinds leave databaseID, op and threshold untouched.
    source = kind;
    const std::string keyword = reader.ReadToken();
    if (source != kTreeNodeBDL)
        return;
    const BDLInfoQuery query = lookUpKeyword(reader, keyword, command);
    databaseID = wholeKeywordID(command, query.keywordIndex);
    keywordType = query.keywordType;
    op = reader.ReadOperator();
    threshold = reader.ReadFloat();
}

// Equality is exact, with no tolerance. The two negated tests equal <= and >= for ordinary numbers
// and differ only for NaN, which they let pass.
bool CQVCondition::Compare(float value) const
{
    switch (op) {
    case kTreeOpEqual:
        return value == threshold;
    case kTreeOpLess:
        return value < threshold;
    case kTreeOpGreater:
        return value > threshold;
    case kTreeOpLessEqual:
        return !(value > threshold);
    case kTreeOpGreaterEqual:
        return !(value < threshold);
    case kTreeOpNotEqual:
        return value != threshold;
    default:
        return false;
    }
}

bool CQVCondition::ConditionTrue(int reference) const
{
    const int command = Modax_DBIDToCommand(databaseID);
    const int first = BDLExpGetFirstCommandReference(command);
    float value = 0.0f;
    int reserved = 0;
    // The database wants the object's position within its command, counted from 0: with a first
    // reference of 120, reference 123 is object 3. A reference below the first is caught here
    // before the subtraction could go negative.
    if (first <= 0 || reference < first ||
        Modax_RetrieveFloat(databaseID, value, reserved, reference - first, keywordType) == 0) {
        char text[256];
        std::snprintf(text, sizeof text,
            "Error in CQVCondition::ConditionTrue():  Source = BDL, DBID = %ld, Reference = %d, Code = %d", databaseID,
            reference, 1);
        ShowMessageBox(text);
        return false;
    }
    // An unset value holds a reserved marker: it is no number to compare.
    if (reserved != 0 || IsBDLReservedValue(value) != 0)
        return false;
    return Compare(value);
}

void CQVConditionArray::Read(int count, CQVTextFile& reader, int kind, int command)
{
    conditions.clear();
    join = 0;
    if (count <= 0)
        return;
    conditions.resize(static_cast<std::size_t>(count));
    // The joining word stands once, before the conditions, and only when there are at least two; a
    // single condition is read with join left at 0, which means AND.
    if (count >= 2) {
        const std::string word = reader.ReadToken();
        if (word == "AND")
            join = 0;
        else if (word == "OR")
            join = 1;
        else
            reader.ThrowError(TextFileError::kInvalidKey, word);
    }
    for (auto& condition : conditions) {
        condition = std::make_unique<CQVCondition>();
        condition->Read(reader, kind, command);
    }
}

bool CQVConditionArray::IsEmpty() const
{
    // Slots can be null, since the list is sized before its conditions are created, so the length
    // alone does not tell.
    for (const auto& condition : conditions)
        if (condition)
            return false;
    return true;
}

bool CQVConditionArray::AllTrue(int reference) const
{
    for (const auto& condition : conditions) {
        if (!condition)
            continue;
        // Testing stops at the first condition that settles the answer. With OR and results false,
        // true, the second returns true and a third is never fetched.
        const bool holds = condition->ConditionTrue(reference);
        if (join == 0 && !holds)
            return false;
        if (join == 1 && holds)
            return true;
    }
    // Every condition was tested: AND held throughout, OR never held (an
    // empty list holds).
    return join == 0 || IsEmpty();
}

// ---- Nodes ----

void CQVTreeNode::Reset()
{
    caption.clear();
    kind = kTreeNodeFolder;
    command = 0;
    selectionMode = kTreeSelectNotSet;
    keywords.clear();
    keywordSizes.clear();
    conditions = CQVConditionArray{};
    children.clear();
}

CQVTreeNode* CQVTreeNode::GetChild(int index) const
{
    if (index < 0 || index >= GetChildCount())
        return nullptr;
    return children[static_cast<std::size_t>(index)].get();
}

// Errors leave by exception, so a return is always 1. Reset comes first because each kind sets
// only some of the fields: NONE, for instance, keeps the folder kind and the unset selection mode.
int CQVTreeNode::Read(int, CQVTextFile& reader, int parentCommand, int& folderCounter)
{
    Reset();
    caption = reader.ReadQuotedString(true);
    const std::string kindWord = reader.ReadToken();
    if (kindWord == "BDL") {
        kind = kTreeNodeBDL;
        const std::string name = reader.ReadToken();
        const int index = RDKEYGetBDLCommandIndex(name.c_str(), 1);
        if (index <= 0 || index == kRDKEYNotFound)
            reader.ThrowError(TextFileError::kInvalidCommandKeywordControl, name);
        command = index;
        const std::string mode = reader.ReadToken();
        if (mode == "ALL")
            selectionMode = kTreeSelectAll;
        else if (mode == "CHILD")
            selectionMode = kTreeSelectChild;
        else if (mode == "PARENTKEY")
            selectionMode = kTreeSelectParentKey;
        else if (mode == "CHILDKEY")
            selectionMode = kTreeSelectChildKey;
        else
            reader.ThrowError(TextFileError::kInvalidKey, mode);
        if (selectionMode == kTreeSelectParentKey || selectionMode == kTreeSelectChildKey) {
            // PARENTKEY names keywords of the component above, CHILDKEY those of this node's own
            // command, so the same name may resolve to different IDs.
            const int keywordCommand = selectionMode == kTreeSelectParentKey ? parentCommand : command;
            const int count = reader.ReadLong();
            for (int i = 0; i < count; ++i) {
                const std::string keyword = reader.ReadToken();
                const BDLInfoQuery query = lookUpKeyword(reader, keyword, keywordCommand);
                keywords.push_back(wholeKeywordID(keywordCommand, query.keywordIndex));
                // Kept in step with keywords, one size per ID. Sizes of 0 and 1 are both stored as
                // 1, while 4 stays 4.
                keywordSizes.push_back(query.arraySize > 1 ? query.arraySize : 1);
            }
        }
    } else if (kindWord == "BDB") {
        kind = kTreeNodeBDB;
    } else if (kindWord == "FOLDER") {
        // For a folder this field is a running number, from 1 up across the whole file, not a
        // command index. Anything that reads command must therefore look at kind first.
        command = folderCounter++;
        selectionMode = kTreeSelectFolder;
        return 1;
    } else if (kindWord == "NONE") {
        return 1;
    } else {
        reader.ThrowError(TextFileError::kInvalidKey, kindWord);
    }
    // BDL and BDB entries must state a count even when it is 0; FOLDER and NONE have already
    // returned and take none.
    const int count = reader.ReadLong();
    // Building-database nodes list no items, so they take no conditions.
    if (kind == kTreeNodeBDB && count > 0)
        reader.ThrowError(TextFileError::kInvalidKey, std::to_string(count));
    if (count > 0)
        conditions.Read(count, reader, kind, command);
    return 1;
}

// ---- The definition ----

void CQVTreeData::Clear()
{
    modules.clear();
    loaded = 0;
}

CQVTreeNode* CQVTreeData::GetModule(int index) const
{
    if (index < 0 || index >= GetModuleCount())
        return nullptr;
    return modules[static_cast<std::size_t>(index)].get();
}

// Returns 1 and sets loaded only when the end marker was reached. After a failure modules may
// still hold the nodes read so far, so callers must go by the result or by loaded.
int CQVTreeData::Read(const char* path)
{
    Clear();
    lastError.clear();
    std::error_code ec;
    if (path == nullptr || !std::filesystem::exists(path, ec))
        return 0;
    CQVTextFile reader;
    try {
        if (!reader.OpenFile(path, CQVTextFile::modeRead, nullptr, ';'))
            return 0;
        int folderCounter = 1;
        // The latest node read at each level, with the module at 0. These pointers do not own;
        // they stay good while the child lists grow because each node is a separate heap object.
        std::array<CQVTreeNode*, kTreeMaxLevel + 1> levels{};
        std::string header = reader.ReadToken();
        while (header.compare(0, 3, "END") != 0) {
            if (header == "MODULE") {
                // Forgets the previous module's nodes, so a LEVEL line cannot attach to them.
                levels.fill(nullptr);
                modules.push_back(std::make_unique<CQVTreeNode>());
                levels[0] = modules.back().get();
            } else if (header == "LEVEL") {
                const int level = reader.ReadLong();
                // Only levels 1 to 9 below a node read at the level above.
                if (level < 1 || level > kTreeMaxLevel || levels[static_cast<std::size_t>(level - 1)] == nullptr)
                    reader.ThrowError(TextFileError::kInvalidLineHeader, std::to_string(level));
                CQVTreeNode* parent = levels[static_cast<std::size_t>(level - 1)];
                // PARENTKEY keywords belong to the component above: the
                // nearest BDL node, since folders stand for it.
                int parentCommand = 0;
                // For a level 3 node below a folder at level 2 and a BDL node at level 1, the
                // search passes the folder and takes the command from level 1. The kind test is
                // essential, as a folder's command is only its running number.
                for (int k = level - 1; k >= 1 && parentCommand == 0; --k)
                    if (levels[static_cast<std::size_t>(k)] &&
                        levels[static_cast<std::size_t>(k)]->kind == kTreeNodeBDL)
                        parentCommand = levels[static_cast<std::size_t>(k)]->command;
                auto node = std::make_unique<CQVTreeNode>();
                node->Read(level, reader, parentCommand, folderCounter);
                // The pointer has to be taken before the move on the next line empties node. A
                // node whose Read throws never gets this far and is simply destroyed.
                levels[static_cast<std::size_t>(level)] = node.get();
                parent->children.push_back(std::move(node));
            } else {
                reader.ThrowError(TextFileError::kInvalidLineHeader, header);
            }
            header = reader.ReadToken();
        }
        loaded = 1;
        return 1;
    } catch (const CQVFileException& e) {
        lastError = e.GetReportMessage();
        ReportTextFileError(e, "Tree Data Error");
    } catch (const CQVIOException&) {
        // A file that cannot be read or ends before its end marker.
    } catch (const std::exception&) {
        lastError = "Unknown error Reading Tree Data";
        ShowMessageBox(lastError);
    }
    return 0;
}
