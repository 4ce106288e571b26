// A building database opened from the shipped schema and rule set, with its
// IDs loaded and one project object: the start of the plan view's tests
// against the real database. Call it under ASSERT_NO_FATAL_FAILURE.
#pragma once

#include "platform/corvane32/Corvane32.h"
#include "platform/pravik32/Pravik32.h"
#include "talvane/services/GlobalIDs.h"

#include <gtest/gtest.h>

#include <string>

inline void OpenCorvaneProject(talvane::shell::CorvaneIDs& ids)
{
    ASSERT_EQ(BDX_InitCorvane(TALVANE_CORVANE_FILE, 1, 0, 0), 1) << corvane::LastError();
    talvane::shell::ResetGlobalIDs();
    std::string message;
    LoadCorvaneIDs(message);
    pravik::SetDatabase(nullptr);
    InitPravik32DLL();
    ASSERT_NE(RuleProcRead(TALVANE_RULESET_FILE, 1), 0) << pravik::LastError();
    ids = talvane::shell::GlobalIDs().corvane;
    ASSERT_NE(BDX_CreateObject(ids.Project, "Office", nullptr, 0, 1, 1, 0, 0, 0), nullptr);
}
