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
        // What was read must store and load again to the same tree.
        CQVArchive stored;
        root.Serialize(stored, version);
        CQVArchive again(stored.GetBuffer(), "again.bin");
        CScrnKeyData back;
        back.Serialize(again, version);
        if (!(back == root))
            __builtin_trap();
    } catch (const CQVArchiveException&) {
    }
    return 0;
}
