// A library file's text read whole with one read, then taken line by line as
// the text file reader takes it (CQVTextFile::ReadNextLine): a line keeps its
// line feed, a carriage return before a line feed is dropped (a lone one is
// kept), and a line of more than CQVTextFile::kLineBufferSize - 1 characters
// goes on as the next line. Reading the library's three passes (name, units,
// entries) from memory costs a fraction of reading the file three times.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

namespace kitbin {

// The whole file at path (taken as it is, its case not resolved) in bytes,
// read straight into place; 0, or the errno of the failure.
int ReadWholeFile(const char* path, std::string& bytes);
// The same from an open file, from where it stands to its end; the file stays open.
int ReadWholeDescriptor(int fd, std::string& bytes);

class LibraryText
{
public:
    // Reads the whole file; false (and the error) when it cannot be opened or read.
    bool load(const std::string& path, std::error_code* error);
    // Reads the rest of an open file (which stays open); false (and the error)
    // when it cannot be read. sizeHint: the bytes the file is expected to hold
    // from where it stands (its status), or 0 when not known; the file is read
    // to its end whatever it holds.
    bool load(int fd, std::error_code* error, std::size_t sizeHint = 0);
    // The next line; false at the end of the text.
    bool next();
    // The next line whose first character is `first`, as calling next() until
    // one comes (the lines passed over are counted); false at the end.
    bool nextStartingWith(char first);
    // The current line, line feed included.
    std::string_view line() const { return m_view; }
    // Whether the text holds a NUL byte anywhere.
    bool hasNul() const { return m_hasNul; }
    // Lines taken since the start (or the last rewind).
    int lineCount() const { return m_lineCount; }
    void rewind();

private:
    // Passes over the whole lines from the current position that neither
    // start with `first` nor are longer than a line holds, counting them.
    void skipLinesNotStartingWith(char first);

    // The text, read straight into a block that is never cleared first.
    std::unique_ptr<char[]> m_block;
    std::string_view m_bytes;
    std::size_t m_position = 0;
    std::string m_line; // a line whose line end was rewritten
    std::string_view m_view;
    bool m_hasCarriageReturn = false; // anywhere in the text: else no line is looked at for one
    bool m_hasNul = false;
    int m_lineCount = 0;
};

} // namespace kitbin
