// What the parts of the project document share (private to the shell): the
// UI texts, the main frame and its status bar, a wait cursor, the project's
// values in the building database and the replaceable prompts of a save and
// an open. The document's members are spread over QV2Doc.cpp (its life,
// hooks and path), QV2DocFiles.cpp (new, open, save), QV2DocBDL.cpp (reading
// the project's BDL input) and QV2DocRuns.cpp (its parametric runs).
#pragma once

#include "talvane/shell/QV2Doc.h"

#include <QApplication>

#include <string>

class CMainFrame;

namespace talvane::shell::docdetail {

std::string uiString(int group, int index);
CMainFrame* mainFrame();
bool startupComplete();
void statusText(const std::string& text);

// A wait cursor for the length of a scope (nothing without a GUI).
class WaitCursor
{
public:
    WaitCursor() : m_on(qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (m_on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (m_on)
            QApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_on;
};

// ---- The building database's Project values ----
bool readInt(long id, int& value, int objectIndex = -1);
bool readText(long id, std::string& value, int objectIndex = -1);
bool writeInt(long id, int value, int objectIndex = -1);
bool writeText(long id, const std::string& value, int objectIndex = -1);
// A value counts as set with a data status from 1 to 8.
bool isSet(long id, int objectIndex = -1);
int objectCount(short component);

// Two paths name the same file (letter case aside).
bool sameFile(const std::string& a, const std::string& b);

// The replaceable pieces a save and an open use.
CQV2Doc::SaveHook& beforeSaveHook();
CQV2Doc::SymbolFixer& symbolFixer();

} // namespace talvane::shell::docdetail
