// The CASE groups of the screen definitions evaluated on the BDL model: which
// nested case of a case is in force, and the keywords that decide it.
#pragma once

#include <vector>

struct CSKCase;

// The nested case of `owner` to follow: the first whose condition holds on
// the active components (an ELSE case holds when reached), NULL when none
// does or the case has no nested cases. The (command, keyword) pair of every
// case evaluated on the way is appended to the two parallel lists unless it
// is there already (with the untranslated keyword too when the case tests the
// component type's keyword), so that the caller can refresh the screen when
// one of them changes.
const CSKCase* FindActiveScreenCase(
    const CSKCase& owner, std::vector<long>& depCommands, std::vector<long>& depKeywords);

// The value a case condition compares: a code word's code, a component's
// ordinal, a number as it is; -99999 when it cannot be read. keywordType is
// the type the record gives for the keyword (-1: the keyword's own).
float ScreenCaseValue(int command, int keyword, int element, int keywordType);
