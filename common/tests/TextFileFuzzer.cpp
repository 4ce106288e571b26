// Fuzzes the text-file reader: the first bytes choose a sequence of reads, the
// rest is the file. Any input must end in a value, a CQVFileException or the
// end of the file, never in a crash or a read outside the line buffer.
#include "common/QVTextFile.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The file the reader opens: a file in memory, rewritten for every input.
int scratchFd()
{
    // Created once for the whole run. A failure stays as -1, which the entry point checks before
    // each input.
    static const int fd = ::memfd_create("talvane-textfile-fuzz", 0);
    return fd;
}

const std::string& scratchFile()
{
    // Opening this path gives the reader a file offset of its own on the same memory, so its reads
    // do not move the descriptor used for writing.
    static const std::string path = "/proc/self/fd/" + std::to_string(scratchFd());
    return path;
}

// Traps instead of throwing, so a broken rule stops the run at once and cannot end up in a catch
// block.
void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t kScriptLength = 8;
    if (size < kScriptLength)
        return 0;
    const std::uint8_t* script = data;
    // Emptied first, or a short input would keep the tail of a longer one before it.
    if (scratchFd() < 0 || ::ftruncate(scratchFd(), 0) != 0)
        return 0;
    const std::size_t length = size - kScriptLength;
    if (length > 0 && ::pwrite(scratchFd(), data + kScriptLength, length, 0) != static_cast<ssize_t>(length))
        return 0;
    CQVTextFile file;
    // The first script byte has two uses: its top bit picks the comment character here, and the
    // whole byte is also the first operation.
    const char comment = (script[0] & 0x80) ? '$' : ';';
    if (!file.OpenFile(scratchFile(), CQVTextFile::modeRead, nullptr, comment))
        return 0;
    try {
        // The limit ends scripts that never reach the end of the file, such as one that only peeks
        // or rewinds. The 8 bytes are gone through 500 times at most.
        for (int step = 0; step < 4000; ++step) {
            const std::uint8_t op = script[step % kScriptLength];
            // The remainder picks the call and bits 0x10 and 0x20 its arguments. Byte 0x12 is 18,
            // so 18 % 14 = 4 reads a quoted string with its argument true.
            switch (op % 14) {
            case 0:
                file.ReadLong();
                break;
            case 1:
                file.ReadFloat();
                break;
            case 2:
                file.ReadToken(op & 0x10, op & 0x20);
                break;
            case 3:
                file.ReadIdentifier(op & 0x10);
                break;
            case 4:
                file.ReadQuotedString(op & 0x10);
                break;
            case 5:
                file.ReadCSVField(op & 0x10, op & 0x20);
                break;
            case 6:
                file.PeekChar(op & 0x10);
                break;
            case 7:
                file.SkipDelimiters();
                break;
            case 8:
                file.SkipPast((op & 0x10) ? "END" : "\"");
                break;
            case 9:
                file.GetChar();
                file.UngetChar();
                // One step back more than was read, which must hold at the start of a line too.
                file.UngetChar();
                file.GetChar();
                break;
            case 10:
                file.ReadOperator();
                break;
            case 11:
                file.SkipBlanksAndComments();
                break;
            case 12:
                file.ReadNextLine();
                break;
            default:
                if (op & 0x10)
                    file.Rewind();
                else
                    file.EndLine();
                break;
            }
            // The column may equal the line's size, which means that the whole line has been read.
            check(file.GetColumn() <= file.GetLine().size());
            check(file.GetLine().size() < CQVTextFile::kLineBufferSize);
            check(file.GetPosition() <= file.GetLength());
        }
    } catch (const CQVFileException& e) {
        // A parse error must carry the line the reader stands on. Exceptions of other types, apart
        // from the end of the file, are not caught and so end the run as a failure.
        check(e.GetLine() == file.GetLineCount());
        check(!e.GetErrorMessage().empty());
    } catch (const CQVEndOfFile&) {
    }
    return 0;
}
