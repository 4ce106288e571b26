// Writes a file so that it is either replaced whole or not at all.
//
// The data go to a temporary file beside the target; Commit flushes it, syncs
// it to disk and renames it over the target. Until Commit succeeds the old
// file is untouched, and a failed or abandoned write (an exception, a full
// disk, a crash) leaves it whole; the temporary file is removed.
//
// Temporary files are named ".<target name>.talvane-tmp.<host>.<pid>.<serial>"
// so that they can be recognised. A process killed while writing cannot remove
// its own; the next write of the same target removes those of our pattern whose
// writer is gone (same host and the process no longer runs, or another host's
// file untouched for a day). A live writer's file and every file not of this
// pattern are left alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace talvane::common {

class AtomicFile
{
public:
    // Creates the temporary file beside target. Throws CQVIOException when the
    // folder cannot take it. A symbolic link as target is itself replaced by
    // the new file: the file it named, wherever that is, stays untouched.
    explicit AtomicFile(const std::filesystem::path& target);
    // Discards the temporary file unless Commit succeeded.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Appends bytes. Throws CQVIOException on a write failure.
    void Write(std::string_view bytes);
    void Write(std::span<const std::byte> bytes);
    // Writes the buffered bytes out and moves the write position back to
    // offset (0 = the start of the new contents).
    void Seek(std::uint64_t offset);

    // Makes the new contents the target's. Throws CQVIOException on failure,
    // in which case the target keeps its old contents.
    void Commit();
    // Drops the new contents; the target stays as it was.
    void Discard();

    bool IsOpen() const { return m_fd >= 0; }
    const std::filesystem::path& Target() const { return m_target; }
    const std::filesystem::path& TemporaryPath() const { return m_temporary; }
    std::uint64_t Position() const { return m_position; }

private:
    void flush();
    [[noreturn]] void fail(int error, const char* what);

    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    int m_fd = -1;
    std::string m_buffer;
    std::uint64_t m_position = 0; // logical write position
};

// Removes the stale temporary files of target (see above); returns how many
// were removed. The constructor calls it; errors are ignored.
std::size_t RemoveStaleTemporaryFiles(const std::filesystem::path& target);

// The temporary file an atomic write starts from, for writers that keep their
// own handle: named and placed as AtomicFile's (beside target, even when
// target is a symbolic link, which the rename then replaces), the target's
// stale temporary files removed first and the old file's permissions kept.
struct TemporaryFile
{
    std::filesystem::path target; // the file it will replace
    std::filesystem::path temporary;
    int fd = -1; // open for reading and writing; the caller closes it
};
// Throws CQVIOException when the folder cannot take the file.
TemporaryFile CreateTemporaryFile(const std::filesystem::path& target);
// Whether MoveIntoPlace makes the rename durable at once (syncing the
// target's folder) or leaves that to a caller who moves several files into
// one folder and then syncs it once with SyncFolder.
enum class FolderSync { Now, Later };
// Renames a written and closed temporary file over its target; returns 0, or
// the errno of the failure, in which case the temporary file is removed and
// the target keeps its old contents.
int MoveIntoPlace(
    const std::filesystem::path& temporary, const std::filesystem::path& target, FolderSync sync = FolderSync::Now);
// Moves a written and closed scratch file (one made again whenever it is
// lost, such as a cache or a run's intermediate file) over its target, as
// MoveIntoPlace does, but so that the file system is not made to write the
// new data out first: ext4 does that when a rename replaces a file, and the
// rename then waits for it. The old file and the new are swapped in one
// step and the old one, now under the temporary name, removed; where the file
// system cannot swap, the old file is renamed aside (to a temporary name of
// ours) and removed once the new one is in place. Returns 0, or the errno of
// the failure, in which case the temporary file is removed and the target
// keeps its old contents. A crash between the two renames leaves no target,
// never a wrong one; the old file's leftover goes with the target's next
// write. The folder is not synced.
int MoveScratchIntoPlace(const std::filesystem::path& temporary, const std::filesystem::path& target);
// Writes all size bytes to the descriptor, again after an interrupted or
// partial write. False when the system refuses them (errno says why; a write
// that takes nothing is EIO): a part may have been written.
bool WriteAll(int fd, const void* data, std::size_t size);
// Makes the renames into a folder durable. A folder that cannot be synced
// only weakens durability: the renames are done.
void SyncFolder(const std::filesystem::path& folder);

// Replaces the file with the given contents in one atomic step.
void WriteFileAtomically(const std::filesystem::path& target, std::string_view contents);

// Writes a scratch file whole from one buffer and moves it into place as
// MoveScratchIntoPlace does. The bytes go first into an unnamed file in the
// target's folder, which is named only once written, so a write cut short
// leaves nothing behind and the folder is not searched for earlier writers'
// leftovers (a folder that cannot hold an unnamed file takes the named
// temporary file of CreateTemporaryFile, with that search); with no target
// yet, it is named the target directly. Keeps the old file's permissions. 0,
// or the errno of the failure, the target then keeping its old contents and
// no temporary file left.
int WriteScratchFile(const std::filesystem::path& target, std::span<const std::byte> bytes);

// Writes a scratch file that is not there yet straight under its name from
// one buffer: no unnamed file to make and link in, which on ext4 costs as
// much as the write. Only for a file whose reader refuses every prefix of
// it, since a write cut short by a crash leaves one, and a reader at the same
// time may see one. 0; EEXIST when something is there under the name already
// (nothing written: WriteScratchFile replaces it); or the errno of the
// failure, nothing then left under the name.
int CreateScratchFile(const std::filesystem::path& target, std::span<const std::byte> bytes);

} // namespace talvane::common
