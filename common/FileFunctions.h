// File and folder functions shared by every deliverable.
//
// File names may be written with '\' (as settings and definition files often
// hold them); it is taken as '/'. A file or folder name that does not exist as
// written is matched without regard to case, one path level at a time, so
// "Screens/uistrings.TXT" finds "screens/UIStrings.txt".
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// True when the file exists and can be opened for reading (a folder is not a file).
bool FileExists(std::string_view name);
// True when the folder exists.
bool DirectoryExists(std::string_view path);
// Creates the folder (with any missing parents) when it does not exist and
// makes it the process's current folder. Failing to create it shows "Error
// creating directory: %s"; returns false when the folder could not be
// created or entered.
bool MakeAndEnterDirectory(std::string_view path);
// The pattern is a path whose file name holds one '*'. Finds the first file
// (in name order) whose text in place of the '*' is "0" or a nonzero integer;
// replaces the pattern by that file's path, sets number and returns true.
// Otherwise number is -1, the pattern is unchanged and the result false.
bool FindNumberedFile(std::string& pattern, int& number);

namespace talvane::common {

// The name with every '\' turned into '/'.
std::string ToPosixPath(std::string_view path);
// The path as it exists on disk: levels that do not exist as written are
// matched without regard to case. Levels that match nothing are kept as
// written, so the result names where a new file would go.
std::filesystem::path ResolveFileNameCase(const std::filesystem::path& path);
// The same for a path that was just found not to open as written (a file
// not there yet, or there under another case): spares looking for it as
// written again. A path that does exist as written comes back unchanged.
std::filesystem::path ResolveMissingFileNameCase(const std::filesystem::path& path);
// ToPosixPath, then ResolveFileNameCase.
std::filesystem::path NativeFilePath(std::string_view name);

// True when the bytes are not empty and every one is NUL: what a file that was
// allocated but never written (a crash, a full disk, a copy gone wrong) holds.
bool IsAllNul(std::string_view bytes);
// True when the file is a regular file that can be read, is not empty and
// holds only NUL bytes. Reads only up to the first byte that is not NUL.
bool IsAllNulFile(const std::filesystem::path& path);

// Opens the file (following links) only when it is a regular file: a folder
// reads as an error or as nothing, and a pipe or a device need never end (nor
// let the open return, so it is opened without waiting). The descriptor
// (close-on-exec, blocking), or -1 with errno set: EISDIR for a folder, ENODEV
// for anything else that is not a file.
int OpenRegularFile(const std::filesystem::path& path, int flags);

// Reads a whole regular file of at most maxBytes into content. False when it
// is missing, a folder, a pipe, a device or a socket, larger than maxBytes, or
// cannot be read: content is then empty and error says why, as words that
// follow the file's name ("is a folder, not a file"). Never throws for what
// the file is.
bool ReadRegularFile(
    const std::filesystem::path& path, std::uintmax_t maxBytes, std::string& content, std::string& error);
bool ReadRegularFile(
    const std::filesystem::path& path, std::uintmax_t maxBytes, std::vector<std::uint8_t>& content, std::string& error);

} // namespace talvane::common
