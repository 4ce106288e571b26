// CQVArchive: reads and writes the little-endian binary archive format of the
// system's caches (the byte layout of MFC's CArchive): fixed-size numbers,
// counts with a 16-bit short form, length-prefixed strings and 32-bit times.
//
// A storing archive collects the bytes in memory; SaveFile writes them
// atomically. A loading archive holds the whole stream; reading past its end
// or meeting an impossible length throws CQVArchiveException before anything
// is allocated for it, so a truncated or damaged cache is reported, never
// trusted.
#pragma once

#include "common/IOException.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class CQVArchiveException : public std::runtime_error
{
public:
    enum class Cause {
        endOfFile, // the stream ends inside a value
        badFormat, // a length or marker no valid stream holds
        valueOutOfRange, // a value the format cannot store without changing it
        wrongMode, // reading a storing archive or writing a loading one
    };
    CQVArchiveException(Cause cause, const std::string& archiveName, const std::string& detail);
    Cause GetCause() const { return m_cause; }

private:
    Cause m_cause;
};

class CQVArchive
{
public:
    enum Mode { store, load };

    // A storing archive (empty).
    CQVArchive();
    // A loading archive over a copy of the bytes; name is used in messages.
    explicit CQVArchive(std::span<const std::uint8_t> bytes, std::string name = {});
    // A loading archive over a whole file. Throws CQVIOException when the file
    // cannot be read.
    static CQVArchive LoadFile(std::string_view fileName);

    bool IsStoring() const { return m_mode == store; }
    bool IsLoading() const { return m_mode == load; }
    const std::string& GetName() const { return m_name; }

    // Storing: the bytes written so far. Atomically replaces the file with
    // them (throws CQVIOException on failure; the old file then stays whole).
    const std::vector<std::uint8_t>& GetBuffer() const { return m_bytes; }
    void SaveFile(std::string_view fileName) const;

    // Loading: bytes not yet read.
    std::size_t GetRemaining() const { return m_bytes.size() - m_offset; }
    std::size_t GetOffset() const { return m_offset; }
    // Throws unless count elements of elementSize bytes can still be read;
    // readers of counted lists call it before allocating for them.
    void RequireRemaining(std::uint64_t count, std::size_t elementSize) const;

    void WriteByte(std::uint8_t value);
    void WriteWord(std::uint16_t value);
    void WriteShort(std::int16_t value);
    void WriteDWord(std::uint32_t value);
    void WriteLong(std::int32_t value);
    void WriteFloat(float value);
    void WriteDouble(double value);
    void WriteBytes(std::span<const std::uint8_t> bytes);
    // Length prefix (one byte below 255; 0xFF and a WORD below 0xFFFE; 0xFF,
    // 0xFFFF and a DWORD below 0xFFFFFFFF; else 0xFF, 0xFFFF, 0xFFFFFFFF and a
    // 64-bit length), then the characters without terminator.
    void WriteString(std::string_view text);
    // A WORD below 0xFFFF; else 0xFFFF and a DWORD (0xFFFFFFFF and a 64-bit
    // count beyond that).
    void WriteCount(std::uint64_t count);
    // Seconds since 1 January 1970 UTC as a DWORD; outside 0 to 0xFFFFFFFF
    // throws valueOutOfRange.
    void WriteTime(std::int64_t secondsSinceEpoch);

    std::uint8_t ReadByte();
    std::uint16_t ReadWord();
    std::int16_t ReadShort();
    std::uint32_t ReadDWord();
    std::int32_t ReadLong();
    float ReadFloat();
    double ReadDouble();
    std::vector<std::uint8_t> ReadBytes(std::size_t count);
    std::string ReadString();
    std::uint64_t ReadCount();
    std::int64_t ReadTime();

private:
    void requireStoring() const;
    void take(void* out, std::size_t size);
    void put(std::uint64_t value, std::size_t size);
    std::uint64_t get(std::size_t size);
    [[noreturn]] void fail(CQVArchiveException::Cause cause, const std::string& detail) const;

    Mode m_mode;
    std::string m_name;
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_offset = 0;
};
