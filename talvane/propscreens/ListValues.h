// A list keyword's values as one field of a property screen: all the values
// the component holds, each shown as its own bound value would show it,
// changed, added and removed one at a time. Every value is committed through
// the bound values' one checked commit (BoundValues.h), so a list value is
// range checked, journalled and processed exactly as a single value is.
#pragma once

#include "talvane/propscreens/BoundValues.h"

#include <string>
#include <vector>

namespace talvane::propscreens {

// List keyword types (numbers, code words, components, dates, times): one
// value position holding a list block.
bool IsListKeywordType(int keywordType);

class ListValuesModel
{
public:
    // Bound to the whole keyword of `databaseId` (any element) of the
    // component at `reference` (position, -1 the active one).
    ListValuesModel(long databaseId, int keywordType, int symbolType, int decimals, int reference, bool keywordByType);

    int Command() const { return m_command; }
    // The keyword the values are stored under (the component's own set).
    int Keyword() const;
    bool IsSymbolic() const;
    // The database ID of one element.
    long ElementId(int element) const;

    // The values the component holds, as their fields show them.
    const std::vector<std::string>& Values() const { return m_values; }
    // The most values the keyword takes.
    int Capacity() const;
    void Read(PropertyEditHost& host);
    // A one-line summary: the number of values and the first of them.
    std::string Summary(std::size_t shown = 4) const;

    // A bound model of one element (an edit's, or a combo box's with its
    // list loaded) to show or commit it as a single field would.
    BoundEditModel EditModel(int element) const;
    BoundComboModel ComboModel(int element) const;

    // Typed text into an element (numbers and texts): true when the model
    // holds it. A refused value leaves the list as it was (the refusal was
    // told by the commit).
    bool SetText(int element, const std::string& text, PropertyEditHost& host);
    // The combo item at a position of ComboModel(element) chosen.
    bool SetChoice(int element, int position, PropertyEditHost& host);
    // Makes room for one more value after the last; false when the list is
    // full. Then SetText or SetChoice on element Values().size() adds it.
    bool MakeRoom();
    // Removes an element, the ones after it moving up: true when done.
    bool Remove(int element, PropertyEditHost& host);

private:
    int absoluteReference() const;
    int position() const;

    long m_baseId = 0; // element 0
    int m_command = 0;
    int m_keywordType = 0;
    int m_symbolType = 0;
    int m_decimals = 2;
    int m_reference = -1;
    bool m_keywordByType = false;
    std::vector<std::string> m_values;
};

} // namespace talvane::propscreens
