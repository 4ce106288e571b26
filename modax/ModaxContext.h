// Everything Modax32 remembers between calls, owned by one context.
//
// Threads: Modax32 is single-threaded. The context belongs to the thread that
// made it (the one that loaded the library, or the one that last called
// Modax_ResetContext), and every call into the library must come from that
// thread: nothing in it is locked. Every access to the context checks the
// rule; a call from another thread stops the program.
#pragma once

#include "modax/BdlWriter.h"
#include "modax/Modax32.h"
#include "modax/Symbols.h"
#include "platform/tamsel32/ModelTables.h"

#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace modax {

// The tables the library was started with and where its settings live.
struct LibraryState
{
    tamsel::TablesEditor tables;
    std::string folder; // the library's own folder, with a trailing '/'
    std::string iniFile;
    ModaxBlockSource source = nullptr;
};

// What the library links remember of the libraries copied to the processor.
struct LinkState
{
    int lastCopied = -1; // library index copied last
    int lastCount = -1; // entries copied then (-1: never)
    std::set<std::string> knownFiles; // library files the model has been given
};

// One component to recreate with its children or assignments.
struct RecreationEntry
{
    int isChild;
    int command;
    int reference;
    int keyword;
    int element;
    int owner;
    int follow;
};

// The symbol and hourly-series tables and the folder they were read from.
struct SymbolState
{
    CBDLSymArray tables[2];
    std::string folder;
};

class ModaxContext
{
public:
    // A fresh context: the library's folder and INI file found, the user's
    // number settings read, nothing started.
    ModaxContext();
    ModaxContext(const ModaxContext&) = delete;
    ModaxContext& operator=(const ModaxContext&) = delete;

    LibraryState library;
    ModaxLocale locale;
    ModaxExpressionSource expressionSource = nullptr;
    LinkState links;
    std::vector<RecreationEntry> recreation;
    SymbolState symbols;
    // The geometry rules' resolved names; the type is private to their source
    // file, so the context only owns it (made at the first query).
    std::shared_ptr<void> geometry;
    // The text Modax_GetComponentName hands out, valid until the next call.
    std::string componentName;
    // What the latest write or check left out, one problem a line (the text
    // Modax_GetBDLWriteProblems hands out).
    std::string writeProblems;

    // The thread the context belongs to.
    std::thread::id owner() const { return m_owner; }

private:
    std::thread::id m_owner;
};

// The library's context (made at the first use); a caller other than the
// context's thread stops the program.
ModaxContext& context();

} // namespace modax

extern "C" {
// Drops the context and starts a fresh one owned by the calling thread: tests
// begin each case from a library that remembers nothing.
MODAX32_API void Modax_ResetContext();
}
