// The dialog-definition cache reader on any bytes: a cache that is not one
// must be refused with the archive's exception, never crash, hang or
// allocate for counts the bytes cannot hold.
#include "common/QVArchive.h"
#include "formbook/Definitions.h"
#include "formbook/Records.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        CQVArchive archive(std::span<const std::uint8_t>(data, size), "fuzz.bin");
        int version = 0;
        SerializeCacheHeader(archive, version, kDialogDefinitions);
        CScrnKeyData root;
        root.Serialize(archive, version);
        // What was read must store and load again to the same tree. The
        // trees are compared as the bytes they store: a NaN value (which the
        // bytes may well hold) is never equal to itself as a float, yet it is
        // read and stored again bit for bit.
        CQVArchive stored;
        root.Serialize(stored, version);
        CQVArchive again(stored.GetBuffer(), "again.bin");
        CScrnKeyData back;
        back.Serialize(again, version);
        CQVArchive storedAgain;
        back.Serialize(storedAgain, version);
        if (storedAgain.GetBuffer() != stored.GetBuffer())
            __builtin_trap();
    } catch (const CQVArchiveException&) {
    }
    return 0;
}
