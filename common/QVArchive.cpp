/*
 * Turns numbers, strings and counts into a little-endian byte stream and back. The fixed-size
 * writers go through put, which appends to m_bytes; the matching readers go through get, which
 * takes bytes at m_offset and moves it on. The constructor chosen sets the mode, and a call of the
 * other direction throws. The stream carries no type marks, so a reader must make the same calls
 * in the same order as the writer did.
 */
#include "common/QVArchive.h"

#include "common/AtomicFile.h"
#include "common/FileFunctions.h"
#include "common/IOException.h"
#include "common/StringFormat.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

using talvane::common::FormatString;

CQVArchiveException::CQVArchiveException(Cause cause, const std::string& archiveName, const std::string& detail)
    : std::runtime_error((archiveName.empty() ? std::string("archive") : archiveName) + ": " + detail), m_cause(cause)
{
}

CQVArchive::CQVArchive() : m_mode(store) { }

CQVArchive::CQVArchive(std::span<const std::uint8_t> bytes, std::string name)
    : m_mode(load), m_name(std::move(name)), m_bytes(bytes.begin(), bytes.end())
{
}

CQVArchive CQVArchive::LoadFile(std::string_view fileName)
{
    const auto path = talvane::common::NativeFilePath(fileName);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        // errno is saved first, since building the string for the exception may change it.
        const int error = errno;
        throw CQVIOException(CQVIOException::CauseFromErrno(error), std::string(fileName), error);
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    // fread returns 0 at the end of the file and on an error alike; ferror tells them apart and
    // must be asked before fclose.
    const bool failed = std::ferror(file);
    std::fclose(file);
    if (failed)
        throw CQVIOException(CQVIOException::Cause::generic, std::string(fileName), EIO, "read failed");
    return CQVArchive(bytes, std::string(fileName));
}

void CQVArchive::SaveFile(std::string_view fileName) const
{
    requireStoring();
    // Commit comes last, so an exception from Write skips it.
    talvane::common::AtomicFile file(talvane::common::NativeFilePath(fileName));
    file.Write(std::span<const std::byte>(reinterpret_cast<const std::byte*>(m_bytes.data()), m_bytes.size()));
    file.Commit();
}

void CQVArchive::fail(CQVArchiveException::Cause cause, const std::string& detail) const
{
    throw CQVArchiveException(cause, m_name, detail);
}

void CQVArchive::requireStoring() const
{
    if (m_mode != store)
        fail(CQVArchiveException::Cause::wrongMode, "cannot write to an archive opened for loading");
}

void CQVArchive::RequireRemaining(std::uint64_t count, std::size_t elementSize) const
{
    if (m_mode != load)
        fail(CQVArchiveException::Cause::wrongMode, "cannot read from an archive opened for storing");
    const std::uint64_t remaining = GetRemaining();
    // Dividing the remainder avoids the overflow that count * elementSize could have with a huge
    // count from a damaged stream. With 10 bytes left and 4-byte elements, 10 / 4 is 2, so a count
    // of 3 throws. The zero test keeps the division defined.
    if (elementSize != 0 && count > remaining / elementSize)
        fail(CQVArchiveException::Cause::endOfFile,
            FormatString("the archive ends at byte %zu: %llu more items of %zu bytes expected, %llu bytes left",
                m_bytes.size(), static_cast<unsigned long long>(count), elementSize,
                static_cast<unsigned long long>(remaining)));
}

void CQVArchive::put(std::uint64_t value, std::size_t size)
{
    requireStoring();
    // The lowest byte goes first whatever the machine's own order: 0x0102 with size 2 appends 02
    // 01.
    for (std::size_t i = 0; i < size; ++i)
        m_bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint64_t CQVArchive::get(std::size_t size)
{
    // Checked before any byte is taken, so a failed read leaves m_offset where it was.
    RequireRemaining(1, size);
    std::uint64_t value = 0;
    // Each byte is widened before the shift; as a plain int it could not be shifted by 32 bits or
    // more for the 8-byte values.
    for (std::size_t i = 0; i < size; ++i)
        value |= std::uint64_t{m_bytes[m_offset + i]} << (8 * i);
    m_offset += size;
    return value;
}

void CQVArchive::WriteByte(std::uint8_t value) { put(value, 1); }
void CQVArchive::WriteWord(std::uint16_t value) { put(value, 2); }
// -2 becomes 0xFFFE and is stored as FE FF; the cast in ReadShort turns it back into -2.
void CQVArchive::WriteShort(std::int16_t value) { put(static_cast<std::uint16_t>(value), 2); }
void CQVArchive::WriteDWord(std::uint32_t value) { put(value, 4); }
void CQVArchive::WriteLong(std::int32_t value) { put(static_cast<std::uint32_t>(value), 4); }
// The bit pattern is stored, not a converted number: 1.0f is 0x3F800000 and goes out as 00 00 80
// 3F.
void CQVArchive::WriteFloat(float value) { put(std::bit_cast<std::uint32_t>(value), 4); }
void CQVArchive::WriteDouble(double value) { put(std::bit_cast<std::uint64_t>(value), 8); }

void CQVArchive::WriteBytes(std::span<const std::uint8_t> bytes)
{
    requireStoring();
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
}

void CQVArchive::WriteString(std::string_view text)
{
    const std::uint64_t length = text.size();
    if (length < 0xFF) {
        WriteByte(static_cast<std::uint8_t>(length));
    } else {
        WriteByte(0xFF);
        // 0xFFFE itself takes the longer form, because ReadString refuses it as the wide-character
        // mark. A length of 300 is stored as FF 2C 01, one of 65534 as FF FF FF FE FF 00 00.
        if (length < 0xFFFE) {
            WriteWord(static_cast<std::uint16_t>(length));
        } else {
            WriteWord(0xFFFF);
            if (length < 0xFFFFFFFF) {
                WriteDWord(static_cast<std::uint32_t>(length));
            } else {
                WriteDWord(0xFFFFFFFF);
                put(length, 8);
            }
        }
    }
    WriteBytes(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void CQVArchive::WriteCount(std::uint64_t count)
{
    // 0xFFFF itself takes the long form, as it would otherwise be read as the escape. 70000 is
    // 0x11170 and is stored as FF FF 70 11 01 00. Unlike in string lengths, 0xFFFE is an ordinary
    // count here.
    if (count < 0xFFFF) {
        WriteWord(static_cast<std::uint16_t>(count));
        return;
    }
    WriteWord(0xFFFF);
    if (count < 0xFFFFFFFF) {
        WriteDWord(static_cast<std::uint32_t>(count));
        return;
    }
    WriteDWord(0xFFFFFFFF);
    put(count, 8);
}

void CQVArchive::WriteTime(std::int64_t secondsSinceEpoch)
{
    if (secondsSinceEpoch < 0 || secondsSinceEpoch > 0xFFFFFFFFLL)
        fail(CQVArchiveException::Cause::valueOutOfRange,
            FormatString("time %lld cannot be stored in 32 bits", static_cast<long long>(secondsSinceEpoch)));
    WriteDWord(static_cast<std::uint32_t>(secondsSinceEpoch));
}

std::uint8_t CQVArchive::ReadByte() { return static_cast<std::uint8_t>(get(1)); }
std::uint16_t CQVArchive::ReadWord() { return static_cast<std::uint16_t>(get(2)); }
std::int16_t CQVArchive::ReadShort() { return static_cast<std::int16_t>(get(2)); }
std::uint32_t CQVArchive::ReadDWord() { return static_cast<std::uint32_t>(get(4)); }
std::int32_t CQVArchive::ReadLong() { return static_cast<std::int32_t>(get(4)); }
float CQVArchive::ReadFloat() { return std::bit_cast<float>(static_cast<std::uint32_t>(get(4))); }
double CQVArchive::ReadDouble() { return std::bit_cast<double>(get(8)); }

std::vector<std::uint8_t> CQVArchive::ReadBytes(std::size_t count)
{
    // With count limited to the bytes left, m_offset + count cannot overflow and the copy is no
    // larger than the stream.
    RequireRemaining(count, 1);
    std::vector<std::uint8_t> bytes(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_offset),
        m_bytes.begin() + static_cast<std::ptrdiff_t>(m_offset + count));
    m_offset += count;
    return bytes;
}

std::string CQVArchive::ReadString()
{
    std::uint64_t length = ReadByte();
    if (length == 0xFF) {
        length = ReadWord();
        // The 0xFF byte and the WORD have been read by now, so m_offset - 3 is where the string
        // began.
        if (length == 0xFFFE)
            fail(CQVArchiveException::Cause::badFormat,
                FormatString("wide-character string at byte %zu is not supported", m_offset - 3));
        if (length == 0xFFFF) {
            length = ReadDWord();
            if (length == 0xFFFFFFFF)
                length = get(8);
        }
    }
    RequireRemaining(length, 1);
    std::string text(reinterpret_cast<const char*>(m_bytes.data() + m_offset), static_cast<std::size_t>(length));
    m_offset += static_cast<std::size_t>(length);
    return text;
}

std::uint64_t CQVArchive::ReadCount()
{
    std::uint64_t count = ReadWord();
    // All bits set means that a wider count follows. A small count stored in a wider form than
    // WriteCount would choose is accepted too.
    if (count != 0xFFFF)
        return count;
    count = ReadDWord();
    if (count != 0xFFFFFFFF)
        return count;
    return get(8);
}

// The DWORD is unsigned, so a time read back is never negative.
std::int64_t CQVArchive::ReadTime() { return static_cast<std::int64_t>(ReadDWord()); }
