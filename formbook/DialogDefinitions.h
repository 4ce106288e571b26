// The reader of the dialog-definition text: windows, tabbed sheets with their
// pages and sub-pages and their items, spreadsheet definitions, header lists
// and main-spreadsheet entries, into a fresh CScrnKeyData.
#pragma once

#include "formbook/Records.h"

#include <string>

// Reads the text into root: true on success. On failure the fault has been
// shown (file, line and column where known) and root holds what was read
// before it; the loading path then keeps the definitions in force. With
// uniqueIds set, a window, sheet, page or control ID that a window, sheet or
// page read earlier has already taken is an error.
bool ParseDialogDefinitions(CScrnKeyData& root, const std::string& textPath, int uniqueIds);

// The same without the messages: faults in the text are thrown
// (CQVFileException with code, file, line and column; CQVEndOfFile when the
// file ends before END; CQVIOException when it cannot be read). False after
// the message of an END where the first record belongs.
bool ReadDialogDefinitionText(CScrnKeyData& root, const std::string& textPath, int uniqueIds);

// Whether no window, sheet or page of root has the ID.
bool IsControlIDUnique(const CScrnKeyData& root, int id);

// Where "AirSystem" spreadsheet controls of the dialog definitions find their
// definitions: the reader of the air-system diagram definitions registers the
// spreadsheets in force. Without a source no name is found (key 9999).
using AirSystemSpreadSource = const CSKQVSpreadArray* (*)();
void SetAirSystemSpreadSource(AirSystemSpreadSource source);
