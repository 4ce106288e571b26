/*
 * Keeps one rule set for the whole program behind a few plain functions. RuleProcRead parses a
 * file into it, and RuleProcEvalList then runs one of its lists against the current database,
 * failing until a read has succeeded. Both share a single static state, which also holds the last
 * error text.
 */
#include "platform/pravik32/Pravik32.h"

#include "platform/pravik32/RuleSet.h"

namespace pravik {

namespace {

struct State
{
    Database* database = nullptr;
    RuleSet ruleSet;
    bool loaded = false;
    std::string lastError;
};

State& state()
{
    static State s;
    return s;
}

} // namespace

void SetDatabase(Database* database) { state().database = database; }

// Chosen anew at each call, so a SetDatabase takes effect from the next evaluation on.
Database& CurrentDatabase() { return state().database ? *state().database : CorvaneDatabase(); }

const RuleSet& LoadedRuleSet() { return state().ruleSet; }

bool IsRuleSetLoaded() { return state().loaded; }

const std::string& LastError() { return state().lastError; }

} // namespace pravik

int InitPravik32DLL()
{
    pravik::state().lastError.clear();
    return 1;
}

int RuleProcRead(const char* path, int)
{
    auto& s = pravik::state();
    if (!path || !*path) {
        s.lastError = "No rule set file given.";
        return 0;
    }
    // Parsed into a local first: a failed read returns before the move and leaves the loaded rules
    // usable.
    pravik::RuleSet next;
    if (!next.Read(path, s.lastError))
        return 0;
    s.ruleSet = std::move(next);
    s.loaded = true;
    return 1;
}

int RuleProcEvalList(const char* name, int, int componentType, int objectIndex, void*, void*)
{
    auto& s = pravik::state();
    if (!name) {
        s.lastError = "No rule list name given.";
        return 0;
    }
    if (!s.loaded) {
        s.lastError = std::string("No rule set is loaded to evaluate '") + name + "'.";
        return 0;
    }
    pravik::EvalContext context;
    context.component = componentType;
    context.objectIndex = objectIndex;
    const pravik::EvalResult result = s.ruleSet.Evaluate(name, context, pravik::CurrentDatabase());
    s.lastError = result.ok ? std::string() : result.message;
    return result.ok ? 1 : 0;
}
