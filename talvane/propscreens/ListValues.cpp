/*
 * Reads, summarises and edits the values of one list keyword held in the BDL data. The model
 * stores identifying numbers and a text copy of the values; keyword and reference are worked out
 * again for each operation. SetText, SetChoice and a completed Remove end with Read, so the copy
 * follows the stored list. MakeRoom has to be called before committing to the element after the
 * last, and it leaves the copy as it is.
 */
#include "talvane/propscreens/ListValues.h"

#include "modax/Modax32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/services/KeywordTypeTests.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace talvane::propscreens {
namespace {

// The data status of a value the person gave.
constexpr int kUserStatus = 5;
// The elements a list block grows by when it is moved to make room.
constexpr int kListGrowth = 5;

} // namespace

bool IsListKeywordType(int keywordType) { return (keywordType >= 11 && keywordType <= 18) || keywordType == 20; }

ListValuesModel::ListValuesModel(
    long databaseId, int keywordType, int symbolType, int decimals, int reference, bool keywordByType)
    : m_baseId(databaseId - databaseId % 1000L), m_command(Modax_DBIDToCommand(databaseId)), m_keywordType(keywordType),
      m_symbolType(symbolType), m_decimals(decimals), m_reference(reference), m_keywordByType(keywordByType)
{
}

int ListValuesModel::absoluteReference() const { return Modax_GetReferenceIndex(m_command, m_reference); }

// Zero-based place of the component among those of its command: absolute reference 57 with a first
// reference of 50 gives 7. The calls that move, shift or resize a list take this number, while
// reading and counting take the absolute one. Without a positive absolute reference it is -1.
int ListValuesModel::position() const
{
    const int absolute = absoluteReference();
    return absolute > 0 ? absolute - BDLExpGetFirstCommandReference(m_command) : -1;
}

int ListValuesModel::Keyword() const
{
    const int keyword = Modax_DBIDToKeyword(m_baseId);
    return m_keywordByType ? keyword : BDLExpGetCommandTypeOffsetKeywordIndex(m_command, keyword, absoluteReference());
}

bool ListValuesModel::IsSymbolic() const { return IsSymbolKeywordType(m_keywordType, true); }

// The constructor rounds the ID down to a multiple of 1000 and elements are added to that: a list
// made from 12003 has base 12000, and its element 2 is 12002.
long ListValuesModel::ElementId(int element) const { return m_baseId + element; }

int ListValuesModel::Capacity() const
{
    BDLInfoQuery info;
    // A failed lookup or an array size below 1 still counts as room for one value.
    return GetBDLInfoFromKeyIdx(Keyword(), &info) ? std::max(1, static_cast<int>(info.arraySize)) : 1;
}

BoundEditModel ListValuesModel::EditModel(int element) const
{
    BoundEditModel m;
    m.databaseId = ElementId(element);
    m.keywordType = m_keywordType;
    m.decimals = m_decimals;
    m.reference = m_reference;
    m.keywordByType = m_keywordByType;
    return m;
}

BoundComboModel ListValuesModel::ComboModel(int element) const
{
    BoundComboModel m;
    m.databaseId = ElementId(element);
    m.keywordType = m_keywordType;
    m.symbolType = m_symbolType;
    m.reference = m_reference;
    m.keywordByType = m_keywordByType;
    // Classify and Load run after the fields are set, so that they work on this element's ID,
    // types and reference.
    m.Classify();
    m.Load();
    return m;
}

void ListValuesModel::Read(PropertyEditHost&)
{
    m_values.clear();
    const int keyword = Keyword();
    const int reference = absoluteReference();
    const int count = BDLArrayOrListMaxOrNumDefined(m_command, keyword, reference, 0, 0, 0, 0);
    for (int e = 0; e < count; ++e) {
        std::int32_t word = 0;
        std::string text;
        if (BDLRetrieveData(m_command, keyword, &word, reference, e, 0, 0, 0, 0, 0, 0) != 0) {
            float number = 0;
            // The same 32 bits hold either a float or a symbol number. They are copied into a
            // float because reading them through a cast pointer would break C++ aliasing rules.
            std::memcpy(&number, &word, sizeof number);
            if (IsBDLReservedValue(number) != 0) {
                // A value the list does not hold shows empty.
            } else if (IsSymbolic()) {
                const char* name = word > 0 ? BDLExpSymbolIndexToName(word) : nullptr;
                text = name ? name : "";
            } else {
                Modax_FloatToString(text, number, std::max(0, m_decimals), true);
            }
        }
        // An element that gives no value still adds an empty text, so that an index in m_values
        // stays equal to the element number.
        m_values.push_back(text);
    }
}

// Three values A, B and C with shown at 2 give "(3) A, B, ..."; an empty list gives "(0)".
std::string ListValuesModel::Summary(std::size_t shown) const
{
    std::string text = "(" + std::to_string(m_values.size()) + ")";
    for (std::size_t i = 0; i < m_values.size() && i < shown; ++i)
        text += (i == 0 ? " " : ", ") + m_values[i];
    if (m_values.size() > shown)
        text += ", ...";
    return text;
}

bool ListValuesModel::SetText(int element, const std::string& text, PropertyEditHost& host)
{
    BDLCommitRequest request;
    request.databaseId = ElementId(element);
    request.keywordType = m_keywordType;
    request.decimals = m_decimals;
    request.reference = m_reference;
    request.keywordByType = m_keywordByType;
    request.text = text;
    const CommitResult result = CommitBDLValue(request, host);
    // Read whatever the result, so the copy shows what is stored, not what was typed.
    Read(host);
    return result.committed;
}

bool ListValuesModel::SetChoice(int element, int position, PropertyEditHost& host)
{
    BoundComboModel m = ComboModel(element);
    m.Read(host);
    // Only a result of 1 counts as stored.
    const bool done = m.Commit(position, host) == 1;
    Read(host);
    return done;
}

bool ListValuesModel::MakeRoom()
{
    const int keyword = Keyword();
    const int absolute = absoluteReference();
    if (BDLArrayOrListMaxOrNumDefined(m_command, keyword, absolute, 0, 0, 0, 0) >= Capacity())
        return false;
    // When the list can take another element where it is, nothing moves. Otherwise it is relocated
    // with space for five more and the question is asked again, as the move alone does not prove
    // there is room.
    if (BDLOKToAddListElement(m_command, keyword, absolute) != 0)
        return true;
    return Modax_RelocateOptionalList(m_command, keyword, position(), kListGrowth, 0, 0) != 0 &&
        BDLOKToAddListElement(m_command, keyword, absolute) != 0;
}

// Closes the gap and shortens the list: removing element 1 from A, B, C, D journals elements 1 to
// 3, shifts from element 2 down by one to give A, C, D, and sets the size to 3.
bool ListValuesModel::Remove(int element, PropertyEditHost& host)
{
    const int keyword = Keyword();
    const int absolute = absoluteReference();
    const int count = BDLArrayOrListMaxOrNumDefined(m_command, keyword, absolute, 0, 0, 0, 0);
    if (element < 0 || element >= count || !host.DetailedEditsAllowed() ||
        !host.IsUserComponent(m_command, m_reference))
        return false;
    // The journal keeps every value that moves, so that they can be given back.
    for (int e = element; e < count; ++e)
        host.BeforeCommit(m_command, keyword, e, absolute);
    // The last element has nothing after it to shift, so only the size changes. A failed shift
    // returns before the size is cut, which would otherwise drop the last value.
    if (element + 1 < count && Modax_ShiftOptionalList(m_command, keyword, element + 1, -1, count, position(), 0) != 1)
        return false;
    Modax_SetOptionalListSize(m_command, keyword, position(), count - 1);
    // The change is recorded before ProcessBDLModifications runs, and the frame and parent are
    // told only if that succeeds.
    BDLExpAddBDLMod(absolute, keyword, m_command, -1, kUserStatus, 0, 1);
    const bool done = host.ProcessBDLModifications();
    if (done) {
        host.NotifyFrameAfterCommit(ElementId(element));
        if (ImmediateBDLProcessing() == 1)
            host.RefreshAfterBDLModifications();
        host.RefreshParent(ElementId(element));
    }
    Read(host);
    return done;
}

} // namespace talvane::propscreens
