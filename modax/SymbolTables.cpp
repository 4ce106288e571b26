// The Symbols and HourlySeries tables: read from their text files and kept in
// binary caches that are trusted only while the text file and the keyword
// file are unchanged.
#include "modax/Library.h"
#include "modax/Modax32.h"
#include "modax/ModaxContext.h"
#include "modax/Symbols.h"

#include "common/MessageBox.h"
#include "common/QVArchive.h"
#include "common/QVTextFile.h"

#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;
using modax::tables;

// Settings for one table: the ini keys and fallback names of its text file and cache, and the
// message for errors that are not file errors.
struct TableFiles
{
    const char* textKey;
    const char* textDefault;
    const char* cacheKey;
    const char* cacheDefault;
    const char* unexpected;
};

// The order matters: entry 0 and entry 1 go with the same index in the state's tables, which the
// lookups below use directly.
constexpr TableFiles kTables[2] = {
    {"SymbolsTextFile", "Symbols.txt", "SymbolsFile", "Symbols.bin", "Unexpected error Reading Symbols Data"},
    {"HourlySeriesTextFile", "HourlySeries.txt", "HourlySeriesFile", "HourlySeries.bin",
        "Unexpected error Reading Hourly Results Series Data"},
};

constexpr const char* kEndLabel = "END_SYMBOL_TABLE";

modax::SymbolState& state() { return modax::context().symbols; }

// A file's modification time (seconds) and size; false when it has none.
bool fileStatus(const fs::path& path, std::int64_t& time, std::int64_t& size)
{
    std::error_code ec;
    const auto when = fs::last_write_time(path, ec);
    if (ec)
        return false;
    const auto bytes = fs::file_size(path, ec);
    if (ec)
        return false;
    // The file clock's epoch depends on the platform, so the time is converted to system time
    // before it is stored in or compared with a cache header.
    time = std::chrono::duration_cast<std::chrono::seconds>(fs::file_time_type::clock::to_sys(when).time_since_epoch())
               .count();
    size = static_cast<std::int64_t>(bytes);
    return true;
}

// File names as configured, without the folder. The text and key file names go into the cache
// header, so configuring another name makes the cache stale.
struct Names
{
    std::string text; // as configured
    std::string cache;
    std::string keyFile;
};

// An absolute configured name replaces the folder, as path joining does.
fs::path inFolder(const std::string& name) { return fs::path(state().folder) / name; }

// The cache is used when its header names the configured files with their
// current times and sizes.
bool readCache(CBDLSymArray& table, const Names& names)
{
    std::error_code ec;
    if (!fs::is_regular_file(inFolder(names.cache), ec))
        return false;
    try {
        CQVArchive ar = CQVArchive::LoadFile(inFolder(names.cache).string());
        // The header holds name, time and size for the text file, then for the key file. The order
        // must match writeCache.
        for (const std::string* name : {&names.text, &names.keyFile}) {
            std::int64_t time = 0, size = 0;
            const std::string stored = ar.ReadString();
            const std::int64_t storedTime = ar.ReadTime();
            const std::int64_t storedSize = ar.ReadDWord();
            // Nothing has been added to the table at this point, so the caller can go straight on
            // to the text file.
            if (stored != *name || !fileStatus(inFolder(*name), time, size) || time != storedTime || size != storedSize)
                return false;
        }
        const int arrays = ar.ReadWord();
        for (int i = 0; i < arrays; ++i) {
            const int count = ar.ReadWord();
            auto array = std::make_unique<CBDLSymTypeArray>(ar.ReadShort());
            // Checks the count against the bytes left, at 3 per symbol, before the loop: 100
            // symbols need at least 300.
            ar.RequireRemaining(static_cast<std::uint64_t>(count), 3);
            for (int j = 0; j < count; ++j) {
                // The name is read in its own statement because C++ does not fix the order in
                // which arguments are evaluated, and the name comes before the value in the file.
                std::string name = ar.ReadString();
                array->AddSymbol(name, ar.ReadWord());
            }
            table.Add(std::move(array));
        }
        return true;
    } catch (const std::exception&) {
        // A damaged cache is read again from the text file.
        table.RemoveAll();
        // Arrays added before the failure have been removed, so readText does not add its symbols
        // on top of them.
        return false;
    }
}

// Writes the layout readCache expects: two file entries, the array count, then for each array its
// size, key and symbols. Change both together.
void writeCache(const CBDLSymArray& table, const Names& names)
{
    CQVArchive ar;
    for (const std::string* name : {&names.text, &names.keyFile}) {
        std::int64_t time = 0, size = 0;
        // The exception ends up in readText, which empties the table and reports failure.
        if (!fileStatus(inFolder(*name), time, size))
            throw CQVIOException(CQVIOException::Cause::notFound, inFolder(*name).string());
        ar.WriteString(*name);
        ar.WriteTime(time);
        ar.WriteDWord(static_cast<std::uint32_t>(size));
    }
    ar.WriteWord(static_cast<std::uint16_t>(table.GetSize()));
    for (int i = 0; i < table.GetSize(); ++i) {
        const CBDLSymTypeArray* array = table.GetAt(i);
        ar.WriteWord(static_cast<std::uint16_t>(array->GetSize()));
        ar.WriteShort(static_cast<std::int16_t>(array->GetKey()));
        for (int j = 0; j < array->GetSize(); ++j) {
            ar.WriteString(array->GetAt(j)->GetName());
            // The cache keeps 16 bits of a value.
            ar.WriteWord(static_cast<std::uint16_t>(array->GetAt(j)->GetValue()));
        }
    }
    ar.SaveFile(inFolder(names.cache).string());
}

bool readText(CBDLSymArray& table, const Names& names, bool showErrors, const char* unexpected)
{
    try {
        CQVTextFile file;
        std::error_code ec;
        // A text file that does not open gives false without a message, whatever showErrors says.
        if (!file.OpenFile(inFolder(names.text).string(), CQVTextFile::modeRead, &ec, ';'))
            return false;
        for (;;) {
            // The label serves to detect the end marker and is otherwise dropped. Without an
            // exception, the marker is the one way out of the loop.
            const std::string label = file.ReadQuotedString(true);
            if (label.starts_with(kEndLabel))
                break;
            const int type = file.ReadLong();
            const int value = file.ReadLong();
            // In the file the value comes before the name, so type and value are read into locals
            // first.
            table.AddSymbol(type, file.ReadQuotedString(), value);
        }
        file.CloseFile();
        // Saving the cache is part of the load: if it throws, the symbols just read are discarded
        // and the result is false.
        writeCache(table, names);
        return true;
    } catch (const CQVFileException& e) {
        // showErrors governs this report alone; the message box for unexpected errors appears
        // regardless.
        if (showErrors)
            ReportTextFileError(e);
    } catch (const CQVIOException&) {
        // A file that cannot be read or written ends the read quietly.
    } catch (const std::exception&) {
        ShowMessageBox(unexpected, "Modax32 Error", mbox::kOk | mbox::kIconError);
    }
    // Reached from the handlers only, to drop a partly read table.
    table.RemoveAll();
    return false;
}

bool loadTable(int which, bool showErrors)
{
    CBDLSymArray& table = state().tables[which];
    const TableFiles& f = kTables[which];
    table.RemoveAll();
    const Names names{Modax_GetIniString("files", f.textKey, f.textDefault, false),
        Modax_GetIniString("files", f.cacheKey, f.cacheDefault, false),
        Modax_GetIniString("files", "BDLKeyFile", "", false)};
    // The text file is read, and the cache rewritten, only when the cache was refused.
    return readCache(table, names) || readText(table, names, showErrors, f.unexpected);
}

// The HourlySeries key of a report type (0 for none).
int hourlySeriesKey(int reportType)
{
    switch (reportType) {
    case 10:
    case 19:
    case 92:
    case 114:
    case 150:
    case 152:
        // Report type 10 becomes key 2010, while 20 in the next group becomes 1020.
        return 2000 + reportType;
    case 20:
    case 50:
    case 55:
    case 70:
    case 153:
        return 1000 + reportType;
    case 1020:
    case 1050:
    case 1055:
    case 1070:
    case 1114:
    case 1153:
    case 2010:
    case 2019:
    case 2085:
    case 2086:
    case 2087:
    case 2088:
    case 2114:
    case 2150:
    case 2152:
        // These are already keys and stand for themselves.
        return reportType;
    default:
        break;
    }
    if ((reportType >= 61 && reportType <= 69) || (reportType >= 85 && reportType <= 88))
        return 2000 + reportType;
    if (reportType >= 2061 && reportType <= 2067)
        return reportType;
    if (reportType >= 5000 && reportType <= 5003)
        return 5000;
    return 0;
}

} // namespace

extern "C" {

int Modax32_LoadSymbolData(int showErrors, const char* folder)
{
    std::string dir = folder ? folder : Modax_GetIniString("paths", "ZEF2Path", "", true);
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    // Must be set before the tables load, since inFolder builds each path from it.
    state().folder = dir;
    const bool symbols = loadTable(0, showErrors != 0);
    // Loaded even if the symbols failed, so one missing table does not keep the other from being
    // filled.
    const bool series = loadTable(1, showErrors != 0);
    return symbols && series ? 1 : 0;
}

// Copies the name with its terminating zero into text; the caller must provide room for both, as
// no length is passed. If several symbols share a value, the first one wins.
int Modax32_GetSymbolString(int value, int symbolType, char* text)
{
    const CBDLSymTypeArray* array = state().tables[0].Find(symbolType);
    if (!text || value < 0 || !array)
        return 0;
    for (int i = 0; i < array->GetSize(); ++i) {
        if (array->GetAt(i)->GetValue() == value) {
            const std::string& name = array->GetAt(i)->GetName();
            std::copy(name.begin(), name.end(), text);
            text[name.size()] = '\0';
            return 1;
        }
    }
    return 0;
}

} // extern "C"

// The array stays owned by the table. Do not keep the pointer across Modax32_LoadSymbolData, which
// clears the tables.
int Modax32_GetSymbolTypeArray(CBDLSymTypeArray*& out, int symbolType)
{
    out = state().tables[0].GetSize() > 0 ? state().tables[0].Find(symbolType) : nullptr;
    return out ? 1 : 0;
}

int Modax32_GetHourlyResultSeriesArray(CBDLSymTypeArray*& out, int reportType)
{
    out = state().tables[1].Find(hourlySeriesKey(reportType));
    return out ? 1 : 0;
}

// Fills the array from the keyword tables rather than from the loaded symbol files. It appends
// without clearing and returns the number added.
int Modax32_LoadBDLSymbolTypeArray(CBDLSymTypeArray& array, int symbolType, bool byOrdinal)
{
    const auto& t = tables();
    if (!t.valid())
        return 0;
    int added = 0;
    for (int s = 1; s <= t.symbolCount(); ++s) {
        if (t.symbol(s).kindCode() != symbolType)
            continue;
        // The stored value is either the symbol's ordinal or its index in the keyword tables: the
        // symbol at index 250 with ordinal 3 is added as 3 or 250.
        array.AddSymbol(t.symbolName(s), byOrdinal ? t.symbol(s).ordinal() : s);
        ++added;
    }
    return added;
}
