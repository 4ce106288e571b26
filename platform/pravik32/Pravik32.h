// Pravik32 stand-in: the rule processor. It reads a rule set (README.md gives
// the file format) and evaluates its rule lists by name against the building
// database (Corvane32). A rule list only reads and writes database values and
// creates database objects: it never runs a command and writes no file.
#pragma once

#include <string>

namespace pravik {
class Database;
class RuleSet;

// The database the rule lists work on: null gives back the building database
// of the program (the default). Tests hand in one of their own.
void SetDatabase(Database* database);
Database& CurrentDatabase();
// The rule set read by RuleProcRead (empty before the first successful read).
const RuleSet& LoadedRuleSet();
bool IsRuleSetLoaded();
// Why the last RuleProcRead or RuleProcEvalList failed; empty after a success.
const std::string& LastError();
} // namespace pravik

// Prepares the library; 1 (the program does not test it).
int InitPravik32DLL();
// Reads the rule set file. Nonzero when it was read; on failure the rule set
// read before stays and LastError() gives file, line, column and reason.
int RuleProcRead(const char* path, int flag);
// Evaluates the rule list on the object objectIndex of componentType (-1: the
// active one; the active object of every other component). 1 when the list
// ran to its end, 0 when it failed (an unknown list, no rule set, a FAIL, a
// value the database refused, CALLs nested too deep); LastError() says why.
int RuleProcEvalList(const char* name, int flag, int componentType, int objectIndex, void*, void*);
