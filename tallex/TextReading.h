// Opening Tallex's text files (catalogue, key-object and filter files) with
// the shared text-file reader, and the message for a file that failed.
#pragma once

#include <filesystem>
#include <string>

#include "FileAccess.h"
#include "common/QVTextFile.h"

namespace tallex {

// The reason given for a file that holds nothing but NUL bytes.
inline constexpr const char* kAllNulText = "The file is damaged: it holds only NUL bytes.";

// Opens for reading with ';' as the comment character, retrying an existing
// file that cannot be opened yet; false when it cannot be opened.
bool openTextFile(CQVTextFile& file, const std::filesystem::path& path, const RetryPolicy& retry);

// Consumes a comma that follows an item (blanks before it allowed).
void skipOptionalComma(CQVTextFile& file);

// Runs `read`; on a malformed or cut-short file returns false and gives
// `heading` with where and what went wrong (the end-of-file text when the
// file ended too soon).
template <typename Read>
bool readTextItems(Read&& read, const std::string& heading, const std::string& endOfFile, std::string& message)
{
    try {
        read();
        return true;
    } catch (const CQVFileException& e) {
        message = heading + "\n" + e.GetReportMessage();
    } catch (const CQVEndOfFile&) {
        message = heading + "\n" + endOfFile;
    } catch (const CQVIOException& e) {
        message = heading + "\n" + e.what();
    }
    return false;
}

} // namespace tallex
